// The process heap: HeapAlloc and HeapFree over calloc, malloc and free, and over anonymous
// mappings in huge pages for the large blocks (a pass's ring). No block is ever as large as a
// file: the pass streams every file through its ring, so the heap asks no one how much memory is
// left, and a block the system cannot give is refused by the allocation itself.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "common/errors.h"
#include "common/seams.h"

namespace {

// One object whose address is the process heap's handle: never null, never a file handle.
char g_processHeap;

bool isProcessHeap(HANDLE heap) { return heap == static_cast<HANDLE>(&g_processHeap); }

// A block this large is mapped on its own, aligned to and advised into 2 MiB pages: a file read
// into it then costs one page fault per 2 MiB instead of one per 4 KiB. Mapped memory is zero.
constexpr SIZE_T kMappedSize = SIZE_T{64} << 20;
constexpr SIZE_T kHugePage = SIZE_T{2} << 20;

class MappedBlocks {
public:
    void* map(SIZE_T size) {
        const SIZE_T length = (size + kHugePage - 1) & ~(kHugePage - 1);
        void* area = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area == MAP_FAILED) return nullptr;
        const auto start = reinterpret_cast<uintptr_t>(area);
        const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
        if (aligned > start) ::munmap(area, aligned - start);
        const uintptr_t end = start + length + kHugePage;
        if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
        void* block = reinterpret_cast<void*>(aligned);
        ::madvise(block, length, MADV_HUGEPAGE);  // a hint: without it the block is just slower to fill
        std::lock_guard lock(mutex_);
        blocks_.emplace(block, length);
        return block;
    }

    // True when the block was one of ours, which is then unmapped.
    bool unmap(void* block) {
        SIZE_T length = 0;
        {
            std::lock_guard lock(mutex_);
            const auto it = blocks_.find(block);
            if (it == blocks_.end()) return false;
            length = it->second;
            blocks_.erase(it);
        }
        ::munmap(block, length);
        return true;
    }

private:
    std::mutex mutex_;
    std::unordered_map<void*, SIZE_T> blocks_;
};

MappedBlocks& mappedBlocks() {
    static auto* instance = new MappedBlocks;  // never destroyed: a late worker may still free
    return *instance;
}

}  // namespace

HANDLE GetProcessHeap(void) { return &g_processHeap; }

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
    if (platform::seams::fails("HeapAlloc")) return nullptr;
    if (!isProcessHeap(hHeap)) return platform::fail(ERROR_INVALID_HANDLE, static_cast<LPVOID>(nullptr));
    if (dwBytes >= kMappedSize) {
        if (void* block = mappedBlocks().map(dwBytes)) return block;
        return platform::fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<LPVOID>(nullptr));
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
    if (lpMem != nullptr && !mappedBlocks().unmap(lpMem)) std::free(lpMem);
    if (platform::seams::fails("HeapFree")) return FALSE;
    return TRUE;
}
