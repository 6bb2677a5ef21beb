// What the view is told of the program it shows, which the layer never spells itself: the answers
// come from the module the program registered at start-up (common/module.h).
#pragma once

namespace view::program {

// The name a person knows the program by: what a screen reader says for its banner.
const wchar_t* name();

// Its app id: the name of its desktop entry, and so its Wayland app id, and of its icon in the
// desktop's icon theme.
const char* appId();

// The name of its data folder under share/, beside the installed program's bin/.
const char* dataFolder();

// Its data folder in the source tree, where a program run from its build tree finds it.
const char* sourceDataFolder();

// The file, in the data folder, that holds a bitmap's picture at twice its size, or null for a
// bitmap that has none.
const char* sharpBitmap(unsigned short bitmapId);

}  // namespace view::program
