// The kernel object handles that CreateFileW gives out: a table of our own from HANDLE values to
// open files, so that a stale or made-up handle is recognised instead of reaching a descriptor.
#pragma once

#include <memory>
#include <string>

#include "kernel32/descriptor.h"
#include "win32.h"

namespace kernel32 {

struct OpenFile {
    Descriptor fd;
    bool canRead = false;
    bool canWrite = false;
    // A temporary file made without a name (O_TMPFILE): the name it takes when it is closed.
    std::string pendingName;
};

// Adds a file and gives its handle: a value never given before in this process, never null and
// never INVALID_HANDLE_VALUE.
HANDLE addHandle(std::shared_ptr<OpenFile> file);

// The file behind a handle, or null for a handle that is not (or no longer) open. The file stays
// usable by the caller even if another thread closes the handle meanwhile.
std::shared_ptr<OpenFile> findHandle(HANDLE handle);

// Takes the handle out of the table; null when it was not there.
std::shared_ptr<OpenFile> removeHandle(HANDLE handle);

}  // namespace kernel32
