// The Win32 subset that the program uses, declared with the real names, values and signatures,
// so that the program's own code reads (and would compile) as an ordinary Win32 program.
#pragma once

// The constants a resource script may name (styles, keys, identifiers, version fields, languages)
// come first: a script runs this header through the C preprocessor with RC_INVOKED defined, sees
// them with the same values as the code, and no C declaration.

// Window, dialog and control styles
#define WS_OVERLAPPED 0x00000000L
// The L suffix makes these constants 64 bits wide where long is, so this one is a positive number
// until it is stored in a 32-bit signed field such as CREATESTRUCTW's style, where it turns
// negative. Test it with a mask, not by its sign.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits, the ones WS_BORDER and WS_DLGFRAME name separately, so a caption is present only when
// style & WS_CAPTION equals WS_CAPTION. A plain nonzero test would also accept a window with just
// a border.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. Which meaning holds
// depends on the window: the box bits belong to framed windows with a system menu, the other two
// to controls in a dialog.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define DS_FIXEDSYS 0x0008L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_CENTER 0x0800L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_GROUPBOX 0x00000007L
// The button kind is a number in the low four bits, not a set of flags: BS_GROUPBOX (7) contains
// the bits of BS_AUTOCHECKBOX (3). Mask first and then compare for equality.
#define BS_TYPEMASK 0x0000000FL
#define ES_LEFT 0x0000L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#define SS_LEFT 0x00000000L
#define SS_BITMAP 0x0000000EL
// Static kinds are numbers too. SS_BITMAP | SS_CENTERIMAGE is 0x20E; masked with 0x1F it gives
// 0x0E again, while a bare test for SS_LEFTNOWORDWRAP (0x0C) would wrongly find its bits in that
// value.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_ICON 0x00000003L
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_REALSIZECONTROL 0x00000040L
#define SS_CENTERIMAGE 0x00000200L
#define SS_ENDELLIPSIS 0x00004000L
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_STATICEDGE 0x00020000L

// The progress bar's styles (a script names its class by its literal name)
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
#define PBS_MARQUEE 0x08

// Identifiers and virtual keys
#define IDOK 1
#define IDCANCEL 2
// Letters and digits have no constant here because their virtual key codes equal the ASCII codes
// of '0' to '9' and of the capitals 'A' to 'Z'.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_APPS 0x5D
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
// The numbered VK_OEM keys stand for different characters on different keyboard layouts, whereas
// plus, comma, minus and period keep their meaning, so text input should come from WM_CHAR rather
// than from these codes.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_PACKET 0xE7

// Version record fields, languages and font character sets
#define VS_VERSION_INFO 1
// The union of the six VS_FF_ flags below: 1 + 2 + 4 + 8 + 16 + 32 = 63 = 0x3F. A flag added to
// the list has to be added here, or readers of the version record will take it as not valid.
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VS_FF_DEBUG 0x00000001L
#define VS_FF_PRERELEASE 0x00000002L
#define VS_FF_PATCHED 0x00000004L
#define VS_FF_PRIVATEBUILD 0x00000008L
#define VS_FF_INFOINFERRED 0x00000010L
#define VS_FF_SPECIALBUILD 0x00000020L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_UNKNOWN 0x00000000L
#define VFT_APP 0x00000001L
#define VFT2_UNKNOWN 0x00000000L
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
// Equal to SUBLANG_DEFAULT, so US English is also plain English's default. MAKELANGID shifts the
// sublanguage left by 10: (1 << 10) | 0x09 gives 0x0409.
#define SUBLANG_ENGLISH_US 0x01
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1

#ifdef RC_INVOKED
// Resource types and names a script names by number
#define RT_MANIFEST 24
#define CREATEPROCESS_MANIFEST_RESOURCE_ID 1
#else  // !RC_INVOKED


#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cwchar>

#define WINAPI
#define CALLBACK
#define APIENTRY

// ---------------------------------------------------------------------------------------------
// Basic types. Windows is LLP64: LONG and DWORD stay 32 bits on a 64-bit build.

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
// Not long, which is 64 bits on 64-bit Linux: structure layouts, wrap-around and the 32-bit
// interlocked functions below count on exactly 32. For the same reason a LONG does not match
// printf's %ld there.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef WORD ATOM;
typedef int errno_t;

