// The layer's side of the test seams: a function asks whether it is to fail now.
#pragma once

#include "win32.h"

namespace platform::seams {

// True when a fault is queued for this function; the fault's error is then the last error.
// A hook queued for the function runs first. Safe to ask from any thread.
bool fails(const char* function);

// The same for a call made on behalf of one party (an algorithm, for instance): a fault queued as
// "function:key" fails only that party's call, one queued as "function" the next call of anyone;
// hooks likewise.
bool fails(const char* function, const char* key);

// The errno that the next system call of this name ("rename") is to fail with, or 0.
int systemFault(const char* call);

// Every ReadFile first sleeps for as long as a test asked (platform::testing::delayReads), so that
// a small file takes a while to analyse; by default not at all.
void delayRead();

// What one ReadFile of this many bytes may deliver (platform::testing::shortenReads): as much
// as asked by default.
DWORD readLimit(DWORD asked);

// Under platform::testing::throttleReads, waits until the next bytes of the slow medium are due
// and gives how many of the chunk to read now; else gives the chunk. readDelivered counts what
// that read gave.
size_t throttleRead(size_t chunk);
void readDelivered(size_t bytes);

}  // namespace platform::seams
