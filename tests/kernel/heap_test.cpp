// The process heap: zero-filled blocks, empty blocks, and refusing what cannot be had instead of
// promising it and letting the system kill the process later.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "helpers.h"
#include "kernel32/memory.h"
#include "testing.h"
#include "win32.h"

namespace {

uint64_t meminfo(const std::string& wanted) {
    std::ifstream in("/proc/meminfo");
    std::string key, unit;
    uint64_t kib = 0;
    while (in >> key >> kib) {
        std::getline(in, unit);
        if (key == wanted + ":") return kib * 1024;
    }
    return 0;
}

TEST(HeapAlloc, ZeroFillsAndGivesDistinctEmptyBlocks) {
    HANDLE heap = GetProcessHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(GetProcessHeap(), heap);

    const size_t size = 64 * 1024;
    auto* dirty = static_cast<unsigned char*>(HeapAlloc(heap, 0, size));
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xAB, size);
    EXPECT_TRUE(HeapFree(heap, 0, dirty));
    auto* clean = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, size));
    ASSERT_NE(clean, nullptr);
    size_t nonZero = 0;
    for (size_t i = 0; i < size; ++i) nonZero += clean[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    HeapFree(heap, 0, clean);

    void* empty1 = HeapAlloc(heap, HEAP_ZERO_MEMORY, 0);
    void* empty2 = HeapAlloc(heap, HEAP_ZERO_MEMORY, 0);
    ASSERT_NE(empty1, nullptr);
    ASSERT_NE(empty2, nullptr);
    EXPECT_NE(empty1, empty2);
    EXPECT_TRUE(HeapFree(heap, 0, empty1));
    EXPECT_TRUE(HeapFree(heap, 0, empty2));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

TEST(HeapAlloc, RefusesMoreThanMemoryAndSwapHold) {
    HANDLE heap = GetProcessHeap();
    // More than all of memory and swap together: never there, however idle the machine.
    const uint64_t everything = meminfo("MemTotal") + meminfo("SwapTotal");
    ASSERT_GT(everything, 0u);
    for (uint64_t size : {everything, everything * 4, uint64_t{1} << 46, uint64_t{SIZE_MAX}}) {
        SetLastError(0);
        EXPECT_EQ(HeapAlloc(heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(size)), nullptr) << size;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << size;
    }
}

TEST(HeapAlloc, RefusesWhatTheAddressSpaceLimitLeavesNoRoomFor) {
    const int code = ktest::inChild([] {
        std::ifstream statm("/proc/self/statm");
        uint64_t pages = 0;
        statm >> pages;
        const uint64_t used = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
        const rlimit limit{used + (uint64_t{64} << 20), RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 10;
        if (HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, SIZE_T{512} << 20) != nullptr) return 11;
        return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
}

// The memory cgroup, v1 or v2, read from a fake tree: a block is refused when our group or a
// group above it has less room left than the block needs, page cache that can be dropped aside.
TEST(HeapAlloc, RefusesWhatTheMemoryCgroupHasNoRoomFor) {
    constexpr uint64_t MiB = 1 << 20;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // path under the root, content
        uint64_t fits;     // a block this large is given
        uint64_t refused;  // one this large is refused
    };
    const std::string v1Mounts =
        "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
        "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
    const std::string v1Group = "4:memory:/app/job\n0::/\n";
    const std::string v2Mounts = "30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
    const std::string v2Group = "0::/user/app\n";
    const std::string huge = "9223372036854771712\n";
    const auto n = [](uint64_t bytes) { return std::to_string(bytes) + "\n"; };
    const Case cases[] = {
        {"v1 limit less usage",
         {{"proc/self/mountinfo", v1Mounts}, {"proc/self/cgroup", v1Group},
          {"sys/fs/cgroup/memory/app/job/memory.limit_in_bytes", n(512 * MiB)},
          {"sys/fs/cgroup/memory/app/job/memory.usage_in_bytes", n(200 * MiB)}},
         256 * MiB, 400 * MiB},
        {"v1 page cache that can be dropped is room",
         {{"proc/self/mountinfo", v1Mounts}, {"proc/self/cgroup", v1Group},
          {"sys/fs/cgroup/memory/app/job/memory.limit_in_bytes", n(512 * MiB)},
          {"sys/fs/cgroup/memory/app/job/memory.usage_in_bytes", n(500 * MiB)},
          {"sys/fs/cgroup/memory/app/job/memory.stat", "cache 1\ntotal_inactive_file " + n(400 * MiB)}},
         300 * MiB, 450 * MiB},
        {"v1 memory and swap together",
         {{"proc/self/mountinfo", v1Mounts}, {"proc/self/cgroup", v1Group},
          {"sys/fs/cgroup/memory/app/job/memory.limit_in_bytes", huge},
          {"sys/fs/cgroup/memory/app/job/memory.memsw.limit_in_bytes", n(300 * MiB)},
          {"sys/fs/cgroup/memory/app/job/memory.memsw.usage_in_bytes", n(100 * MiB)}},
         128 * MiB, 256 * MiB},
        {"v1 a parent group's limit",
         {{"proc/self/mountinfo", v1Mounts}, {"proc/self/cgroup", v1Group},
          {"sys/fs/cgroup/memory/app/job/memory.limit_in_bytes", huge},
          {"sys/fs/cgroup/memory/app/memory.limit_in_bytes", n(128 * MiB)},
          {"sys/fs/cgroup/memory/app/memory.usage_in_bytes", n(64 * MiB)}},
         32 * MiB, 100 * MiB},
        {"v2 max less current",
         {{"proc/self/mountinfo", v2Mounts}, {"proc/self/cgroup", v2Group},
          {"sys/fs/cgroup/user/app/memory.max", n(256 * MiB)},
          {"sys/fs/cgroup/user/app/memory.current", n(128 * MiB)},
          {"sys/fs/cgroup/user/app/memory.swap.max", "0\n"}},
         64 * MiB, 200 * MiB},
        {"v2 a parent's max, ours unlimited",
         {{"proc/self/mountinfo", v2Mounts}, {"proc/self/cgroup", v2Group},
          {"sys/fs/cgroup/user/app/memory.max", "max\n"},
          {"sys/fs/cgroup/user/memory.max", n(100 * MiB)},
          {"sys/fs/cgroup/user/memory.current", n(10 * MiB)},
          {"sys/fs/cgroup/user/memory.swap.max", "0\n"}},
         64 * MiB, 96 * MiB},
        {"no limit anywhere",
         {{"proc/self/mountinfo", v1Mounts}, {"proc/self/cgroup", v1Group},
          {"sys/fs/cgroup/memory/app/job/memory.limit_in_bytes", huge}},
         512 * MiB, 0},
    };
    for (const Case& c : cases) {
        ktest::TempDir root;
        // Plenty of free memory, so that only the cgroup decides.
        std::vector<std::pair<std::string, std::string>> files = c.files;
        files.push_back({"proc/meminfo", "MemTotal: 67108864 kB\nMemAvailable: 67108864 kB\nSwapFree: 0 kB\n"});
        for (const auto& [path, content] : files) {
            std::filesystem::create_directories(std::filesystem::path(root.file(path)).parent_path());
            qtest::TempDir::writeTo(root.file(path), content);
        }
        kernel32::setMemoryInfoRoot(root.path());
        void* block = HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(c.fits));
        EXPECT_NE(block, nullptr) << c.name;
        HeapFree(GetProcessHeap(), 0, block);
        if (c.refused != 0) {
            SetLastError(0);
            EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(c.refused)), nullptr) << c.name;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << c.name;
        }
        kernel32::setMemoryInfoRoot("");
    }
}

TEST(HeapAlloc, OtherHeapsAndInjectedFaults) {
    int notAHeap = 0;
    EXPECT_EQ(HeapAlloc(&notAHeap, 0, 16), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    platform::testing::failNext("HeapAlloc", ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(0);
    EXPECT_EQ(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 10), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 10);
    EXPECT_NE(block, nullptr);
    HeapFree(GetProcessHeap(), 0, block);
}

TEST(LastError, BelongsToEachThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenInThread = 1;
    std::thread other([&] {
        seenInThread = GetLastError();
        SetLastError(ERROR_DISK_FULL);
    });
    other.join();
    EXPECT_EQ(seenInThread, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(::getpid()));
}

}  // namespace
