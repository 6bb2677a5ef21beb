// Queued faults and call hooks for the layer's test seams.
#include "common/seams.h"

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
};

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

void clearFaults() {
    auto& s = state();
    std::lock_guard lock(s.lock);
    s.faults.clear();
    s.systemFaults.clear();
    s.hooks.clear();
    s.readDelay.store(0, std::memory_order_relaxed);
    s.readLimit.store(0, std::memory_order_relaxed);
}

}  // namespace platform::testing
