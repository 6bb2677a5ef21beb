// Check Online: the address handed to the desktop's opener, which a recording script stands in for.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/online.h"
#include "resources/resource.h"
#include "support.h"
#include "testing.h"

namespace {

const std::string kBase = "https://www.virustotal.com";

class Online : public ::testing::Test {
protected:
    void SetUp() override
    {
        main_ = qtest::createMainDialog();
        ASSERT_NE(main_, nullptr);
        const char* path = getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        ASSERT_EQ(mkdir(dir_.file("bin").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir_.file("empty").c_str(), 0755), 0);
        // The stand-in opener writes its argument count and arguments, one a line, and then
        // renames the record into place, so that a record seen is a whole one.
        const std::string opener = dir_.write("bin/xdg-open",
                                              "#!/bin/sh\n"
                                              "printf '%s\\n' \"$#\" \"$@\" > '" + dir_.file("record.part") + "'\n"
                                              "mv '" + dir_.file("record.part") + "' '" + dir_.file("record") + "'\n");
        ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    }

    void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

    void openerFirstOnPath() { setenv("PATH", (dir_.file("bin") + ":" + savedPath_).c_str(), 1); }

    // The opener's arguments, once it has run; empty when it did not run within the wait.
    std::vector<std::string> openerArguments()
    {
        const std::string record = dir_.file("record");
        for (int i = 0; i < 1000 && access(record.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        const std::string text = qtest::readFile(record);
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        if (lines.empty() || lines[0] != std::to_string(lines.size() - 1)) return {};
        return std::vector<std::string>(lines.begin() + 1, lines.end());
    }

    HWND main_ = nullptr;
    qtest::TempDir dir_;
    std::string savedPath_;
};

TEST_F(Online, BeforeAnyAnalysisOpensTheAddressWithAnEmptyDigest)
{
    openerFirstOnPath();
    SendMessageW(main_, WM_COMMAND, MAKEWPARAM(IDC_CHECK_ONLINE, BN_CLICKED), 0);
    EXPECT_EQ(openerArguments(), std::vector<std::string>{kBase + "/#/file//detection"});
}

TEST_F(Online, AfterAnAnalysisOpensThePageOfTheSha256Shown)
{
    platform::testing::scriptFileChoice(qtest::wide(dir_.write("abc.txt", "abc")));
    SendMessageW(main_, WM_COMMAND, MAKEWPARAM(IDC_SELECT, BN_CLICKED), 0);
    openerFirstOnPath();
    OpenOnlineReport(main_);
    EXPECT_EQ(openerArguments(),
              std::vector<std::string>{
                  kBase + "/#/file/ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad/detection"});
}

// The field's text goes in as it is and reaches the opener as one argument: no shell sees it.
TEST_F(Online, AddressReachesTheOpenerAsOneArgumentWhateverTheFieldHolds)
{
    const std::string injected = dir_.file("injected");
    const std::string field = "a b\t'\"; touch " + injected + " $(touch " + injected + ") `touch " + injected + "`";
    SetDlgItemTextW(main_, IDC_SHA256, qtest::wide(field).c_str());
    openerFirstOnPath();
    OpenOnlineReport(main_);
    EXPECT_EQ(openerArguments(), std::vector<std::string>{kBase + "/#/file/" + field + "/detection"});
    EXPECT_NE(access(injected.c_str(), F_OK), 0);
}

TEST_F(Online, WithoutAnOpenerTheWindowStaysAsItWas)
{
    SetDlgItemTextW(main_, IDC_PATH, L"/some/file");
    SetDlgItemTextW(main_, IDC_SHA256, L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::vector<std::wstring> before;
    for (int id = IDC_SELECT; id <= IDC_CRC32; ++id) before.push_back(qtest::itemText(main_, id));

    setenv("PATH", dir_.file("empty").c_str(), 1);
    OpenOnlineReport(main_);

    std::vector<std::wstring> after;
    for (int id = IDC_SELECT; id <= IDC_CRC32; ++id) after.push_back(qtest::itemText(main_, id));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_TRUE(IsWindowVisible(main_));
    EXPECT_TRUE(qtest::pump());
}

// Whether a browser could be started is told: a box when the opener is missing or fails within
// its moment, none when it opened the page or still runs (a browser it waits for).
TEST_F(Online, SaysWhenNoBrowserCouldBeStarted)
{
    struct Case {
        const char* name;
        const char* script;  // the opener; null for none on PATH
        bool told;
    };
    const Case cases[] = {
        {"no opener", nullptr, true},
        {"the opener finds no browser", "#!/bin/sh\nexit 3\n", true},
        {"the browser fails to start", "#!/bin/sh\nsleep 0.3\nexit 4\n", true},
        {"the opener hangs", "#!/bin/sh\necho $$ > hung.pid\nexec sleep 30 </dev/null >/dev/null 2>&1\n", false},
        {"the page opens", "#!/bin/sh\nexit 0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script != nullptr) {
            std::string script = c.script;
            script.insert(script.find('\n') + 1, "cd '" + dir_.file("bin") + "'\n");
            const std::string opener = dir_.write("bin/xdg-open", script);
            ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
            openerFirstOnPath();
        } else {
            setenv("PATH", dir_.file("empty").c_str(), 1);
        }
        platform::testing::clearMessageBoxes();
        SendMessageW(main_, WM_COMMAND, MAKEWPARAM(IDC_CHECK_ONLINE, BN_CLICKED), 0);
        const auto& boxes = platform::testing::messageBoxes();
        if (!c.told) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"The report page could not be opened in a web browser: No program is set up to open this.");
        EXPECT_EQ(boxes[0].owner, main_);
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    }
    const std::string hung = qtest::readFile(dir_.file("bin/hung.pid"));
    ASSERT_FALSE(hung.empty());
    kill(std::stoi(hung), SIGKILL);
}

}  // namespace
