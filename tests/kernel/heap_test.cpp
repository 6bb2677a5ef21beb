// The process heap: zero-filled blocks, empty blocks, and refusing what the process's limits
// leave no room for.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "helpers.h"
#include "testing.h"
#include "win32.h"

namespace {

TEST(HeapAlloc, ZeroFillsAndGivesDistinctEmptyBlocks) {
    HANDLE heap = GetProcessHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(GetProcessHeap(), heap);

    const size_t size = 64 * 1024;
    auto* dirty = static_cast<unsigned char*>(HeapAlloc(heap, 0, size));
    ASSERT_NE(dirty, nullptr);
    // Filling the block before freeing it means that, if the allocator hands the same memory out
    // again, stale 0xAB bytes would show in the count below.
    std::memset(dirty, 0xAB, size);
    EXPECT_TRUE(HeapFree(heap, 0, dirty));
    auto* clean = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, size));
    ASSERT_NE(clean, nullptr);
    size_t nonZero = 0;
    for (size_t i = 0; i < size; ++i) nonZero += clean[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    HeapFree(heap, 0, clean);

    // A request for zero bytes still gives a non-null pointer of its own, which has to be freed
    // like any other block.
    void* empty1 = HeapAlloc(heap, HEAP_ZERO_MEMORY, 0);
    void* empty2 = HeapAlloc(heap, HEAP_ZERO_MEMORY, 0);
    ASSERT_NE(empty1, nullptr);
    ASSERT_NE(empty2, nullptr);
    EXPECT_NE(empty1, empty2);
    EXPECT_TRUE(HeapFree(heap, 0, empty1));
    EXPECT_TRUE(HeapFree(heap, 0, empty2));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

TEST(HeapAlloc, RefusesWhatTheAddressSpaceLimitLeavesNoRoomFor) {
    // The lowered limit would stay in force for the later tests of this process, so a child takes
    // it on; its exit code 10, 11 or 12 tells which step failed.
    const int code = ktest::inChild([] {
        std::ifstream statm("/proc/self/statm");
        uint64_t pages = 0;
        statm >> pages;
        // The first number in statm is the whole virtual size in pages, the same measure that
        // RLIMIT_AS caps.
        const uint64_t used = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
        // 64 MiB of headroom keeps small allocations working, while the 512 MiB request below
        // cannot fit.
        const rlimit limit{used + (uint64_t{64} << 20), RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 10;
        if (HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, SIZE_T{512} << 20) != nullptr) return 11;
        return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
}

TEST(HeapAlloc, OtherHeapsAndInjectedFaults) {
    int notAHeap = 0;
    EXPECT_EQ(HeapAlloc(&notAHeap, 0, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    platform::testing::failNext("HeapAlloc", ERROR_NOT_ENOUGH_MEMORY);
    // Clears the ERROR_INVALID_HANDLE left from above, so the code checked next must come from the
    // injected failure.
    SetLastError(0);
    EXPECT_EQ(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 10), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // The fault is spent on one call, so the same request now succeeds.
    void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 10);
    EXPECT_NE(block, nullptr);
    HeapFree(GetProcessHeap(), 0, block);
}

TEST(LastError, BelongsToEachThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts at 1 so that the zero expected below can only come from the thread's own read.
    DWORD seenInThread = 1;
    std::thread other([&] {
        seenInThread = GetLastError();
        SetLastError(ERROR_DISK_FULL);
    });
    // Joining first makes seenInThread ready to read and puts the other thread's ERROR_DISK_FULL
    // before the last check here.
    other.join();
    EXPECT_EQ(seenInThread, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
}

}  // namespace
