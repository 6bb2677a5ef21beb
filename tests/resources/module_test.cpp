// The program's module as the layer is told of it: the names its messages, its environment
// variable and its X11 property are spelled with, what the desktop knows it by, and its resources.
#include <gtest/gtest.h>

#include <string>

#include "common/module.h"
#include "resources/resource.h"
#include "user32/resfile.h"
#include "view/program.h"

TEST(Module, TheProgramRegistersWhatTheLayerSaysOfIt) {
    const platform::ProgramModule& module = platform::program();
    EXPECT_STREQ(module.commandName, "quintarrow");  // "quintarrow: no display ...", scripts grep it
    EXPECT_STREQ(view::program::name(), L"Quintarrow");
    EXPECT_STREQ(view::program::appId(), "io.github.quintarrow.Quintarrow");
    EXPECT_STREQ(view::program::dataFolder(), "quintarrow");
    EXPECT_EQ(platform::programVariable("VIEW"), "QUINTARROW_VIEW");
    EXPECT_EQ(platform::programVariable("SELECTION"), "QUINTARROW_SELECTION");
    EXPECT_STREQ(view::program::sharpBitmap(IDB_BANNER), "view/banner@2x.png");
    EXPECT_EQ(view::program::sharpBitmap(IDI_APP_LARGE), nullptr);
    // The section the layer reads is the compiled script, read whole.
    EXPECT_FALSE(res::compiledResources().empty());
    EXPECT_EQ(res::compiledResources().data(), module.resources.data());
    EXPECT_FALSE(res::programResources().entries().empty()) << res::programResources().error();
}
