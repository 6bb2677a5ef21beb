// The X11 selection reader against owners that answer well, never, or always too late: it gives up
// within its bound, and an answer is taken only for the request it answers. Run in an X server of
// its own (xvfb-run), with owners written in Python (selection_owner.py).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "files.h"
#include "view/x11_selection.h"

extern char** environ;

namespace {

using view::qt::SelectionResult;
using view::qt::X11Selection;
using Clock = std::chrono::steady_clock;

constexpr int kBoundMs = 200;
constexpr size_t kLimit = 64 * 1024;

// The state an owner writes: absent until it holds the selection, then the answers it has sent.
int ownerState(const std::string& file) {
    std::ifstream in(file);
    int answers = -1;
    if (in) in >> answers;
    return answers;
}

// Waits until the condition holds; false when it still does not after a long while.
template <typename Condition>
bool waitFor(Condition condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// One owner process, ended with the test.
class Owner {
public:
    Owner(const std::string& selection, const std::string& mode, const std::string& stateFile, const std::string& text)
        : state_(stateFile) {
        const std::string script = SELECTION_OWNER_SCRIPT;
        const char* argv[] = {"/usr/bin/python3", script.c_str(), selection.c_str(), mode.c_str(),
                              state_.c_str(),     text.c_str(),   nullptr};
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    }
    ~Owner() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    bool holds() const { return pid_ > 0 && waitFor([&] { return ownerState(state_) >= 0; }); }
    int answers() const { return ownerState(state_); }

private:
    std::string state_;
    pid_t pid_ = -1;
};

struct Read {
    SelectionResult result;
    std::string text;
    long long ms;
};

Read readSelection(X11Selection which) {
    Read r{SelectionResult::NoServer, {}, 0};
    const Clock::time_point start = Clock::now();
    r.result = view::qt::readX11Selection(which, r.text, kBoundMs, kLimit);
    r.ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return r;
}

struct Which {
    X11Selection selection;
    const char* name;
};
const Which kBoth[] = {{X11Selection::Primary, "PRIMARY"}, {X11Selection::Clipboard, "CLIPBOARD"}};

class X11SelectionReader : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server";
    }
    qtest::TempDir dir_;
};

TEST_F(X11SelectionReader, AnOwnerThatAnswersGivesItsText) {
    for (const Which& which : kBoth) {
        SCOPED_TRACE(which.name);
        Owner owner(which.name, "prompt", dir_.file(std::string("prompt-") + which.name), "g\xc3\xbcten Tag");
        ASSERT_TRUE(owner.holds());
        for (int i = 0; i < 2; ++i) {
            const Read r = readSelection(which.selection);
            EXPECT_EQ(r.result, SelectionResult::Text);
            EXPECT_EQ(r.text, "g\xc3\xbcten Tag");
        }
    }
}

// An owner that never answers: the reader gives up by its bound, not Qt's five seconds.
TEST_F(X11SelectionReader, AnOwnerThatNeverAnswersIsGivenUpOnWithinTheBound) {
    for (const Which& which : kBoth) {
        SCOPED_TRACE(which.name);
        Owner owner(which.name, "never", dir_.file(std::string("never-") + which.name), "");
        ASSERT_TRUE(owner.holds());
        const Read r = readSelection(which.selection);
        EXPECT_EQ(r.result, SelectionResult::GaveUp);
        EXPECT_TRUE(r.text.empty());
        EXPECT_GE(r.ms, kBoundMs - 10);
        EXPECT_LT(r.ms, 1000);
    }
}

// An owner whose every answer comes with the next request: each answer reaches the reader while it
// waits for a later one, and is never taken for it; nor is the late owner's, once another owner
// answers in its place.
TEST_F(X11SelectionReader, ALateAnswerIsNeverTakenForALaterRequest) {
    for (const Which& which : kBoth) {
        SCOPED_TRACE(which.name);
        Owner late(which.name, "previous", dir_.file(std::string("late-") + which.name), "late answer ");
        ASSERT_TRUE(late.holds());
        for (int request = 1; request <= 3; ++request) {
            SCOPED_TRACE(request);
            const Read r = readSelection(which.selection);
            EXPECT_EQ(r.result, SelectionResult::GaveUp) << r.text;
            EXPECT_TRUE(r.text.empty());
            // From the second on, the answer to the one before has been sent meanwhile.
            if (request >= 2) {
                EXPECT_TRUE(waitFor([&] { return late.answers() >= request - 1; }));
            }
        }
        // The late owner answers its last request as it loses the selection to one that answers.
        Owner prompt(which.name, "prompt", dir_.file(std::string("after-") + which.name), "the new owner");
        ASSERT_TRUE(prompt.holds());
        EXPECT_TRUE(waitFor([&] { return late.answers() >= 3; }));
        const Read r = readSelection(which.selection);
        EXPECT_EQ(r.result, SelectionResult::Text);
        EXPECT_EQ(r.text, "the new owner");
    }
}

TEST_F(X11SelectionReader, NoOwnerIsNoText) {
    for (const Which& which : kBoth) {
        SCOPED_TRACE(which.name);
        // An owner that ends leaves the selection with no owner.
        { Owner gone(which.name, "never", dir_.file(std::string("gone-") + which.name), ""); ASSERT_TRUE(gone.holds()); }
        const Read r = readSelection(which.selection);
        EXPECT_EQ(r.result, SelectionResult::NoText);
    }
}

}  // namespace
