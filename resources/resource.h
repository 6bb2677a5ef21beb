// Identifier numbers of every dialog, control, menu command, string, icon and bitmap.
// Shared by the resource script and the program's code.
#pragma once

// Dialogs
#define IDD_ABOUT 103
#define IDD_MAIN 129
#define IDD_DETAILS 130

// Frame window menu and accelerator table
#define IDR_FRAME 109
#define IDM_SHOW_ABOUT 104
#define IDM_QUIT 105

// The main dialog's own keys
#define IDR_MAIN_KEYS 132

// Strings
#define IDS_TITLE 103
#define IDS_FRAME_CLASS 109

// Icons and bitmap
#define IDI_APP_LARGE 107
#define IDI_APP_SMALL 108
#define IDB_BANNER 131
// The verdict marks: a green tick for a match, a red cross for a difference, the tick with a gold
// seal for a match from a list with a good signature
#define IDI_MARK_MATCH 133
#define IDI_MARK_DIFFER 134
#define IDI_MARK_SEALED 135

// Main dialog
#define IDC_SELECT 1000
#define IDC_PATH 1001
#define IDC_ABOUT 1002
#define IDC_SAVE_AS 1003
#define IDC_CHECK_ONLINE 1004
#define IDC_DETAILS 1005
#define IDC_MD5 1006
// The SDK's winuser.h names a cursor IDC_SIZE; here it is the size field.
#undef IDC_SIZE
#define IDC_SIZE 1007
#define IDC_EXT 1008
#define IDC_SHA1 1009
#define IDC_SHA256 1010
#define IDC_SHA384 1011
#define IDC_SHA512 1012
#define IDC_ENTROPY 1013
#define IDC_CRC32 1014
// The verdict line above the group box, and each result row's mark: its field's number + 100
#define IDC_VERDICT 1100
#define IDC_MARK_OFFSET 100
#define IDC_MARK_MD5 1106
#define IDC_MARK_SHA1 1109
#define IDC_MARK_SHA256 1110
#define IDC_MARK_SHA384 1111
#define IDC_MARK_SHA512 1112
#define IDC_MARK_CRC32 1114

// File Details dialog (1007 is IDC_SIZE in both dialogs)
#define IDC_DET_NAME 1001
#define IDC_DET_TYPE 1006
#define IDC_DET_CREATED 1008
#define IDC_DET_WRITTEN 1009
#define IDC_DET_ACCESSED 1010
#define IDC_ATTR_READONLY 1014
#define IDC_ATTR_HIDDEN 1015
#define IDC_ATTR_SYSTEM 1016
#define IDC_ATTR_ARCHIVE 1017
#define IDC_ATTR_COMPRESSED 1018
#define IDC_ATTR_OFFLINE 1019
#define IDC_ATTR_ENCRYPTED 1020
#define IDC_ATTR_NORMAL 1021

// Progress dialog of a long analysis
#define IDD_PROGRESS 132
#define IDC_PROGRESS_TEXT 1030
#define IDC_PROGRESS_BAR 1031

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
