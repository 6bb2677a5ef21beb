// comdlg32: GetOpenFileNameW and GetSaveFileNameW over the view's file chooser, with the checks
// that decide whether a choice is accepted, and CommDlgExtendedError.
#include <sys/stat.h>

#include <cstddef>
#include <cwchar>
#include <string>

#include "common/folders.h"
#include "common/seams.h"
#include "common/utf8.h"
#include "testing.h"
#include "user32/owner.h"
#include "user32/view.h"
#include "win32.h"

namespace comdlg32 {

namespace {

// The program has one thread; each call sets the error once, at its end.
DWORD g_extendedError = 0;

// The folder of the file last chosen in the open dialog, where the next one opens, as Windows'
// own dialog does when the program names no folder. It is kept for this run only.
std::wstring g_lastOpenFolder;

// Windows also takes the structure without its last three members, as programs written before
// Windows 2000 pass it.
constexpr DWORD kOldStructSize = offsetof(OPENFILENAMEW, pvReserved);

BOOL fail(DWORD error) {
    g_extendedError = error;
    return FALSE;
}

struct FilterPair {
    std::wstring name;
    std::wstring pattern;
};

// The pair that index (1-based) selects from a filter list: pairs of terminated strings, the list
// closed by an empty string. Index 0 (the custom filter, which is not kept) or an index past the
// end selects the first pair; a name without a pattern ends the list.
FilterPair selectedFilter(LPCWSTR list, DWORD index) {
    FilterPair first;
    if (list == nullptr) return first;
    DWORD n = 0;
    for (const wchar_t* p = list; *p != L'\0';) {
        FilterPair pair;
        pair.name = p;
        p += pair.name.size() + 1;
        if (*p == L'\0') break;
        pair.pattern = p;
        p += pair.pattern.size() + 1;
        ++n;
        if (n == index) return pair;
        if (n == 1) first = std::move(pair);
    }
    return first;
}

bool statPath(const std::wstring& path, struct stat& st) {
    return !path.empty() && ::stat(platform::narrow(path).c_str(), &st) == 0;
}

bool isFolder(const std::wstring& path) {
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool isExistingFile(const std::wstring& path) {
    struct stat st;
    return statPath(path, st) && !S_ISDIR(st.st_mode);
}

size_t nameOffset(const std::wstring& path) { return platform::nameOffset(std::wstring_view(path)); }

// Where the extension starts: after the name's last dot; the terminator's offset for a name
// without one; 0 for a name that ends in its dot.
size_t extensionOffset(const std::wstring& path) {
    const size_t name = nameOffset(path);
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot < name) return path.size();
    if (dot + 1 == path.size()) return 0;
    return dot + 1;
}

// Whether the choice may be handed to the program, by the rules its request asks for.
bool acceptable(const std::wstring& path, const view::FileDialogRequest& request) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos || nameOffset(path) == path.size()) return false;
    if (request.folderMustExist() && !isFolder(platform::folderOf(path))) return false;
    if (request.existingFileOnly() && !isExistingFile(path)) return false;
    return true;
}

BOOL runFileDialog(LPOPENFILENAMEW ofn, bool save) {
    g_extendedError = 0;
    if (platform::seams::fails(save ? "GetSaveFileNameW" : "GetOpenFileNameW")) return fail(GetLastError());
    if (ofn == nullptr || (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != kOldStructSize))
        return fail(CDERR_STRUCTSIZE);
    if (ofn->lpstrFile == nullptr) return fail(CDERR_INITIALIZATION);

    try {
        view::FileDialogRequest request;
        request.save = save;
        request.owner = ofn->hwndOwner;
        if (ofn->lpstrTitle != nullptr) request.title = ofn->lpstrTitle;
        request.proposedName.assign(ofn->lpstrFile, wcsnlen(ofn->lpstrFile, ofn->nMaxFile));
        if (!save) request.initialFolder = g_lastOpenFolder;
        FilterPair filter = selectedFilter(ofn->lpstrFilter, ofn->nFilterIndex);
        request.filterName = std::move(filter.name);
        request.filterPattern = std::move(filter.pattern);
        request.fileMustExist = (ofn->Flags & OFN_FILEMUSTEXIST) != 0;
        request.pathMustExist = (ofn->Flags & OFN_PATHMUSTEXIST) != 0;

        std::wstring chosen;
        bool chose;
        {
            user32::OwnerDisabled ownerDisabled(ofn->hwndOwner);
            chose = view::current().runFileDialog(request, chosen);
        }
        if (!chose) return FALSE;  // cancelled: no error
        if (!acceptable(chosen, request)) return FALSE;
        // The whole path and its terminator, or nothing: the buffer keeps what it held.
        if (chosen.size() + 1 > ofn->nMaxFile || chosen.size() > 0xFFFF) return fail(FNERR_BUFFERTOOSMALL);

        wmemcpy(ofn->lpstrFile, chosen.c_str(), chosen.size() + 1);
        if (!save) g_lastOpenFolder = platform::folderOf(chosen);
        ofn->nFileOffset = static_cast<WORD>(nameOffset(chosen));
        ofn->nFileExtension = static_cast<WORD>(extensionOffset(chosen));
        if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
            const std::wstring name = chosen.substr(nameOffset(chosen));
            if (name.size() < ofn->nMaxFileTitle)
                wmemcpy(ofn->lpstrFileTitle, name.c_str(), name.size() + 1);
            else
                ofn->lpstrFileTitle[0] = L'\0';
        }
        return TRUE;
    } catch (...) {
        return fail(CDERR_DIALOGFAILURE);
    }
}

}  // namespace

}  // namespace comdlg32

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return comdlg32::runFileDialog(lpofn, false); }

BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return comdlg32::runFileDialog(lpofn, true); }

DWORD CommDlgExtendedError(void) { return comdlg32::g_extendedError; }

namespace platform::testing {

void forgetFileDialogFolder() { comdlg32::g_lastOpenFolder.clear(); }

}  // namespace platform::testing