// Message parameters and results are pointer-sized so that a message can carry an address. Passing
// one through a DWORD or LONG on the way would cut off its upper half on a 64-bit build.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef char CHAR;
// Usually four bytes on Linux against two on Windows. Sizes given in bytes, as for HeapAlloc,
// GlobalAlloc or WriteFile, must therefore be multiplied by sizeof(WCHAR), never by a literal 2.
typedef wchar_t WCHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;

typedef void* HANDLE;

// Gives each handle kind its own pointer type, so that passing an HMENU where an HWND is wanted
// does not compile. Any of them converts silently to HANDLE, which is void*, but C++ needs a cast
// for the way back. The closing semicolon comes from the line that uses the macro.
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HACCEL);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HFONT);
// These two are aliases, not new types: the compiler cannot tell an HMODULE from an HINSTANCE nor
// an HCURSOR from an HICON, and functions cannot be overloaded on the difference.
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;

// Plain integers of one type, unlike the window handles, so the compiler will not notice a
// provider passed where a hash is expected. Zero serves as the empty value.
typedef ULONG_PTR HCRYPTPROV;
typedef ULONG_PTR HCRYPTHASH;
typedef ULONG_PTR HCRYPTKEY;
typedef unsigned int ALG_ID;

// A BOOL is an int in which any nonzero value means true; test it against zero or FALSE, since
// comparing with TRUE misses values such as 2.
#define TRUE 1
#define FALSE 0

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// Takes bits 16 to 31 and ignores anything above them, so a 64-bit argument loses its upper half.
// Both word macros yield unsigned values: a negative coordinate needs a further cast to short.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// The step through DWORD stops sign extension. MAKELONG(0, 0x8000) is a negative LONG, and
// widening it directly would give 0xFFFFFFFF80000000; by way of DWORD it stays 0x80000000.
// MAKELPARAM does the same.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// Puts a 16-bit number where a name pointer is expected: 32512 becomes the address 0x7F00. Such a
// pointer must not be dereferenced, so code that takes a name asks IS_INTRESOURCE first: 0x7F00 >>
// 16 is 0, hence a number. A null pointer passes that test as well.
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

#define MAX_PATH 260

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

// Right and bottom lie just outside the rectangle, so the width is right - left with no 1 added,
// and left == right means empty.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;

// The halves overlay QuadPart on the assumption of a little-endian machine, with the low half
// first: QuadPart 0x100000002 reads as LowPart 2 and HighPart 1. The halves are reached through u
// here, as there is no unnamed struct.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

// ---------------------------------------------------------------------------------------------
// Errors (kernel32 and CryptoAPI codes as GetLastError gives them)

#define ERROR_SUCCESS 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
// A shortage of memory can be reported by this code or by ERROR_NOT_ENOUGH_MEMORY, which is a
// different number, so a check for that condition has to consider both.
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_NOT_READY 21L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BUSY 170L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_FILE_TOO_LARGE 223L
#define ERROR_MORE_DATA 234L
#define ERROR_DIRECTORY 267L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_FILE_INVALID 1006L
#define ERROR_IO_DEVICE 1117L
#define ERROR_UNABLE_TO_MOVE_REPLACEMENT 1176L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_TIMEOUT 1460L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_INVALID_ACCEL_HANDLE 1403L
// These three tell how far a resource lookup got: no resource data in the module, no such type in
// it, or no such name within the type.
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_CANT_ACCESS_FILE 1920L
#define ERROR_CANT_RESOLVE_FILENAME 1921L

