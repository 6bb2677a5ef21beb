// Runs the program's Select pass headless: the null view, the main dialog as start-up makes it,
// and a scripted choice of the file.
#pragma once

#include <array>
#include <string>

#include "analysis.h"
#include "resource.h"
#include "support.h"
#include "testing.h"
#include "view/backend.h"

namespace bench {

inline HWND startHeadless()
{
    view::install(view::makeNullBackend());
    qtest::resetProgram();
    return qtest::createMainDialog();
}

inline void analyse(HWND dialog, const std::wstring& path)
{
    platform::testing::scriptFileChoice(path);
    RunAnalysisPass(dialog);
}

// The path field and the nine result fields, in the pass's order.
inline std::array<std::wstring, 10> fields(HWND dialog)
{
    const int ids[10] = {IDC_PATH,   IDC_SIZE,   IDC_EXT,    IDC_MD5,     IDC_SHA1,
                         IDC_SHA256, IDC_SHA384, IDC_SHA512, IDC_ENTROPY, IDC_CRC32};
    std::array<std::wstring, 10> shown;
    for (int i = 0; i < 10; i++)
        shown[i] = qtest::itemText(dialog, ids[i]);
    return shown;
}

}  // namespace bench
