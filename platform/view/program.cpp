// What the view is told of the program: the module it registered.
#include "view/program.h"

#include "common/module.h"

namespace view::program {

const wchar_t* name() { return platform::program().name; }

const char* appId() { return platform::program().appId; }

const char* dataFolder() { return platform::program().dataFolder; }

const char* sourceDataFolder() { return platform::program().sourceDataFolder; }

const char* sharpBitmap(unsigned short bitmapId) {
    const auto sharp = platform::program().sharpBitmap;
    return sharp != nullptr ? sharp(bitmapId) : nullptr;
}

}  // namespace view::program