// The cast brings the constants to 32 unsigned bits, the type GetLastError returns. Their top bit
// is set, so a copy kept in a signed int would be negative.
#define NTE_BAD_UID ((DWORD)0x80090001L)
#define NTE_BAD_HASH ((DWORD)0x80090002L)
#define NTE_BAD_KEY ((DWORD)0x80090003L)
#define NTE_BAD_LEN ((DWORD)0x80090004L)
#define NTE_BAD_DATA ((DWORD)0x80090005L)
#define NTE_BAD_ALGID ((DWORD)0x80090008L)
#define NTE_BAD_FLAGS ((DWORD)0x80090009L)
#define NTE_BAD_TYPE ((DWORD)0x8009000AL)
#define NTE_BAD_HASH_STATE ((DWORD)0x8009000CL)
#define NTE_NO_MEMORY ((DWORD)0x8009000EL)
#define NTE_PROV_TYPE_NOT_DEF ((DWORD)0x80090017L)
#define NTE_BAD_PROV_TYPE ((DWORD)0x80090014L)
#define NTE_BAD_KEYSET_PARAM ((DWORD)0x8009001FL)
#define NTE_FAIL ((DWORD)0x80090020L)

// Read the code right after the call that failed, before any clean-up, because a later call may
// replace it.
DWORD GetLastError(void);
void SetLastError(DWORD dwErrCode);

// The system's text for an error code. With FORMAT_MESSAGE_FROM_SYSTEM the text ends in "\r\n",
// as Windows' own do.
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
// Not a flag of its own but the field in the low byte of dwFlags that holds a line width. With the
// whole field set, the line breaks inside the message text are dropped.
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);

// ---------------------------------------------------------------------------------------------
// Windows, messages and dialogs (user32)

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure answers whether it handled the message, nonzero for yes, while a window
// procedure returns the message's result itself. The types differ only in the return type's name,
// so the compiler does not catch a mix-up.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_SETFONT 0x0030
// The order over a window's life is WM_NCCREATE, WM_CREATE, later WM_DESTROY and at the end
// WM_NCDESTROY. Data attached to a window is best freed in the last one, since messages may still
// arrive after WM_DESTROY.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
// The SYS variants come instead of the plain ones for keys pressed with Alt held, and for F10. A
// handler that looks at WM_KEYDOWN alone misses them.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
// Numbers from here up to WM_APP belong to the window class, so they mean something only together
// with their target: 0x0401 is DM_SETDEFID to a dialog and PBM_SETRANGE to a progress bar.
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_ACTIVATE's state in the low word of wParam
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// Compare it with wParam & 0xFFF0, because the system uses the low four bits of WM_SYSCOMMAND's
// wParam for itself.
#define SC_CLOSE 0xF060

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
// Notifications arrive in the high word of WM_COMMAND's wParam, the control's identifier in the
// low word. As this one is 0, a click on IDOK gives wParam 1, the same as a menu choice with that
// number; a control is recognised by its window handle in lParam.
#define BN_CLICKED 0

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Marks a real answer to DM_GETDEFID: the high word holds this value and the low word the button's
// identifier, as in 0x534B0001 for IDOK. Without the mark, the low word must not be used.
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002

// The most negative int, a marker and not a coordinate. It has to be recognised before any
// arithmetic on the position or size, where adding to it would give a meaningless number.
#define CW_USEDEFAULT ((int)0x80000000)
#define COLOR_WINDOW 5

// ShowWindow commands
#define SW_HIDE 0
// Some commands share a number, such as SW_SHOWNORMAL with SW_NORMAL and SW_SHOWMAXIMIZED with
// SW_MAXIMIZE, so a switch can list just one of each pair.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Message boxes
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
// The button set, the icon and the default button are separate number fields. MB_YESNO |
// MB_ICONWARNING | MB_DEFBUTTON2 is 0x134: masked with 0x0F it gives 4, with 0xF0 it gives 0x30.
// That icon value includes the bits of both MB_ICONHAND and MB_ICONQUESTION, so compare the masked
// field as a whole.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_APPLMODAL 0x00000000L

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001

// Negative indexes select values the system keeps for a window; from 0 upwards an index is a byte
// offset into the class's cbWndExtra bytes.
#define GWL_STYLE (-16)
#define GWL_ID (-12)
#define GW_OWNER 4

