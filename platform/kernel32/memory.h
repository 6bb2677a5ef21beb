// How much memory this process can still be given without the system having to take it back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kernel32 {

// The smallest of the limits that apply now: free memory and swap, the memory cgroup's limits
// (v2's memory.max, v1's memory.limit_in_bytes and memory.memsw.limit_in_bytes, in our group and
// every group above it), and the address-space and data-size limits of the process. None when no
// limit could be read.
std::optional<uint64_t> memoryHeadroom();

// Reads /proc and the cgroup trees under path instead of "/" (empty for the real system).
void setMemoryInfoRoot(const std::string& path);

}  // namespace kernel32
