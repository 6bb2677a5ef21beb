// Finding a program the layer starts (the desktop's opener, GnuPG) by its name on PATH.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The search path used when PATH is not set.
inline constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

// The full name of the first regular, executable file called name in a folder of PATH. Empty and
// relative entries are skipped: they would make the current folder decide what runs.
std::optional<std::string> findProgram(const char* name);

}  // namespace platform