// Accelerator flags
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
    // FVIRTKEY decides how key is read: as a virtual key code when set, as a character code
    // otherwise. Ctrl+S as a virtual key is fVirt 0x09 (FVIRTKEY | FCONTROL) with key 0x53.
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagWNDCLASSEXW {
    // The caller sets this to sizeof(WNDCLASSEXW) before registering; it tells the structure's
    // version.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXW;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// The arrow cursor and the application icon have the same number. What sets them apart is the
// function they are given to, LoadCursorW or LoadIconW, with a null instance to mean the system's
// own.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)

ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx);
// For a child window hMenu is not a menu but the control's identifier, cast to the handle type.
// lpParam reaches the window procedure as lpCreateParams in the creation messages.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
BOOL DestroyWindow(HWND hWnd);
// The result tells whether the window was visible before, not whether the call worked.
// EnableWindow likewise returns whether the window was disabled before.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL UpdateWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
HWND GetParent(HWND hWnd);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus(void);
LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetWindowTextLengthW(HWND hWnd);
int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
// Converts dialog units in place: horizontal ones are quarters of the font's average character
// width, vertical ones eighths of its height. With an 8 by 16 font, a 50 by 14 button becomes 100
// by 28 pixels.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Returns without waiting for the message to be handled, so a pointer in its parameters must stay
// valid until then. SendMessageW returns after handling, which makes the caller's local buffers
// usable.
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
// The usual loop offers a message first to TranslateAcceleratorW, then to IsDialogMessageW, and
// passes it to TranslateMessage and DispatchMessageW if neither took it; otherwise a key would act
// twice. By Win32's rule the result is 0 for WM_QUIT and -1 for an error, so a plain nonzero test
// keeps looping on errors.
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageW(const MSG* lpMsg);
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// A held key sets the top bit, so the result is negative while the key is down; the lowest bit is
// the toggle state. Test the sign, not for nonzero.
short GetKeyState(int nVirtKey);

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
// Unlike CreateDialogParamW, this returns when EndDialog is called, with the value given there. A
// modal dialog is therefore ended with EndDialog, a modeless one with DestroyWindow.
INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam);
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

// Waiting for kernel objects while the thread's queue is served, and the cursor of a busy program.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_RAWINPUT 0x0400
// The union of the kinds above except QS_ALLPOSTMESSAGE: the eight lowest bits give 0xFF, and
// QS_RAWINPUT adds 0x400.
#define QS_ALLINPUT 0x04FF
// Waiting input is reported as WAIT_OBJECT_0 + nCount, one past the last handle: with two handles,
// 0 and 1 name an object and 2 means messages. That extra place limits nCount to
// MAXIMUM_WAIT_OBJECTS - 1.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask);
#define IDC_WAIT MAKEINTRESOURCEW(32514)
HCURSOR SetCursor(HCURSOR hCursor);

// The progress bar of the common controls (comctl32).
#define PROGRESS_CLASS PROGRESS_CLASSW
#define ICC_PROGRESS_CLASS 0x00000020
typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);

// Pictures of a static control: an icon of the module's at a size, and the system's icon sizes.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0x00000000
#define LR_SHARED 0x00008000
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50
// Returns the general HANDLE because type selects what is loaded; the caller casts it to HICON or
// HBITMAP to match. cx and cy are pixels.
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
int GetSystemMetrics(int nIndex);

// Events for accessibility clients
#define EVENT_OBJECT_NAMECHANGE 0x800C
#define OBJID_WINDOW ((LONG)0x00000000)
#define OBJID_CLIENT ((LONG)0xFFFFFFFC)
#define CHILDID_SELF 0
void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild);

// The process and thread that made a window
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
// Pairs with EndPaint and belongs in WM_PAINT. It marks the window's damaged area as drawn; a
// handler that leaves it out, and does not call DefWindowProcW, keeps getting WM_PAINT.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

// Controls made from dialog templates: creation data, the edit control's messages, the mouse,
// the input method and the common controls' progress bar
typedef struct tagCREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Size and position stand in the reverse of CreateWindowExW's argument order, so fill these
    // fields by name rather than by a positional initialiser.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

#define WM_GETFONT 0x0031
#define WM_CONTEXTMENU 0x007B
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_IME_CHAR 0x0286
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_APP 0x8000

// These bits come in the wParam of mouse messages, while lParam packs the position as two signed
// words. For 0x0014FFFB, LOWORD gives 65531, which as a short is x = -5, and HIWORD gives y = 20.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5
#define EN_MAXTEXT 0x0501
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_SETREADONLY 0x00CF
#define EM_CHARFROMPOS 0x00D7
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L

