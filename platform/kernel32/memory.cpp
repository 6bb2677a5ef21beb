// Reading the memory limits from /proc, /sys/fs/cgroup and getrlimit.
#include "kernel32/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace kernel32 {

namespace {

void lower(std::optional<uint64_t>& headroom, uint64_t limit) {
    headroom = headroom ? std::min(*headroom, limit) : limit;
}

// MemAvailable (what can be had without swapping, page cache included) plus free swap.
std::optional<uint64_t> systemFree() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kib = 0;
    std::string unit;
    std::optional<uint64_t> available;
    uint64_t swapFree = 0;
    while (meminfo >> key >> kib) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") available = kib * 1024;
        if (key == "SwapFree:") swapFree = kib * 1024;
    }
    if (!available) return std::nullopt;
    return *available + swapFree;
}

std::optional<uint64_t> readNumber(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text) || text == "max") return std::nullopt;
    try {
        return std::stoull(text);
    } catch (...) {
        return std::nullopt;
    }
}

// A cgroup v2 memory.max is the limit of our group and of every group above it.
std::optional<uint64_t> cgroupFree() {
    std::ifstream cgroups("/proc/self/cgroup");
    std::string line;
    std::string group;
    while (std::getline(cgroups, line)) {
        if (line.rfind("0::", 0) == 0) group = line.substr(3);
    }
    if (group.empty()) return std::nullopt;
    std::optional<uint64_t> headroom;
    for (;;) {
        const std::string folder = "/sys/fs/cgroup" + (group == "/" ? std::string() : group);
        const auto max = readNumber(folder + "/memory.max");
        const auto current = readNumber(folder + "/memory.current");
        if (max) lower(headroom, current && *current < *max ? *max - *current : 0);
        if (group == "/" || group.empty()) break;
        const size_t slash = group.rfind('/');
        group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
    }
    return headroom;
}

// The sizes that RLIMIT_AS and RLIMIT_DATA count now, from /proc/self/statm (in pages).
struct Usage {
    uint64_t addressSpace = 0;
    uint64_t data = 0;
};

Usage currentUsage() {
    Usage usage;
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
    if (statm >> size >> resident >> shared >> text >> lib >> data) {
        const auto page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
        usage.addressSpace = size * page;
        usage.data = data * page;
    }
    return usage;
}

std::optional<uint64_t> rlimitFree() {
    std::optional<uint64_t> headroom;
    const Usage usage = currentUsage();
    const struct {
        int resource;
        uint64_t used;
    } limits[] = {{RLIMIT_AS, usage.addressSpace}, {RLIMIT_DATA, usage.data}};
    for (const auto& limit : limits) {
        struct rlimit value {};
        if (::getrlimit(limit.resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) continue;
        lower(headroom, value.rlim_cur > limit.used ? value.rlim_cur - limit.used : 0);
    }
    return headroom;
}

}  // namespace

std::optional<uint64_t> memoryHeadroom() {
    std::optional<uint64_t> headroom;
    for (const auto& limit : {systemFree(), cgroupFree(), rlimitFree()}) {
        if (limit) lower(headroom, *limit);
    }
    return headroom;
}

}  // namespace kernel32
