// Queued faults and call hooks for the layer's test seams.
#include "common/seams.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "testing.h"

namespace {

struct Fault {
    std::string function;
    DWORD error;
};

struct SystemFault {
    std::string call;
    int error;
};

struct Hook {
    std::string function;
    std::function<void()> action;
};

// Worker threads reach the seams too (the pass's analysers, a type lookup off the window thread)
// while a test queues on the main one, so every queue is guarded.
struct Seams {
    std::mutex lock;
    std::deque<Fault> faults;
    std::deque<SystemFault> systemFaults;
    std::deque<Hook> hooks;
    std::atomic<DWORD> readDelay{0};  // milliseconds before every ReadFile
    std::atomic<DWORD> readLimit{0};  // the most that one ReadFile delivers; 0: no limit
    // The slow medium: its rate (0: none), when it began and what it has delivered since.
    std::atomic<DWORD> throttleRate{0};
    std::chrono::steady_clock::time_point throttleStart;  // under lock
    std::atomic<ULONGLONG> throttled{0};
};

// How much a slow medium hands over at a time.
constexpr size_t kThrottleChunk = 4096;

Seams& state() {
    static auto* instance = new Seams;  // never destroyed: a late worker may still ask
    return *instance;
}

// A hook runs outside the lock, since it may block or end the process.
void runHook(const char* function) {
    std::function<void()> action;
    {
        auto& s = state();
        std::lock_guard lock(s.lock);
        for (auto it = s.hooks.begin(); it != s.hooks.end(); ++it) {
            if (it->function == function) {
                action = std::move(it->action);
                s.hooks.erase(it);
                break;
            }
        }
    }
    if (action) action();
}

bool takeFault(const std::string& name) {
    auto& s = state();
    std::lock_guard lock(s.lock);
    for (auto it = s.faults.begin(); it != s.faults.end(); ++it) {
        if (it->function == name) {
            SetLastError(it->error);
            s.faults.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

namespace platform::seams {

bool fails(const char* function) {
    runHook(function);
    return takeFault(function);
}

bool fails(const char* function, const char* key) {
    const std::string keyed = std::string(function) + ":" + key;
    runHook(keyed.c_str());
    runHook(function);
    return takeFault(keyed) || takeFault(function);
}

int systemFault(const char* call) {
    auto& s = state();
    std::lock_guard lock(s.lock);
    for (auto it = s.systemFaults.begin(); it != s.systemFaults.end(); ++it) {
        if (it->call == call) {
            const int error = it->error;
            s.systemFaults.erase(it);
            return error;
        }
    }
    return 0;
}

void delayRead() {
    const DWORD delay = state().readDelay.load(std::memory_order_relaxed);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

DWORD readLimit(DWORD asked) {
    const DWORD limit = state().readLimit.load(std::memory_order_relaxed);
    return limit != 0 && limit < asked ? limit : asked;
}

size_t throttleRead(size_t chunk) {
    auto& s = state();
    const DWORD rate = s.throttleRate.load();
    if (rate == 0) return chunk;
    const size_t now = std::min(chunk, kThrottleChunk);
    std::chrono::steady_clock::time_point due;
    {
        std::lock_guard lock(s.lock);
        // The bytes are due when the medium, at its rate since it began, has had time for them.
        const ULONGLONG after = s.throttled.load() + now;
        due = s.throttleStart + std::chrono::microseconds(after * 1000000 / rate);
    }
    std::this_thread::sleep_until(due);
    return now;
}

void readDelivered(size_t bytes) {
    if (state().throttleRate.load() != 0) state().throttled.fetch_add(bytes);
}

}  // namespace platform::seams

namespace platform::testing {

void failNext(const char* function, DWORD error) {
    auto& s = state();
    std::lock_guard lock(s.lock);
    s.faults.push_back({function, error});
}

void failNextSystemCall(const char* call, int error) {
    auto& s = state();
    std::lock_guard lock(s.lock);
    s.systemFaults.push_back({call, error});
}

void onNextCall(const char* function, std::function<void()> action) {
    auto& s = state();
    std::lock_guard lock(s.lock);
    s.hooks.push_back({function, std::move(action)});
}

void delayReads(DWORD milliseconds) { state().readDelay.store(milliseconds, std::memory_order_relaxed); }

void shortenReads(DWORD atMost) { state().readLimit.store(atMost, std::memory_order_relaxed); }

void throttleReads(DWORD bytesPerSecond) {
    auto& s = state();
    std::lock_guard lock(s.lock);
    s.throttleStart = std::chrono::steady_clock::now();
    s.throttled.store(0);
    s.throttleRate.store(bytesPerSecond);
}

ULONGLONG throttledBytes() { return state().throttled.load(); }

void clearFaults() {
    auto& s = state();
    std::lock_guard lock(s.lock);
    s.faults.clear();
    s.systemFaults.clear();
    s.hooks.clear();
    s.readDelay.store(0, std::memory_order_relaxed);
    s.readLimit.store(0, std::memory_order_relaxed);
    s.throttleRate.store(0);
}

}  // namespace platform::testing
