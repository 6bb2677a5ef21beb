// Test helpers over the window model and the null view.
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app.h"
#include "common/utf8.h"
#include "globals.h"
#include "resource.h"
#include "testing.h"
#include "user32/model.h"

namespace qtest {

namespace {

void failOnWait() {
    ADD_FAILURE() << "the program waited for input that the test does not give";
    PostQuitMessage(99);
}

}  // namespace

void resetProgram() {
    platform::testing::resetWindows();
    platform::testing::clearFaults();
    platform::testing::clearFileScript();
    platform::testing::setIdleHandler(failOnWait);
    g_instance = nullptr;
    g_mainDialog = nullptr;
    g_selectedPath[0] = L'\0';
}

HWND createMainDialog() {
    g_instance = user32::moduleInstance();
    g_mainDialog = CreateDialogParamW(g_instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDlgProc, 0);
    if (g_mainDialog != nullptr) ShowWindow(g_mainDialog, SW_SHOWNORMAL);
    return g_mainDialog;
}

std::wstring itemText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const user32::Window* w = user32::find(control);
    return w != nullptr ? w->text : std::wstring();
}

bool pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

std::wstring wide(const std::string& utf8) { return platform::widen(utf8); }
std::string narrow(const std::wstring& text) { return platform::narrow(text); }

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quintarrow-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Give back rights a test took away, so that everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::string full = file(name);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << bytes;
    return full;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace qtest
