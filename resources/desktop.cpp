// What the Linux view is told of the program (view/program.h): its name, app id and data folder,
// as the build sets them once, and the bitmaps that have a picture at twice their size there.
#include "resource.h"
#include "view/program.h"

#if !defined(QUINTARROW_NAME) || !defined(QUINTARROW_APP_ID) || !defined(QUINTARROW_DATA_NAME) || \
    !defined(QUINTARROW_SOURCE_DATA_DIR)
#error "the build defines the program's name, app id and data folder"
#endif

namespace view::program {

const wchar_t* name() { return L"" QUINTARROW_NAME; }

const char* appId() { return QUINTARROW_APP_ID; }

const char* dataFolder() { return QUINTARROW_DATA_NAME; }

const char* sourceDataFolder() { return QUINTARROW_SOURCE_DATA_DIR; }

const char* sharpBitmap(unsigned short bitmapId) {
    switch (bitmapId) {
        case IDB_BANNER: return "view/banner@2x.png";  // drawn by genart
        default: return nullptr;
    }
}

}  // namespace view::program
