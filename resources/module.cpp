// The program's module as the Linux layer is told of it: its name, app id and data folder, as the
// build sets them once, its compiled resources (embed.cpp) and the bitmaps that have a picture at
// twice their size in the data folder. Registered as the executable is loaded, before main runs,
// the way a Windows program's module brings its resource section with it.
#include "common/module.h"
#include "resource.h"

#if !defined(QUINTARROW_NAME) || !defined(QUINTARROW_COMMAND) || !defined(QUINTARROW_APP_ID) || \
    !defined(QUINTARROW_DATA_NAME) || !defined(QUINTARROW_SOURCE_DATA_DIR)
#error "the build defines the program's name, command, app id and data folder"
#endif

extern "C" const unsigned char quintarrow_res_begin[];
extern "C" const unsigned char quintarrow_res_end[];

namespace {

const char* sharpBitmap(unsigned short bitmapId) {
    switch (bitmapId) {
        case IDB_BANNER: return "view/banner@2x.png";  // drawn by genart
        default: return nullptr;
    }
}

const bool registered = [] {
    platform::ProgramModule module;
    module.commandName = QUINTARROW_COMMAND;
    module.name = L"" QUINTARROW_NAME;
    module.appId = QUINTARROW_APP_ID;
    module.dataFolder = QUINTARROW_DATA_NAME;
    module.sourceDataFolder = QUINTARROW_SOURCE_DATA_DIR;
    module.resources = {quintarrow_res_begin, quintarrow_res_end};
    module.sharpBitmap = sharpBitmap;
    platform::registerProgram(module);
    return true;
}();

}  // namespace
