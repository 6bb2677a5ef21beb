// The one file that may name the program (Sample), and says why.
static const wchar_t* name = L"Local\\Sample.copy";