// PROGRESS_CLASS is defined in terms of this name further up. That works because a macro is
// expanded where it is used, by which time both exist.
#define PROGRESS_CLASSW L"msctls_progress32"
// Packs both limits into lParam as 16-bit words, so MAKELPARAM(0, 100) is 0x00640000 and 65535 is
// the highest limit. PBM_SETRANGE32 passes them whole in wParam and lParam.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

typedef struct {
    int iLow;
    int iHigh;
} PBRANGE, *PPBRANGE;

// The clipboard, and the movable memory blocks it trades in
typedef HANDLE HGLOBAL;
#define CF_TEXT 1
#define CF_UNICODETEXT 13
#define GMEM_FIXED 0x0000
// A movable block's handle is not its address: GlobalLock gives the address, and it should be used
// only until the matching GlobalUnlock. GMEM_FIXED is 0 and so can be recognised only by this bit
// being absent.
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define ERROR_CLIPBOARD_NOT_OPEN 1418L

BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard(void);
BOOL EmptyClipboard(void);
// To offer data, open the clipboard, empty it, set the data and close it. On success the block
// belongs to the clipboard and the caller must not free it; on failure it is still the caller's. A
// handle from GetClipboardData is likewise not the caller's to free.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner(void);
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
// Null means success here; on failure the handle itself comes back. LocalFree follows the same
// convention.
HGLOBAL GlobalFree(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);

// The program's entry point, which the layer's main calls.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);

// ---------------------------------------------------------------------------------------------
// Languages
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))

// ---------------------------------------------------------------------------------------------
// Files, heap and times (kernel32)

#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
// The dispositions are alternatives numbered 1 to 5, not flags: OPEN_EXISTING is 3 but does not
// combine the two before it. CREATE_NEW fails when the file exists, while this one empties it.
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_SPARSE_FILE 0x00000200
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800
#define FILE_ATTRIBUTE_OFFLINE 0x00001000
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000
#define FILE_ATTRIBUTE_ENCRYPTED 0x00004000

// The failure value of CreateFileW and FindFirstFileW, whereas CreateEventW and CreateThread fail
// with null. Testing for the wrong one lets a failed open pass as a good handle.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
// Can also be the true low half of a large file's size, so GetFileSize leaves the caller to
// consult GetLastError when it sees this value. GetFileSizeEx reports failure separately and
// avoids the question.
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define HEAP_ZERO_MEMORY 0x00000008
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Declared but given no members here, so code using this header can pass a pointer to it, normally
// null, but cannot create one.
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

// Counts 100-nanosecond steps from the start of 1601 in UTC. Widen the high half before joining:
// ((ULONGLONG)high << 32) | low, as a 32-bit shift by 32 is undefined. The Unix epoch is
// 116444736000000000 on this scale.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The high half comes first. High 1 with low 0 is a file of 4294967296 bytes, so looking at
    // the low half alone would call it empty.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod);
BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime);
// Success with zero bytes read is how the end of a file shows, so a loop must check the count as
// well as the result. Fewer bytes than asked is not an error.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
BOOL FlushFileBuffers(HANDLE hFile);
BOOL CloseHandle(HANDLE hObject);
BOOL DeleteFileW(LPCWSTR lpFileName);
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
// The file to be replaced comes first and its new content second, the opposite of MoveFileExW,
// which takes the source first. Swapped arguments would still compile.
BOOL ReplaceFileW(LPCWSTR lpReplacedFileName, LPCWSTR lpReplacementFileName, LPCWSTR lpBackupFileName,
                  DWORD dwReplaceFlags, LPVOID lpExclude, LPVOID lpReserved);
BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);

// A folder's entries, one at a time: FindFirstFileW takes "FOLDER/*" (every name but "." and "..";
// no other pattern) and gives the first, FindNextFileW each further one until ERROR_NO_MORE_FILES.
typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    // Holds the entry's name without its folder, so the caller has to join the two before opening
    // it.
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
// Search handles are closed with this function, not with CloseHandle.
BOOL FindClose(HANDLE hFindFile);
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
DWORD GetCurrentProcessId(void);

