// The layer's command line: what the start-up builds from the system's arguments comes back
// whole through CommandLineToArgvW, and full path names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "files.h"
#include "kernel32/cmdline.h"
#include "win32.h"

namespace {

// Splits a line and copies the arguments out, so callers hold no pointer into the array. A null
// result comes back as an empty vector, which no case here expects, so a refused line fails the
// comparison.
std::vector<std::wstring> argvOf(LPCWSTR line) {
    int argc = -1;
    LPWSTR* argv = CommandLineToArgvW(line, &argc);
    std::vector<std::wstring> out;
    if (argv == nullptr) return out;
    for (int i = 0; i < argc; ++i) out.emplace_back(argv[i]);
    // The array has one entry more than the count, a null that ends it as in C's argv.
    EXPECT_EQ(argv[argc], nullptr);
    // The array and its strings are one block, so a single LocalFree releases both; the strings
    // must be copied before this.
    LocalFree(argv);
    return out;
}

TEST(CommandLine, EveryArgumentComesBackWhole) {
    const std::vector<std::string> cases = {
        "plain",          "with space",      "",           "\"quoted\"",     "a\"b",        "trailing\\",
        "two\\\\",        "back\\\"quote",   "\\\\\"",     "tab\there",      "new\nline",   "\xff\xfe-not-utf8",
        "caf\xc3\xa9",    "-",               "--",         "\"",             "\\",          "a\\b\\c",
    };
    for (const std::string& arg : cases) {
        // The fixed argument after the tested one shows damage that spreads: a quote left open
        // would swallow "last", and a dropped empty argument would leave two entries instead of
        // three.
        const char* argv[] = {"/usr/bin/quintarrow", arg.c_str(), "last"};
        kernel32::setCommandLine(kernel32::buildCommandLine(3, argv));
        const auto back = argvOf(GetCommandLineW());
        // Stops the test here on a wrong count, because the lines below index up to back[2].
        ASSERT_EQ(back.size(), 3u) << arg;
        EXPECT_EQ(back[0], L"/usr/bin/quintarrow");
        // Compared as bytes, so a name that is not UTF-8 must survive the trip to wide characters
        // and back.
        EXPECT_EQ(qtest::narrow(back[1]), arg) << "as built: " << qtest::narrow(GetCommandLineW());
        EXPECT_EQ(back[2], L"last") << arg;
    }
}

TEST(CommandLine, SplitsByWindowsRules) {
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> args;
    };
    // Quotes group characters without ending an argument: in the third case the blank inside them
    // is kept and the c after them joins on, giving "a bc". Blanks at the end add nothing, while
    // an empty pair of quotes is an argument of its own.
    const Case cases[] = {
        {L"prog a b", {L"prog", L"a", L"b"}},
        {L"\"C:\\Program Files\\q.exe\" x", {L"C:\\Program Files\\q.exe", L"x"}},
        {L"p \"a b\"c d", {L"p", L"a bc", L"d"}},
        {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},        // 3 backslashes and a quote: one backslash, a quote
        {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},       // 2 backslashes and a quote: one backslash, quotes open
        {L"p a\\\\b", {L"p", L"a\\\\b"}},             // backslashes not before a quote stay as they are
        {L"p \"a\"\"b\"", {L"p", L"a\"b"}},           // a doubled quote inside quotes is one quote
        {L"p   \t  ", {L"p"}},
        {L"p \"\"", {L"p", L""}},
        {L"\"spaced prog\"", {L"spaced prog"}},
    };
    for (const Case& c : cases) EXPECT_EQ(argvOf(c.line), c.args) << qtest::narrow(c.line);
}

TEST(CommandLine, EmptyLineIsTheProgramAloneAndTheArgumentsSkipItsName) {
    // The blank in the program's name matters: cutting at the first blank would leave
    // "tools/quintarrow" among the arguments.
    const char* argv[] = {"/opt/my tools/quintarrow", "--version"};
    kernel32::setCommandLine(kernel32::buildCommandLine(2, argv));
    EXPECT_EQ(argvOf(L""), std::vector<std::wstring>{L"/opt/my tools/quintarrow"});
    EXPECT_STREQ(kernel32::argumentsOfCommandLine(), L"--version");

    EXPECT_EQ(CommandLineToArgvW(L"p", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(FullPathName, MakesNamesAbsoluteAgainstTheCurrentFolder) {
    qtest::TempDir dir;
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const std::wstring base = qtest::wide(dir.path());
    struct Case {
        const wchar_t* name;
        std::wstring full;
        const wchar_t* filePart;
    };
    const Case cases[] = {
        {L"a.bin", base + L"/a.bin", L"a.bin"},
        {L"./sub//b.bin", base + L"/sub/b.bin", L"b.bin"},
        {L"../x", base + L"/../x", L"x"},  // ".." stays: through a link it is not the lexical parent
        {L"/abs/./c", L"/abs/c", L"c"},
        {L"sub/", base + L"/sub/", nullptr},
    };
    for (const Case& c : cases) {
        WCHAR buffer[MAX_PATH] = {};
        LPWSTR part = nullptr;
        const DWORD n = GetFullPathNameW(c.name, MAX_PATH, buffer, &part);
        EXPECT_EQ(std::wstring(buffer), c.full) << qtest::narrow(c.name);
        // On success the count leaves out the terminator, unlike the size returned for a short
        // buffer below.
        EXPECT_EQ(n, c.full.size());
        if (c.filePart == nullptr) EXPECT_EQ(part, nullptr);
        else EXPECT_STREQ(part, c.filePart);
    }
    // Too small a buffer: the size needed, terminator included, and the buffer untouched.
    WCHAR small[4] = {L'x', 0, 0, 0};
    // The 7 is "/a.bin", six characters, plus the terminator.
    EXPECT_EQ(GetFullPathNameW(L"a.bin", 4, small, nullptr), base.size() + 7);
    EXPECT_EQ(small[0], L'x');
    EXPECT_EQ(GetFullPathNameW(L"", MAX_PATH, small, nullptr), 0u);
    // The current folder belongs to the whole process, so later tests would otherwise start in
    // this one's folder.
    ASSERT_EQ(chdir(saved), 0);
}

}  // namespace
