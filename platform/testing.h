// Seams for the tests, never for users: scripted file choosers and injected faults.
// The program's own code does not include this header.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32.h"

namespace platform::testing {

// The next call of the named layer function (for instance "ReadFile", "HeapAlloc",
// "CryptHashData", "CreateWindowExW") fails with the given error, as GetLastError then reports it.
// Several faults may be queued; each is used once.
void failNext(const char* function, DWORD error);
void clearFaults();  // the read delay and limit below too
// Calls made on behalf of one algorithm are also named with it, so that a fault can pick one of
// several digests that run at the same time: "CryptCreateHash:CALG_MD5",
// "CryptHashData:CALG_SHA_256", "CryptGetHashParam:CALG_SHA_512".

// The next system call of that name made inside the layer (for instance "rename" while a file
// is replaced) fails with the given errno, as the kernel would have refused it.
void failNextSystemCall(const char* call, int error);

// Every ReadFile from now on first sleeps this long (0: no longer), so that a small file takes
// long enough to analyse for a pass's busy window to be seen.
void delayReads(DWORD milliseconds);

// Every ReadFile from now on delivers at most this many bytes (0: as many as asked), as Windows'
// ReadFile may before the end of a file.
void shortenReads(DWORD atMost);

// Every ReadFile from now on delivers its bytes at this rate (0: as fast as the file gives them),
// a few KiB at a time, however many it was asked for: a slow medium, on which one large read takes
// long. throttledBytes() is how many bytes those reads have delivered since.
void throttleReads(DWORD bytesPerSecond);
ULONGLONG throttledBytes();

// Runs action when the named layer function is next entered, before it does anything: a test
// may block there (an opener that hangs) or end the process (a kill in the middle of a save).
// The content read of SHGetFileInfoW's type lookup is "SHGetFileInfoW.read"; one file's open is
// "CreateFileW:" and its path in UTF-8, one folder's listing "FindFirstFileW:" and its pattern.
void onNextCall(const char* function, std::function<void()> action);

// Answers for the next file dialogs that the null backend runs, in order. A choice is the full
// path that the person picked; a cancel closes the dialog without one. With nothing scripted,
// a file dialog is cancelled.
void scriptFileChoice(const std::wstring& path);
void scriptFileCancel();
void clearFileScript();

// What the last file dialog was asked to show: its title, filter text, proposed name, flags.
struct FileDialogSeen {
    bool save = false;
    HWND owner = nullptr;
    std::wstring proposedName;
    std::wstring initialFolder;
    std::wstring filterName;
    std::wstring filterPattern;
    DWORD flags = 0;
    int count = 0;  // dialogs run since the last clearFileScript
};
const FileDialogSeen& lastFileDialog();

// Forgets the folder that the open dialog remembers from its last choice, as a new run would.
void forgetFileDialogFolder();

// The message boxes that the null backend was asked to show since the last clearMessageBoxes,
// in order. The null backend answers each at once with its first button (IDOK, IDYES, IDABORT,
// IDRETRY), unless an answer is scripted.
struct MessageBoxSeen {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
};
const std::vector<MessageBoxSeen>& messageBoxes();
void scriptMessageBoxAnswer(int answer);
void clearMessageBoxes();

// Destroys every window, empties the thread's queue and forgets a posted quit, so that each test
// starts from a fresh model. Registered window classes stay.
void resetWindows();

// What the null backend does when the program waits for input and the queue is empty: the
// handler may post messages (or a quit). Without one, the null backend waits for ever, as a
// headless program with nobody at it does.
void setIdleHandler(std::function<void()> handler);

// What the null backend does each time the program waits with a time-out (a busy command that
// serves its queue while workers run): the handler may post messages, press buttons or quit.
void setBusyWaitHandler(std::function<void()> handler);

// The cursor that the program last set is the wait cursor.
bool waitCursorShown();

}  // namespace platform::testing
