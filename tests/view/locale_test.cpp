// The program's texts do not follow the user's locale: under a locale that writes a decimal comma,
// the entropy still reads 1.58 once the Qt view has started (Qt takes the user's locale for the
// whole C library).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "analysis/analysis.h"
#include "files.h"
#include "user32/view.h"

namespace {

// A German locale built for this run, since the machine may have none installed.
bool useCommaLocale(const qtest::TempDir& dir) {
    const std::string command = "localedef -i de_DE -f UTF-8 '" + dir.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) > 1) return false;  // 1 is localedef's "built with warnings"
    setenv("LOCPATH", dir.path().c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    return true;
}

TEST(Locale, TextsKeepTheirDecimalPointUnderTheUsersLocale) {
    qtest::TempDir dir;
    if (!useCommaLocale(dir)) GTEST_SKIP() << "no de_DE locale source to build from";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "locale_test";
    char* argv[] = {name, nullptr};
    view::install(view::makeQtBackend(argc, argv));

    const BYTE abc[] = {'a', 'b', 'c'};
    WCHAR text[260] = {0};
    ASSERT_TRUE(FormatEntropyText(abc, 3, text, 260));
    EXPECT_STREQ(text, L"1.58");

    view::install(nullptr);
}

}  // namespace
