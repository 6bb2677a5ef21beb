// What the program tells the layer of itself, the way a Windows program's module carries its own
// resources and version: the layer spells none of it. The program registers its module once, as
// it is loaded (before main runs); every part of the layer asks program() from then on.
#pragma once

#include <span>
#include <string>

namespace platform {

struct ProgramModule {
    // The name its messages on the standard error begin with ("name: what went wrong").
    const char* commandName = nullptr;
    // The name a person knows it by: what a screen reader says for its banner.
    const wchar_t* name = nullptr;
    // Its app id: the name of its desktop entry, and so its Wayland app id, and of its icon in the
    // desktop's icon theme.
    const char* appId = nullptr;
    // The name of its data folder under share/, beside the installed program's bin/.
    const char* dataFolder = nullptr;
    // Its data folder in the source tree, where a program run from its build tree finds it.
    const char* sourceDataFolder = nullptr;
    // Its compiled resources: a .res image, which must stay for as long as the process runs.
    std::span<const unsigned char> resources;
    // The file, in the data folder, that holds a bitmap's picture at twice its size, or null for a
    // bitmap that has none. May be null itself: no bitmap has one.
    const char* (*sharpBitmap)(unsigned short bitmapId) = nullptr;
};

// Makes `module` the program's: its strings and bytes must outlive the process's use of them. Called
// once, before anything asks program(); a later call replaces what an earlier one gave.
void registerProgram(const ProgramModule& module);

// The registered module; each field the program left null (or a program that registered none)
// gives its stand-in: the executable's file name for both names, that name as app id and data
// folder, no source data folder, no resources and no sharp bitmaps.
const ProgramModule& program();

// The program's name in capitals joined to `suffix` ("VIEW" gives NAME_VIEW): the names of its
// environment variables and of its X11 atoms. Letters and digits stay; anything else becomes '_'.
std::string programVariable(const char* suffix);

}  // namespace platform
