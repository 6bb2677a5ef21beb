// The test programs' main: every test runs on the null view, without a display.
#include <gtest/gtest.h>

#include "support.h"
#include "user32/view.h"

namespace {

class FreshModel : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { qtest::resetProgram(); }
    void OnTestEnd(const ::testing::TestInfo&) override { qtest::resetProgram(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    view::install(view::makeNullBackend());
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshModel);
    return RUN_ALL_TESTS();
}
