// Prints a dialog of the program's resources as the layer's loader reads it, so that the
// end-to-end scripts click and read controls where the template puts them rather than at
// positions written into the scripts:
//   layout DIALOG_ID
//   dialog CX CY                     the client area, in dialog units
//   ID X Y CX CY CLASS TEXT          one line a control, in template order (ID -1 for none)
// Exits 1 when the program has no such dialog.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "user32/resfile.h"
#include "win32.h"

namespace {

std::string narrow(const wchar_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        const wchar_t c = *text;
        out.push_back(c >= 0x20 && c < 0x7f && c != L' ' ? static_cast<char>(c) : '_');
    }
    return out.empty() ? "-" : out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: layout DIALOG_ID\n");
        return 2;
    }
    const int id = std::atoi(argv[1]);
    const res::Dialog* dialog = res::programResources().dialog(MAKEINTRESOURCEW(id));
    if (dialog == nullptr) {
        std::fprintf(stderr, "layout: no dialog %d\n", id);
        return 1;
    }
    std::printf("dialog %d %d\n", dialog->cx, dialog->cy);
    for (size_t i = 0; i < dialog->controlCount; ++i) {
        const res::Control& c = dialog->controls[i];
        std::printf("%d %d %d %d %d %s %s\n", c.id, c.x, c.y, c.cx, c.cy, narrow(c.className).c_str(),
                    narrow(c.text).c_str());
    }
    return 0;
}
