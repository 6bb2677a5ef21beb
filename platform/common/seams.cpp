// Queued faults for the layer's test seams.
#include "common/seams.h"

#include <cstring>
#include <deque>
#include <string>

#include "testing.h"

namespace {

struct Fault {
    std::string function;
    DWORD error;
};

std::deque<Fault>& faults() {
    static std::deque<Fault> queue;
    return queue;
}

}  // namespace

namespace platform::seams {

bool fails(const char* function) {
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

}  // namespace platform::seams

namespace platform::testing {

void failNext(const char* function, DWORD error) { faults().push_back({function, error}); }
void clearFaults() { faults().clear(); }

}  // namespace platform::testing
