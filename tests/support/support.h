// Helpers for tests that drive the program on the window model with the null view.
#pragma once

#include <string>

#include "win32.h"

namespace qtest {

// A fresh model for each test: no windows, an empty queue, no faults, no scripted file dialogs,
// the program's globals cleared, and the default idle handler (which fails the test, since a
// test that waits for input nobody gives would hang).
void resetProgram();

// The main dialog as start-up makes it (g_instance set, IDD_MAIN with MainDlgProc), shown.
HWND createMainDialog();

// A control's whole text.
std::wstring itemText(HWND dialog, int id);

// Dispatches what the queue holds now, through the program's own loop steps; returns false when
// a quit message was among them.
bool pump();

// The wide form of a file name, as the layer reads it (undecodable bytes escaped).
std::wstring wide(const std::string& utf8);
std::string narrow(const std::wstring& text);

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Full path of a name in the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to a name in the folder; returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// Reads a whole file (empty when it cannot be read).
std::string readFile(const std::string& path);

}  // namespace qtest
