// Queued faults for the layer's test seams.
#include "common/seams.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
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

// Workers ask from their own threads while a test queues on the main one.
struct Faults {
    std::mutex mutex;
    std::deque<Fault> queue;
};

Faults& faults() {
    static auto* instance = new Faults;  // never destroyed: a late worker may still ask
    return *instance;
}

bool takeFault(const std::string& name) {
    auto& f = faults();
    std::lock_guard lock(f.mutex);
    for (auto it = f.queue.begin(); it != f.queue.end(); ++it) {
        if (it->function == name) {
            SetLastError(it->error);
            f.queue.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace

namespace platform::seams {

bool fails(const char* function) { return takeFault(function); }

bool fails(const char* function, const char* key) {
    return takeFault(std::string(function) + ":" + key) || takeFault(function);
}

void delayRead() {
    const long delay = [] {
        const char* text = std::getenv("QUINTARROW_TEST_READ_DELAY_MS");
        return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
    }();
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

}  // namespace platform::seams

namespace platform::testing {

void failNext(const char* function, DWORD error) {
    auto& f = faults();
    std::lock_guard lock(f.mutex);
    f.queue.push_back({function, error});
}

void clearFaults() {
    auto& f = faults();
    std::lock_guard lock(f.mutex);
    f.queue.clear();
}

}  // namespace platform::testing
