// FILETIME: 100-nanosecond intervals since 1601-01-01 UTC, from and for the system's own times.
#pragma once

#include <cstdint>

#include "win32.h"

namespace kernel32 {

// 1970-01-01 00:00 UTC as a FILETIME count.
inline constexpr uint64_t kUnixEpochFileTime = 116444736000000000ULL;

// A time of the system (seconds and nanoseconds since 1970, UTC) as a FILETIME. Times before
// 1601 become 0 and times beyond the FILETIME range its largest value.
FILETIME fileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);

}  // namespace kernel32
