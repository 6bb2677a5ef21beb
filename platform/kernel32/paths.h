// From the program's wide path names to the byte names of the file system, and the errors that
// tell a missing file from a missing folder on the way to it.
#pragma once

#include <optional>
#include <string>

#include "win32.h"

namespace kernel32 {

// The byte name for a wide path. Empty for a null or empty path; none for a path whose text has
// no byte form (a lone surrogate that is not an escaped byte), which would otherwise come out as
// '?' and name some other file.
std::optional<std::string> hostPath(LPCWSTR path);

// Checks the path argument of a call: the last error and false for a null, empty or
// unrepresentable one.
bool checkedPath(LPCWSTR path, std::string& out);

// The Windows code for an errno from a call on path: ENOENT becomes ERROR_FILE_NOT_FOUND when the
// folder that would hold the name exists, ERROR_PATH_NOT_FOUND otherwise.
DWORD pathError(const std::string& path, int error);

// The same for a call that was to create the name: ENOENT in a folder that exists means that
// the folder takes no new names (/proc, /sys), which Windows calls access denied.
DWORD createError(const std::string& path, int error);

}  // namespace kernel32
