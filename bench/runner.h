// Runs the program's Select pass headless: the null view, the main dialog as start-up makes it,
// and a scripted choice of the file. Needs only the program and the layer, not the tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "app/app.h"
#include "common/utf8.h"
#include "state/globals.h"
#include "resources/resource.h"
#include "verify/verify.h"
#include "testing.h"
#include "user32/model.h"
#include "user32/view.h"

namespace bench {

inline HWND startHeadless()
{
    view::install(view::makeNullBackend());
    platform::testing::resetWindows();
    g_instance = user32::moduleInstance();
    g_mainDialog = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDlgProc, 0);
    if (g_mainDialog != nullptr)
        ShowWindow(g_mainDialog, SW_SHOWNORMAL);
    return g_mainDialog;
}

inline std::wstring wide(const std::string& text)
{
    return platform::widen(text);
}

inline std::string narrow(const std::wstring& text)
{
    return platform::narrow(text);
}

inline std::wstring itemText(HWND dialog, int id)
{
    WCHAR text[DIGEST_TEXT_SIZE] = {0};
    GetDlgItemTextW(dialog, id, text, DIGEST_TEXT_SIZE);
    return text;
}

inline void analyse(HWND dialog, const std::wstring& path)
{
    platform::testing::scriptFileChoice(path);
    RunAnalysisPass(dialog);
}

// Hands the dialog what the list workers post until none is pending: the verdict is then shown.
inline void waitForVerdict()
{
    while (VerifySumsPending()) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, WM_VERIFY_SUMS_READ, WM_VERIFY_SUMS_READ, PM_REMOVE))
            DispatchMessageW(&msg);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

// The path field, the size and extension fields and each data analyser's field, by name ("path",
// "size", "ext", then the analysers' names in messages: "CRC-32", "entropy", "MD5" ...).
inline std::vector<std::pair<std::string, std::wstring>> fields(HWND dialog)
{
    std::vector<std::pair<std::string, std::wstring>> shown = {
        {"path", itemText(dialog, IDC_PATH)},
        {"size", itemText(dialog, IDC_SIZE)},
        {"ext", itemText(dialog, IDC_EXT)},
    };
    for (const DATA_ANALYSER& row : g_dataAnalysers)
        shown.push_back({narrow(row.name), itemText(dialog, row.field)});
    return shown;
}

// A file of the given bytes in a fresh temporary folder, removed with it.
class SampleFile {
public:
    explicit SampleFile(const std::string& bytes)
    {
        char folder[] = "/tmp/quintarrow-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        folder_ = folder;
        path_ = folder_ + "/sample.bin";
        if (FILE* f = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~SampleFile()
    {
        if (path_.empty())
            return;
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

}  // namespace bench
