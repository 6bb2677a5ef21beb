// The layer linked alone, with no program's code or resources: it knows of a program only what the
// program registers with it, and has stand-ins named after the executable when none has.
#include <errno.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/module.h"
#include "user32/model.h"
#include "user32/resfile.h"
#include "view/program.h"
#include "win32.h"

#ifndef MODULE_RES
#error "MODULE_RES names the compiled module.rc"
#endif

namespace {

// Read once, on the first call, and shared by reference afterwards. A file that cannot be opened
// gives an empty vector and no error, so the caller has to check for that.
const std::vector<unsigned char>& moduleBytes() {
    static const std::vector<unsigned char> bytes = [] {
        std::ifstream in(MODULE_RES, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// Gives the registered program's string, or an empty one when there is none.
std::wstring loadString(UINT id) {
    wchar_t text[64];
    const int n = LoadStringW(user32::moduleInstance(), id, text, 64);
    // The count leaves out the terminator and is 0 when nothing was loaded, so the uninitialised
    // buffer is then never read. A text of more than 63 characters would come back cut.
    return std::wstring(text, static_cast<size_t>(n));
}

// Ends the process that a death test forked: 0 when every check held, else 1 with what failed.
[[noreturn]] void endWith(const std::string& failures) {
    std::fputs(failures.c_str(), stderr);
    // _Exit runs no exit handlers or static destructors and need not flush streams, so the text is
    // pushed out first.
    std::fflush(stderr);
    std::_Exit(failures.empty() ? 0 : 1);
}

// Adds to the list instead of stopping, so one run of the child reports every check that failed.
void check(std::string& failures, bool held, const char* what) {
    if (!held) failures += std::string("failed: ") + what + "\n";
}

// Knows 7 alone, so that both a hit (7) and a miss (8) can be asked for.
const char* sharp(unsigned short id) { return id == 7 ? "view/seven@2x.png" : nullptr; }

}  // namespace

TEST(LayerAlone, KnowsTheProgramByWhatItRegistered) {
    ASSERT_FALSE(moduleBytes().empty()) << MODULE_RES;
    // Registration changes state of the whole process, so it happens in a child and the other
    // tests never see it. The pattern "^$" also demands a silent stderr: a message from the layer
    // fails the test even when each check holds.
    EXPECT_EXIT(
        {
            platform::ProgramModule module;
            module.commandName = "sample-app";
            module.name = L"Sample App";
            module.appId = "org.example.SampleApp";
            module.dataFolder = "sample-app";
            module.sourceDataFolder = "/src/sample/data";
            module.resources = moduleBytes();
            module.sharpBitmap = sharp;
            platform::registerProgram(module);
            std::string failures;
            check(failures, loadString(1) == L"From the registered module", "its string is read from its resources");
            check(failures, loadString(2).empty(), "a string it has not is none");
            check(failures, std::wstring(view::program::name()) == L"Sample App", "the view's name");
            check(failures, std::string(view::program::appId()) == "org.example.SampleApp", "the app id");
            check(failures, std::string(view::program::dataFolder()) == "sample-app", "the data folder");
            check(failures, std::string(view::program::sourceDataFolder()) == "/src/sample/data", "the source data");
            check(failures, std::string(view::program::sharpBitmap(7)) == "view/seven@2x.png", "a sharp bitmap");
            check(failures, view::program::sharpBitmap(8) == nullptr, "a bitmap without a sharp picture");
            check(failures, platform::programVariable("VIEW") == "SAMPLE_APP_VIEW", "its variable's name");
            endWith(failures);
        },
        testing::ExitedWithCode(0), "^$");
}

TEST(LayerAlone, SaysInTheProgramsNameThatItsResourcesCannotBeRead) {
    // Static, so the bytes outlive the registration whether or not it copies them.
    static const unsigned char cut[] = {0, 0, 0, 0, 0x20, 0};
    // Refused resources must not end the program: the child still exits with 0, and the message
    // starts with the registered command name. A failed check shows in the exit code.
    EXPECT_EXIT(
        {
            platform::ProgramModule module;
            module.commandName = "sample-app";
            module.resources = cut;
            platform::registerProgram(module);
            std::string failures;
            check(failures, loadString(1).empty(), "a refused section gives no string");
            endWith(failures);
        },
        testing::ExitedWithCode(0), "^sample-app: the program's resources cannot be read: .+\n$");
}

// Relies on the tests above registering only in their children, so this child starts with no
// module.
TEST(LayerAlone, WithoutARegisteredModuleIsNamedAfterItsExecutable) {
    // The expected prefix changes only a to z: "alone_test" gives "ALONE_TEST_SELECTION". A hyphen
    // would stay here, though the layer turns the one in "sample-app" into '_', so the
    // executable's name must have none.
    EXPECT_EXIT(
        {
            const std::string executable = program_invocation_short_name;
            std::string upper;
            for (char c : executable) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;  // letters, '_'
            std::string failures;
            check(failures, std::string(platform::program().commandName) == executable, "the command's name");
            check(failures, std::wstring(view::program::name()) == std::wstring(executable.begin(), executable.end()),
                  "the view's name");
            check(failures, std::string(view::program::appId()) == executable, "the app id");
            check(failures, platform::programVariable("SELECTION") == upper + "_SELECTION", "an atom's name");
            check(failures, view::program::sharpBitmap(7) == nullptr, "no sharp bitmaps");
            check(failures, res::programResources().entries().empty(), "no resources");
            check(failures, loadString(1).empty(), "no strings");
            endWith(failures);
        },
        testing::ExitedWithCode(0), "^$");
}
