// The process heap: HeapAlloc and HeapFree over calloc, malloc and free.
#include <cstdlib>

#include "common/errors.h"
#include "common/seams.h"
#include "kernel32/memory.h"

namespace {

// Requests below this size are left to the allocator alone; the limits are read only for the
// large blocks that could outgrow them (a whole file is one block).
constexpr SIZE_T kCheckedSize = SIZE_T{16} << 20;

// One object whose address is the process heap's handle: never null, never a file handle.
char g_processHeap;

bool isProcessHeap(HANDLE heap) { return heap == static_cast<HANDLE>(&g_processHeap); }

}  // namespace

HANDLE GetProcessHeap(void) { return &g_processHeap; }

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
    if (platform::seams::fails("HeapAlloc")) return nullptr;
    if (!isProcessHeap(hHeap)) return platform::fail(ERROR_INVALID_HANDLE, static_cast<LPVOID>(nullptr));
    // Linux promises memory it may not have: a huge calloc succeeds at once, and the process is
    // killed later, when the pages are filled (a file read into the block). Refuse up front what
    // free memory and swap, a memory cgroup's limit or the process's own limits cannot hold.
    if (dwBytes >= kCheckedSize) {
        const auto headroom = kernel32::memoryHeadroom();
        if (headroom && dwBytes > *headroom) {
            return platform::fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<LPVOID>(nullptr));
        }
    }
    // A request for nothing still gets a block of its own, which HeapFree takes back.
    const SIZE_T size = dwBytes == 0 ? 1 : dwBytes;
    void* block = (dwFlags & HEAP_ZERO_MEMORY) != 0 ? std::calloc(1, size) : std::malloc(size);
    if (block == nullptr) return platform::fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<LPVOID>(nullptr));
    return block;
}

BOOL HeapFree(HANDLE hHeap, DWORD /*dwFlags*/, LPVOID lpMem) {
    if (!isProcessHeap(hHeap)) return platform::fail(ERROR_INVALID_HANDLE, FALSE);
    // A free that is made to fail still frees, so that a test's fault does not leak the block.
    std::free(lpMem);
    if (platform::seams::fails("HeapFree")) return FALSE;
    return TRUE;
}
