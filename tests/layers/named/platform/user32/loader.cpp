#include "win32.h"
// A layer that knows the program: its name in a message and one of its dialogs by number.
static const char* message = "sample: the resources cannot be read";
static const int first = IDD_MAIN;
static const int cursor = IDC_ARROW;  // the system's, not the program's
