// How much memory this process can still be given without the system having to take it back.
#pragma once

#include <cstdint>
#include <optional>

namespace kernel32 {

// The smallest of the limits that apply now: free memory and swap, the memory cgroup's limit,
// and the address-space and data-size limits of the process. None when no limit could be read.
std::optional<uint64_t> memoryHeadroom();

}  // namespace kernel32
