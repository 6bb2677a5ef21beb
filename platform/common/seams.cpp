// Queued faults and call hooks for the layer's test seams.
#include "common/seams.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>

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

// Worker threads reach the seams too (a type lookup off the window thread), so every queue is
// guarded; a hook runs outside the lock, since it may block or end the process.
std::mutex g_lock;

std::deque<Fault>& faults() {
    static std::deque<Fault> queue;
    return queue;
}

std::deque<SystemFault>& systemFaults() {
    static std::deque<SystemFault> queue;
    return queue;
}

std::deque<Hook>& hooks() {
    static std::deque<Hook> queue;
    return queue;
}

}  // namespace

namespace platform::seams {

bool fails(const char* function) {
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto& pending = hooks();
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->function == function) {
                action = std::move(it->action);
                pending.erase(it);
                break;
            }
        }
    }
    if (action) action();
    std::lock_guard<std::mutex> lock(g_lock);
    auto& queue = faults();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->function == function) {
            SetLastError(it->error);
            queue.erase(it);
            return true;
        }
    }
    return false;
}

int systemFault(const char* call) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto& queue = systemFaults();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->call == call) {
            const int error = it->error;
            queue.erase(it);
            return error;
        }
    }
    return 0;
}

}  // namespace platform::seams

namespace platform::testing {

void failNext(const char* function, DWORD error) {
    std::lock_guard<std::mutex> lock(g_lock);
    faults().push_back({function, error});
}

void failNextSystemCall(const char* call, int error) {
    std::lock_guard<std::mutex> lock(g_lock);
    systemFaults().push_back({call, error});
}

void onNextCall(const char* function, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(g_lock);
    hooks().push_back({function, std::move(action)});
}

void clearFaults() {
    std::lock_guard<std::mutex> lock(g_lock);
    faults().clear();
    systemFaults().clear();
    hooks().clear();
}

}  // namespace platform::testing
