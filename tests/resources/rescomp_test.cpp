// The resource compiler on small scripts of its own: faults are reported with the file and line and
// leave no output behind, and the styles a control statement implies combine with NOT and '|'.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files.h"

namespace {

namespace fs = std::filesystem;

// Runs the rescomp program on short scripts and checks its exit code, its stderr and the C++ file
// it writes. For each test the fixture makes a temporary folder holding ids.h; compile() saves the
// script there as test.rc and passes it to runRescomp(), which forks, executes the program and
// gathers its messages through a pipe. Fault tests search those messages for a path and line,
// while the style test reads out.cpp back through output() and looks for the generated
// initialisers.
struct RunResult {
    int status = -1;
    std::string errors;
};

// Runs rescomp with an argument vector (no shell) and collects what it writes to stderr.
RunResult runRescomp(const fs::path& script, const fs::path& output) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // If rescomp is built with the address sanitizer, a leak report at exit would turn a
        // successful compile into a non-zero status.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        const std::string s = script.string(), o = output.string();
        execl(RESCOMP_PATH, RESCOMP_PATH, "-o", o.c_str(), s.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must go, or read() would never see the end of the pipe
    // after the child exits.
    close(pipeFds[1]);
    RunResult r;
    char buf[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) r.errors.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never
    // exit.
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class Rescomp : public ::testing::Test {
protected:
    void SetUp() override {
        write("ids.h", "#pragma once\n#define IDD_X 100\n#define IDC_A 1000\n#ifndef IDC_STATIC\n#define IDC_STATIC (-1)\n#endif\n");
    }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    RunResult compile(const std::string& script) {
        write("test.rc", script);
        return runRescomp(dir_ / "test.rc", dir_ / "out.cpp");
    }
    std::string output() const {
        std::ifstream in(dir_ / "out.cpp");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    qtest::TempDir folder_;
    // Must stay below folder_: members are initialised in the order they are declared, and this
    // one reads the folder's path.
    const fs::path dir_{folder_.path()};
};

const char* const kDialogHead =
    "#include \"ids.h\"\n"                                      // 1
    "IDD_X DIALOGEX 0, 0, 100, 50\n"                           // 2
    "STYLE DS_MODALFRAME | WS_POPUP\n"                         // 3
    "FONT 8, \"MS Shell Dlg\", 400, 0, 0x1\n"                  // 4
    "BEGIN\n";                                                 // 5

TEST_F(Rescomp, FaultsNameTheFileAndLineAndWriteNothing) {
    struct Case {
        const char* what;
        std::string body;  // lines from 6 on
        int line;
    } cases[] = {
        {"unterminated string", "    LTEXT \"Name:,IDC_STATIC,1,2,3,4\nEND\n", 6},
        {"unknown style name", "    PUSHBUTTON \"OK\",IDC_A,1,2,3,4\n    EDITTEXT IDC_A,1,2,3,4,ES_NOSUCH\nEND\n", 7},
        {"missing comma", "    LTEXT \"x\" IDC_STATIC,1,2,3,4\nEND\n", 6},
        {"unknown control statement", "\n    SLIDER \"x\",IDC_A,1,2,3,4\nEND\n", 7},
        {"missing image", "END\nIDC_A BITMAP \"nowhere.bmp\"\n", 7},
        {"unknown class", "    CONTROL \"x\",IDC_A,\"SysTreeView32\",0,1,2,3,4\nEND\n", 6},
        {"missing END", "    LTEXT \"x\",IDC_STATIC,1,2,3,4\n", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir_ / "out.cpp");
        const RunResult r = compile(kDialogHead + c.body);
        EXPECT_NE(r.status, 0);
        const std::string where = (dir_ / "test.rc").string() + ":" + std::to_string(c.line) + ": error:";
        EXPECT_NE(r.errors.find(where), std::string::npos) << r.errors;
        EXPECT_FALSE(fs::exists(dir_ / "out.cpp"));
        EXPECT_FALSE(fs::exists(dir_ / "out.cpp.tmp"));
    }
}

TEST_F(Rescomp, FaultInAnIncludedHeaderNamesTheHeader) {
    write("bad.h", "#define A 1\n#ifdef A\n#define B 2\n");
    const RunResult r = compile("#include \"bad.h\"\nSTRINGTABLE\nBEGIN\n  1 \"x\"\nEND\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.errors.find((dir_ / "bad.h").string() + ":2: error:"), std::string::npos) << r.errors;
}

// NOT clears a bit the statement implies. EDITTEXT starts from WS_CHILD, WS_VISIBLE, WS_BORDER and
// WS_TABSTOP, 0x50810000; taking out WS_BORDER (0x00800000) and adding ES_READONLY (0x800) gives
// 0x50010800.
TEST_F(Rescomp, ImpliedStylesCombineWithNotAndOr) {
    const RunResult r = compile(std::string(kDialogHead) +
                          "    PUSHBUTTON \"A\",IDC_A,1,2,3,4,NOT WS_TABSTOP | WS_DISABLED\n"
                          "    CONTROL \"B\",IDC_STATIC,\"static\",SS_LEFT | NOT WS_VISIBLE,1,2,3,4\n"
                          "    EDITTEXT IDC_A,1,2,3,4,ES_READONLY | NOT WS_BORDER // trailing comment\n"
                          "END\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string cpp = output();
    // WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON
    EXPECT_NE(cpp.find("{L\"BUTTON\", L\"A\", 0, 1000, 0x58000000u,"), std::string::npos) << cpp;
    // WS_CHILD only; the class is upper case
    EXPECT_NE(cpp.find("{L\"STATIC\", L\"B\", 0, -1, 0x40000000u,"), std::string::npos) << cpp;
    // WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_READONLY
    EXPECT_NE(cpp.find("{L\"EDIT\", L\"\", 0, 1000, 0x50010800u,"), std::string::npos) << cpp;
    // DS_MODALFRAME | WS_POPUP as written, with DS_SETFONT for the FONT statement
    EXPECT_NE(cpp.find("{100, 0x800000C0u,"), std::string::npos) << cpp;
}

}  // namespace