HANDLE GetProcessHeap(void);
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);

// ---------------------------------------------------------------------------------------------
// Threads, events, waits and interlocked counters (kernel32)

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define MAXIMUM_WAIT_OBJECTS 64
// GetExitCodeThread gives this value for a running thread, so a thread that itself returns 259
// looks unfinished. Waiting on the handle settles the matter.
#define STILL_ACTIVE 259L

HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// A manual-reset event stays signalled and lets waiters through until ResetEvent; an auto-reset
// one is consumed by the wait it satisfies. Null means failure.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// When waiting for any of the handles, the result less WAIT_OBJECT_0 is the index of the signalled
// one, the lowest if there are several. Order the array by priority accordingly.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
// Milliseconds in 32 bits, wrapping after about 49.7 days. Compare by unsigned subtraction: from
// 0xFFFFFFF0 to 0x10 the difference is 0x20, 32 ms, whereas comparing the two values directly
// would put the later one first.
DWORD GetTickCount(void);

// The interlocked operations are compiler intrinsics on Windows; here they are the same atomic
// read-modify-write steps, each a full barrier.
inline LONG InterlockedIncrement(LONG volatile* Addend) { return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
// Gives the new value, so when several threads drop a shared count, exactly the one that takes it
// to 0 sees 0 and can clean up. Reading the variable again afterwards would lose that certainty.
inline LONG InterlockedDecrement(LONG volatile* Addend) { return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* Target, LONG Value)
{
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comparand)
{
    // On a mismatch the builtin writes the value it found into the local Comparand; on a match
    // that already equals the old value, so the return is right both ways. With 5 stored,
    // comparand 5 and exchange 7 store 7 and return 5; comparand 4 leaves 5 and returns 5. The
    // false asks for the strong form: a spurious failure would return the comparand and look like
    // a successful swap.
    __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Comparand;
}
inline LONGLONG InterlockedExchange64(LONGLONG volatile* Target, LONGLONG Value)
{
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedExchangeAdd64(LONGLONG volatile* Addend, LONGLONG Value)
{
    // Returns the value before the addition, unlike InterlockedIncrement: adding 5 to 10 stores 15
    // and returns 10. Adding 0 is a way to read the counter atomically.
    return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedCompareExchange64(LONGLONG volatile* Destination, LONGLONG Exchange, LONGLONG Comparand)
{
    __atomic_compare_exchange_n(Destination, &Comparand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Comparand;
}

// ---------------------------------------------------------------------------------------------
// CryptoAPI hashing (advapi32)

#define PROV_RSA_FULL 1
#define PROV_RSA_AES 24
// Asks for a context without a stored key container, which is enough for hashing. The SHA-2
// algorithms below need the PROV_RSA_AES provider type.
#define CRYPT_VERIFYCONTEXT 0xF0000000
#define CALG_MD5 0x00008003
#define CALG_SHA1 0x00008004
#define CALG_SHA_256 0x0000800c
#define CALG_SHA_384 0x0000800d
#define CALG_SHA_512 0x0000800e
#define HP_ALGID 0x0001
// Reading the value finishes the hash; data can no longer be added to it afterwards. HP_HASHSIZE
// gives the length in bytes as a DWORD, 32 for SHA-256.
#define HP_HASHVAL 0x0002
#define HP_HASHSIZE 0x0004

BOOL CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR szContainer, LPCWSTR szProvider, DWORD dwProvType,
                          DWORD dwFlags);
BOOL CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey, DWORD dwFlags, HCRYPTHASH* phHash);
BOOL CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen, DWORD dwFlags);
// pdwDataLen goes both ways: the buffer's size in bytes on entry, the length of the result on
// return. It must be set before the call, also when asking for HP_HASHSIZE.
BOOL CryptGetHashParam(HCRYPTHASH hHash, DWORD dwParam, BYTE* pbData, DWORD* pdwDataLen, DWORD dwFlags);
BOOL CryptDestroyHash(HCRYPTHASH hHash);
// Comes last: destroy the hashes made from a provider before releasing it.
BOOL CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags);

