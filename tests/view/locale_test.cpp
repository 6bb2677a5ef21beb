// The program's texts do not follow the user's locale: under a locale that writes a decimal comma,
// the entropy still reads 1.58 once the Qt view has started (Qt takes the user's locale for the
// whole C library).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "analysis/analysis.h"
#include "files.h"
#include "resources/resource.h"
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
    const DATA_ANALYSER* entropy = nullptr;
    for (const DATA_ANALYSER& row : g_dataAnalysers)
        if (row.field == IDC_ENTROPY) entropy = &row;
    ASSERT_NE(entropy, nullptr);
    ANALYSER_STATE state;
    WCHAR text[260] = {0};
    ASSERT_EQ(BeginAnalyser(entropy, &state), 0u);
    ASSERT_EQ(StepAnalyser(entropy, &state, abc, 3), 0u);
    ASSERT_EQ(FinishAnalyser(entropy, &state, text, 260), 0u);
    EXPECT_STREQ(text, L"1.58");

    view::install(nullptr);
}

}  // namespace
