// What the rest of the layer needs of kernel32's threads and events: a look at kernel objects
// without waiting, and a way to hear, on another thread, that one of them was signalled.
#pragma once

#include <functional>

#include "win32.h"

namespace kernel32 {

// WaitForMultipleObjects with a time-out of 0: takes an auto-reset event it finds signalled.
DWORD pollObjects(DWORD count, const HANDLE* handles, bool waitAll);

// Called, with the objects' lock held, whenever an event is set or a thread ends, until it is
// replaced or cleared: the window thread's waits use it to wake their view. It must not touch
// kernel objects itself.
void setSignalWaker(std::function<void()> waker);

// Takes an event or a thread handle out of the table; false when the handle is not one of them.
bool closeSyncObject(HANDLE handle);

}  // namespace kernel32
