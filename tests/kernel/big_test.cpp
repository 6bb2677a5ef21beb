// The file service on a request of more than 2 GiB: in a program of its own, so that it can run
// alone (it fills that much memory).
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "helpers.h"
#include "win32.h"

namespace {

// One read(2) moves at most 0x7ffff000 bytes; one ReadFile must still fill a request one byte
// larger. The file is sparse but for its first and last four bytes.
TEST(ReadFile, FillsARequestLargerThanOneSystemRead) {
    constexpr size_t kSize = 0x7ffff001;
    constexpr off_t kTail = 0x7ffff001 - 4;
    ktest::TempDir dir;
    const std::string path = dir.file("big.bin");
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "tail", 4, kTail), 4);
        ::close(fd);
    }
    void* mapped = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* buffer = static_cast<char*>(mapped);

    HANDLE file = CreateFileW(ktest::wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, static_cast<DWORD>(kSize), &read, nullptr));
    EXPECT_EQ(read, DWORD{0x7ffff001});
    EXPECT_EQ(std::memcmp(buffer, "head", 4), 0);
    EXPECT_EQ(std::memcmp(buffer + kTail, "tail", 4), 0);
    CloseHandle(file);
    ::munmap(mapped, kSize);
}

}  // namespace