// ---------------------------------------------------------------------------------------------
// Common dialogs (comdlg32)

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    // Pairs of strings, a label and then its pattern, each ended by a null, with one more null
    // after the last pair. An ordinary string with a single terminator would be read past its end.
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    // Counts the filter pairs from 1, not from 0.
    DWORD nFilterIndex;
    // Carries the suggested name in and the chosen path out, so it must be a writable buffer of
    // nMaxFile characters that is initialised, with a null first character when there is no
    // suggestion.
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    // Character offsets into lpstrFile, of the name here and of the extension after its dot in the
    // next field. For /tmp/a.txt they are 5 and 7.
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000

#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_DIALOGFAILURE 0xFFFF
#define FNERR_BUFFERTOOSMALL 0x3003

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
// Tells a failure from a cancelled dialog, as both make the two functions above return FALSE: 0
// means the user cancelled, anything else is one of the codes above. GetLastError does not carry
// them.
DWORD CommDlgExtendedError(void);

// ---------------------------------------------------------------------------------------------
// Shell (shell32)

typedef struct _SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
} SHFILEINFOW;

#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_EXETYPE 0x000002000
// Works from the name and the attributes passed in without looking at the file, so the path need
// not exist.
#define SHGFI_USEFILEATTRIBUTES 0x000000010

#define SE_ERR_FNF 2
#define SE_ERR_OOM 8
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

DWORD_PTR SHGetFileInfoW(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo,
                         UINT uFlags);
// The result is a number in a handle's type, not an instance: cast it to INT_PTR and take values
// above 32 as success. The SE_ERR_ codes lie below that limit.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                        LPCWSTR lpDirectory, INT nShowCmd);

// ---------------------------------------------------------------------------------------------
// Command line, console and full path names (kernel32, shell32)

typedef HANDLE HLOCAL;
#define ATTACH_PARENT_PROCESS ((DWORD)-1)
#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)
#define CP_UTF8 65001

LPWSTR GetCommandLineW(void);
// The array and its strings are one block, freed with a single LocalFree on the returned pointer;
// the strings must not be used after that.
LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);
HLOCAL LocalFree(HLOCAL hMem);
// If the path fits, the result is its length without the terminator; if not, it is the size needed
// including it. A result of nBufferLength or more thus means the buffer was too small, and 0 means
// failure.
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart);
BOOL AttachConsole(DWORD dwProcessId);
HANDLE GetStdHandle(DWORD nStdHandle);
BOOL WriteConsoleW(HANDLE hConsoleOutput, const void* lpBuffer, DWORD nNumberOfCharsToWrite,
                   LPDWORD lpNumberOfCharsWritten, LPVOID lpReserved);
// An output size of 0 asks for the length needed. With cchWideChar of -1 the input is read up to
// its terminator, which is converted and counted too: a lone U+00E9 in UTF-8 needs 3 bytes, two
// for the letter and one for the null. With an explicit length no terminator is added unless it
// was counted in.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar);
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
UINT GetACP(void);

// ---------------------------------------------------------------------------------------------
// Files dropped on a window (shell32)

DECLARE_HANDLE(HDROP);
#define WM_DROPFILES 0x0233
#define WS_EX_ACCEPTFILES 0x00000010L

void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// With iFile 0xFFFFFFFF it returns the number of files; with an index and a null buffer, the
// length of that name without the terminator. DragFinish then releases the handle, after which it
// must not be queried.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
void DragFinish(HDROP hDrop);

// ---------------------------------------------------------------------------------------------
// Runtime library: the bounded wide-string helpers of the Microsoft C runtime.
// Both cut nothing silently: on overflow the destination becomes the empty string.

int swprintf_s(wchar_t* buffer, size_t sizeOfBuffer, const wchar_t* format, ...);
// numberOfElements is the whole size of the destination, not the room left, and the destination
// must already be terminated. In 8 elements, "abc" plus "defg" takes 7 and the null and just fits;
// one more character overflows, and what was there before is lost too. Check for a nonzero result.
errno_t wcscat_s(wchar_t* strDestination, size_t numberOfElements, const wchar_t* strSource);

#endif  // RC_INVOKED
