// Reading the memory limits from /proc, the memory cgroup (v1 or v2, wherever it is mounted) and
// getrlimit.
#include "kernel32/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace kernel32 {

namespace {

std::mutex g_rootLock;
std::string g_root;  // empty: the real system

std::string root() {
    std::lock_guard<std::mutex> lock(g_rootLock);
    return g_root;
}

void lower(std::optional<uint64_t>& headroom, uint64_t limit) {
    headroom = headroom ? std::min(*headroom, limit) : limit;
}

// MemAvailable (what can be had without swapping, page cache included) plus free swap.
std::optional<uint64_t> systemFree(const std::string& base) {
    std::ifstream meminfo(base + "/proc/meminfo");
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

// A number file of the cgroup tree; none for "max" (v2's no limit) or a file that is not there.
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

// One key of a group's memory.stat.
uint64_t statValue(const std::string& folder, const std::string& wanted) {
    std::ifstream in(folder + "/memory.stat");
    std::string key;
    uint64_t value = 0;
    while (in >> key >> value) {
        if (key == wanted) return value;
    }
    return 0;
}

// Where a memory controller's tree is mounted, and the mount's own root within the hierarchy.
struct Mount {
    std::string point;
    std::string root;
};

// From /proc/self/mountinfo: the cgroup2 mount (v2) or the cgroup mount carrying "memory" (v1).
std::optional<Mount> findMount(const std::string& base, bool v2) {
    std::ifstream in(base + "/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, mountRoot, point, field;
        if (!(fields >> id >> parent >> device >> mountRoot >> point)) continue;
        while (fields >> field && field != "-") {
        }
        std::string type, source, options;
        if (!(fields >> type >> source >> options)) continue;
        const bool match = v2 ? type == "cgroup2" : type == "cgroup" && ("," + options + ",").find(",memory,") != std::string::npos;
        if (match) return Mount{base + point, mountRoot};
    }
    return std::nullopt;
}

// Our group in a hierarchy from /proc/self/cgroup: "0::/path" for v2, "N:...memory...:/path" for v1.
std::optional<std::string> ourGroup(const std::string& base, bool v2) {
    std::ifstream in(base + "/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool match = v2 ? line.compare(0, first, "0") == 0 && controllers.empty()
                              : ("," + controllers + ",").find(",memory,") != std::string::npos;
        if (match) return line.substr(second + 1);
    }
    return std::nullopt;
}

// The folders of our group and of each group above it, up to the mount's root, ours first.
std::vector<std::string> groupFolders(const Mount& mount, std::string group) {
    // Inside a cgroup namespace the mount's root may stand above the path we are given.
    if (mount.root != "/" && group.rfind(mount.root, 0) == 0) group = group.substr(mount.root.size());
    std::vector<std::string> folders;
    for (;;) {
        folders.push_back(mount.point + (group == "/" ? std::string() : group));
        if (group == "/" || group.empty()) break;
        const size_t slash = group.rfind('/');
        group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
    }
    return folders;
}

// What a limit leaves: the limit less what the group uses, where page cache that the kernel
// can drop before it kills anything (the inactive file pages) does not count as used.
uint64_t leftUnder(uint64_t limit, uint64_t used, uint64_t reclaimable) {
    used = used > reclaimable ? used - reclaimable : 0;
    return used < limit ? limit - used : 0;
}

// Every group on the way up limits us: the smallest room that any of them leaves.
std::optional<uint64_t> cgroupFree(const std::string& base) {
    std::optional<uint64_t> headroom;
    // v2: memory.max and memory.swap.max against memory.current and memory.swap.current.
    const auto v2Group = ourGroup(base, true);
    const auto v2Mount = findMount(base, true);
    if (v2Group && v2Mount) {
        for (const std::string& folder : groupFolders(*v2Mount, *v2Group)) {
            const auto max = readNumber(folder + "/memory.max");
            if (!max) continue;
            const uint64_t current = readNumber(folder + "/memory.current").value_or(0);
            const uint64_t memory = leftUnder(*max, current, statValue(folder, "inactive_file"));
            const auto swapMax = readNumber(folder + "/memory.swap.max");
            const uint64_t swap = swapMax ? leftUnder(*swapMax, readNumber(folder + "/memory.swap.current").value_or(0), 0)
                                          : UINT64_MAX;
            lower(headroom, memory > UINT64_MAX - swap ? UINT64_MAX : memory + swap);
        }
    }
    // v1: memory.limit_in_bytes against memory.usage_in_bytes, and the memory-and-swap pair
    // memory.memsw.* where swap accounting is on. "No limit" is a huge number, which min passes by.
    const auto v1Group = ourGroup(base, false);
    const auto v1Mount = findMount(base, false);
    if (v1Group && v1Mount) {
        for (const std::string& folder : groupFolders(*v1Mount, *v1Group)) {
            const uint64_t inactive = statValue(folder, "total_inactive_file");
            if (const auto limit = readNumber(folder + "/memory.limit_in_bytes")) {
                lower(headroom, leftUnder(*limit, readNumber(folder + "/memory.usage_in_bytes").value_or(0), inactive));
            }
            if (const auto limit = readNumber(folder + "/memory.memsw.limit_in_bytes")) {
                lower(headroom,
                      leftUnder(*limit, readNumber(folder + "/memory.memsw.usage_in_bytes").value_or(0), inactive));
            }
        }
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
    const std::string base = root();
    std::optional<uint64_t> headroom;
    for (const auto& limit : {systemFree(base), cgroupFree(base), rlimitFree()}) {
        if (limit) lower(headroom, *limit);
    }
    return headroom;
}

void setMemoryInfoRoot(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_rootLock);
    g_root = path;
}

}  // namespace kernel32
