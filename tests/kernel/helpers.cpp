// Child processes for the service tests.
#include "helpers.h"

#include "child.h"

namespace ktest {

int inChild(const std::function<int()>& check) {
    const qtest::ChildResult result = qtest::runInChild([&](int) { return check(); }, 120);
    return result.signal != 0 ? 1000 + result.signal : result.exitCode;
}

int asNobody(const std::function<int()>& check) {
    // If the switch to nobody fails, check never runs and 250 reports that, so a check should not
    // return 250 itself.
    return inChild([&] { return qtest::becomeNobody() ? check() : 250; });
}

}  // namespace ktest
