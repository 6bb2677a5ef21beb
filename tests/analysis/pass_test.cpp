// The Select command's pass on the window model: a scripted choice of real files in a temporary
// folder, the fields it writes, and what stays when a step fails or the input is bad.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/engine.h"
#include "analysis/vdigests.h"
#include "child.h"
#include "forwarding_backend.h"
#include "state/globals.h"
#include "resources/resource.h"
#include "rows.h"
#include "support.h"
#include "testing.h"
#include "user32/input.h"
#include "user32/model.h"
#include "user32/view.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::failNext;
using platform::testing::scriptFileCancel;
using platform::testing::scriptFileChoice;

// The path field, the size and extension fields, and each data analyser's field, by identifier.
using Fields = std::map<int, std::wstring>;

std::vector<int> allFields()
{
    std::vector<int> ids = {IDC_PATH, IDC_SIZE, IDC_EXT};
    for (const DATA_ANALYSER& row : g_dataAnalysers)
        ids.push_back(row.field);
    return ids;
}

std::wstring wideAscii(const char* text)
{
    return std::wstring(text, text + strlen(text));
}

Fields withPath(const std::wstring& path, const std::map<int, const wchar_t*>& texts)
{
    Fields shown;
    for (int id : allFields())
        shown[id] = texts.count(id) != 0 ? texts.at(id) : L"";
    shown[IDC_PATH] = path;
    return shown;
}

// What the window shows after analysing a file named *.txt holding "abc" and an empty *.bin.
Fields abcResults(const std::wstring& path)
{
    return withPath(
        path,
        {
            {IDC_SIZE, L"3 bytes."},
            {IDC_EXT, L"txt"},
            {IDC_CRC32, L"0x352441C2"},
            {IDC_ENTROPY, L"1.58"},
            {IDC_MD5, L"900150983cd24fb0d6963f7d28e17f72"},
            {IDC_SHA1, L"a9993e364706816aba3e25717850c26c9cd0d89d"},
            {IDC_SHA256, L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
            {IDC_SHA384, L"cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
            {IDC_SHA512, L"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        });
}

Fields emptyResults(const std::wstring& path)
{
    return withPath(
        path,
        {
            {IDC_SIZE, L"0 bytes."},
            {IDC_EXT, L"bin"},
            {IDC_CRC32, L"0x0"},
            {IDC_ENTROPY, L"0.00"},
            {IDC_MD5, L"d41d8cd98f00b204e9800998ecf8427e"},
            {IDC_SHA1, L"da39a3ee5e6b4b0d3255bfef95601890afd80709"},
            {IDC_SHA256, L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
            {IDC_SHA384, L"38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
            {IDC_SHA512, L"cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        });
}

// Runs a command as a black box and gives its standard output.
std::string runTool(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The first word of a *sum tool's line, as wide text.
std::wstring digestByTool(const std::string& tool, const std::string& path)
{
    std::string line = runTool(tool + " '" + path + "'");
    return wideAscii(line.substr(0, line.find(' ')).c_str());
}

// CRC-32 of a file as gzip records it in its trailer (same polynomial and conventions).
std::wstring crcByGzip(const std::string& path)
{
    std::string trailer = runTool("gzip -1 -c '" + path + "' 2>/dev/null | tail -c 8");
    if (trailer.size() != 8)
        return L"";
    DWORD crc = 0;
    for (int i = 3; i >= 0; i--)
        crc = (crc << 8) | (BYTE)trailer[i];
    WCHAR text[16];
    swprintf(text, 16, L"0x%X", crc);
    return text;
}

// Open descriptors of this process: a file handle that a pass forgets to close stays among them.
size_t openDescriptors()
{
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        count++;
    }
    return count;
}

// Everything in a folder that the pass must not change: kind, size, modification time, contents.
using Snapshot = std::map<std::string, std::tuple<mode_t, off_t, long long, std::string>>;

Snapshot snapshot(const std::string& folder)
{
    Snapshot shot;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        if (lstat(entry.path().c_str(), &st) != 0)
            continue;
        std::string contents;
        if (S_ISREG(st.st_mode) && st.st_size < (1 << 20) && (st.st_mode & S_IRUSR))
            contents = qtest::readFile(entry.path());
        shot[entry.path().string()] = {st.st_mode, st.st_size,
                                       (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec, contents};
    }
    return shot;
}

class Pass : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::testing::clearMessageBoxes();
        dialog = qtest::createMainDialog();
        ASSERT_NE(dialog, nullptr);
    }

    Fields fields() const
    {
        Fields shown;
        for (int id : allFields())
            shown[id] = qtest::itemText(dialog, id);
        return shown;
    }

    // Chooses a file in the scripted picker and runs the Select command's pass.
    std::wstring analyse(const std::string& path)
    {
        const std::wstring wide = qtest::wide(path);
        scriptFileChoice(wide);
        RunAnalysisPass(dialog);
        qtest::settleVerification();
        return wide;
    }

    // A first file analysed, whose results must stay when a later pass fails.
    Fields analyseFirst()
    {
        const std::wstring path = analyse(dir.write("first.txt", "abc"));
        const Fields shown = fields();
        EXPECT_EQ(shown, abcResults(path));
        return shown;
    }

    // Fields after a pass that got a new path but left the field as it was.
    static Fields pathOnly(Fields before, const std::wstring& path)
    {
        before.at(IDC_PATH) = path;
        return before;
    }

    // Fields after a pass that could not analyse the file: the new path and nothing beside it.
    static Fields failed(const std::wstring& path) { return withPath(path, {}); }

    // One message box, owned by the main dialog, named the file; the record is cleared for the
    // next case.
    void expectOneBoxNaming(const std::wstring& path, const std::string& context = "")
    {
        const auto& boxes = platform::testing::messageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << context;
        EXPECT_EQ(boxes[0].owner, dialog) << context;
        EXPECT_NE(boxes[0].text.find(path), std::wstring::npos) << context;
        EXPECT_EQ(boxes[0].text.find(L'\n'), std::wstring::npos) << context;
        lastBoxText = boxes[0].text;
        platform::testing::clearMessageBoxes();
    }

    HWND dialog = nullptr;
    qtest::TempDir dir;
    std::wstring lastBoxText;
};

TEST_F(Pass, WritesTheResultsOfTheChosenFile)
{
    const size_t descriptors = openDescriptors();
    const std::wstring path = analyse(dir.write("data.txt", "abc"));

    EXPECT_EQ(fields(), abcResults(path));
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_EQ(std::wstring(g_selectedPath), path);

    // The picker: owned by the main dialog, one "All" filter, no name proposed, existing files only.
    const platform::testing::FileDialogSeen& seen = platform::testing::lastFileDialog();
    EXPECT_FALSE(seen.save);
    EXPECT_EQ(seen.owner, g_mainDialog);
    EXPECT_EQ(seen.proposedName, L"");
    EXPECT_EQ(seen.filterName, L"All");
    EXPECT_EQ(seen.filterPattern, L"*.*");
    EXPECT_EQ(seen.flags, (DWORD)(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
}

TEST_F(Pass, EmptyFileGivesTheResultsOfEmptyInput)
{
    analyseFirst();
    const std::wstring path = analyse(dir.write("empty.bin", ""));
    EXPECT_EQ(fields(), emptyResults(path));
}

TEST_F(Pass, SelectButtonRunsThePass)
{
    const std::wstring path = qtest::wide(dir.write("data.txt", "abc"));
    scriptFileChoice(path);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SELECT, BN_CLICKED), 0);
    EXPECT_EQ(fields(), abcResults(path));
}

TEST_F(Pass, TypedPathPlaysNoPartAndCancelChangesNothing)
{
    const Fields before = analyseFirst();
    SetDlgItemTextW(dialog, IDC_PATH, L"/typed/by/hand.txt");
    scriptFileCancel();
    RunAnalysisPass(dialog);

    EXPECT_EQ(platform::testing::lastFileDialog().proposedName, L"");
    EXPECT_EQ(fields(), pathOnly(before, L"/typed/by/hand.txt"));
    EXPECT_EQ(std::wstring(g_selectedPath), before.at(IDC_PATH));
}

struct StepFault {
    const char* function;
    DWORD error;
};

TEST_F(Pass, AFailingOpenSizeOrReadEmptiesTheResultsAndSaysWhy)
{
    const StepFault faults[] = {
        {"CreateFileW", ERROR_SHARING_VIOLATION},
        {"GetFileSizeEx", ERROR_INVALID_HANDLE},
        {"ReadFile", ERROR_READ_FAULT},
    };
    const Fields before = analyseFirst();
    const std::string second = dir.write("second.bin", "hello");
    const size_t descriptors = openDescriptors();
    for (const StepFault& fault : faults) {
        failNext(fault.function, fault.error);
        const std::wstring path = analyse(second);
        EXPECT_EQ(fields(), failed(path)) << fault.function;
        expectOneBoxNaming(path, fault.function);
        EXPECT_EQ(openDescriptors(), descriptors) << fault.function;
        EXPECT_EQ(std::wstring(g_selectedPath), path) << fault.function;
        platform::testing::clearFaults();
        // Back to the first file's path, so the next case shows a change of path again.
        analyse(qtest::narrow(before.at(IDC_PATH)));
        ASSERT_EQ(fields(), before);
    }
}

// The digests run side by side, so each fault names the algorithm whose step it fails. A fault of
// CryptCreateHash stops its analyser as it starts, while the others have yet to begin.
TEST_F(Pass, AFailingDigestEmptiesOnlyItsFieldAndOneBoxNamesIt)
{
    const char* steps[] = {"CryptCreateHash", "CryptHashData", "CryptGetHashParam"};
    const std::string second = dir.write("second.txt", "abc");
    const Fields good = abcResults(qtest::wide(second));
    for (const DATA_ANALYSER& row : g_dataAnalysers) {
        if (row.algorithm == 0)
            continue;
        for (const char* step : steps) {
            const std::string fault = std::string(step) + ":" + qtest::faultKey(row.algorithm);
            analyseFirst();
            failNext(fault.c_str(), NTE_FAIL);
            analyse(second);
            Fields expected = good;
            expected[row.field] = L"";
            EXPECT_EQ(fields(), expected) << fault;
            expectOneBoxNaming(good.at(IDC_PATH), fault);
            EXPECT_NE(lastBoxText.find(row.name), std::wstring::npos) << fault;
            platform::testing::clearFaults();
        }
    }
    // Two failing digests still make one box, which names both.
    failNext("CryptHashData:CALG_SHA1", NTE_FAIL);
    failNext("CryptCreateHash:CALG_SHA_512", NTE_FAIL);
    analyse(second);
    ASSERT_EQ(platform::testing::messageBoxes().size(), 1u);
    const std::wstring text = platform::testing::messageBoxes()[0].text;
    EXPECT_NE(text.find(L"SHA-1, SHA-512"), std::wstring::npos) << qtest::narrow(text);
    Fields expected = good;
    expected[IDC_SHA1] = L"";
    expected[IDC_SHA512] = L"";
    EXPECT_EQ(fields(), expected);
}

// Paths that are not regular files: the picker takes no folder, and the pass cannot open the
// others. Each ends at once and changes nothing on disk.
TEST_F(Pass, BadInputEndsAtThePickerOrTheOpenWithAMessage)
{
    const Fields before = analyseFirst();

    const std::string folder = dir.file("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    analyse(folder);
    EXPECT_EQ(fields(), before);
    EXPECT_EQ(std::wstring(g_selectedPath), before.at(IDC_PATH));

    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string socketPath = dir.file("sock");
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const Snapshot disk = snapshot(dir.path());
    const size_t descriptors = openDescriptors();
    for (const std::string& path : {fifo, socketPath, std::string("/dev/zero")}) {
        const std::wstring wide = analyse(path);
        EXPECT_EQ(fields(), failed(wide)) << path;
        expectOneBoxNaming(wide, path);
        EXPECT_EQ(openDescriptors(), descriptors) << path;
        EXPECT_EQ(std::wstring(g_selectedPath), wide) << path;
        EXPECT_EQ(snapshot(dir.path()), disk) << path;
    }
    close(sock);
}

TEST_F(Pass, FileHeldOpenForWritingEndsAtTheOpen)
{
    const Fields before = analyseFirst();
    const std::string held = dir.write("held.txt", "being written");
    HANDLE writer = CreateFileW(qtest::wide(held).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const std::wstring wide = analyse(held);
    EXPECT_EQ(fields(), failed(wide));
    expectOneBoxNaming(wide);
    CloseHandle(writer);

    // Once the writer is gone the same file is analysed.
    analyse(held);
    EXPECT_EQ(fields()[IDC_SIZE], L"13 bytes.");
}

// The null view, except that the chosen file is removed as soon as the picker has put its path
// into the path field: the file vanishes between the choice and the open.
class VanishingChooser : public qtest::ForwardingBackend {
public:
    const char* name() const override { return "vanishing"; }
    void textChanged(HWND window) override
    {
        ForwardingBackend::textChanged(window);
        if (!chosen_.empty() && GetDlgCtrlID(window) == IDC_PATH) {
            unlink(qtest::narrow(chosen_).c_str());
            chosen_.clear();
        }
    }
    bool runFileDialog(const view::FileDialogRequest& request, std::wstring& chosen) override
    {
        const bool chose = ForwardingBackend::runFileDialog(request, chosen);
        if (chose)
            chosen_ = chosen;
        return chose;
    }

private:
    std::wstring chosen_;
};

TEST_F(Pass, FileThatVanishesAfterTheChoiceEndsAtTheOpen)
{
    const Fields before = analyseFirst();
    const std::string doomed = dir.write("doomed.txt", "soon gone");
    view::install(std::make_unique<VanishingChooser>());
    const std::wstring wide = analyse(doomed);
    view::install(view::makeNullBackend());

    EXPECT_FALSE(fs::exists(doomed));
    EXPECT_EQ(fields(), failed(wide));
    expectOneBoxNaming(wide);
    EXPECT_EQ(std::wstring(g_selectedPath), wide);
}

TEST_F(Pass, FileWithoutReadPermissionEndsAtTheOpen)
{
    const Fields before = analyseFirst();
    const std::string secret = dir.write("secret.txt", "not for you");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const Snapshot disk = snapshot(dir.path());
    const std::wstring wide = qtest::wide(secret);

    auto check = [&]() {
        scriptFileChoice(wide);
        RunAnalysisPass(dialog);
        return fields() == failed(wide) && std::wstring(g_selectedPath) == wide &&
               platform::testing::messageBoxes().size() == 1;
    };

    if (geteuid() != 0) {
        ASSERT_EQ(chmod(secret.c_str(), 0), 0);
        EXPECT_TRUE(check());
    } else {
        // Root reads everything: the pass runs as nobody in a child of this process.
        const qtest::ChildResult child =
            qtest::runInChild([&](int) { return !qtest::becomeNobody() ? 2 : check() ? 0 : 1; });
        EXPECT_EQ(child.exitCode, 0) << "1: wrong fields, 2: could not become nobody";
    }
    EXPECT_EQ(snapshot(dir.path()), disk);
}

TEST_F(Pass, NameThatIsNotUtf8IsAnalysed)
{
    analyseFirst();
    const std::string path = dir.write("bad\xff\xfe name.bin", "");
    const Snapshot disk = snapshot(dir.path());
    const std::wstring wide = analyse(path);
    EXPECT_NE(wide.find(L'\xDCFF'), std::wstring::npos);
    EXPECT_EQ(fields(), emptyResults(wide));
    EXPECT_EQ(snapshot(dir.path()), disk);
}

TEST_F(Pass, PathOf259CharactersIsAnalysedAnd260IsRefused)
{
    const Fields before = analyseFirst();
    const size_t room = 259 - dir.path().size() - 1;
    ASSERT_LT(room, 250u);
    const std::string longest = dir.write(std::string(room - 4, 'n') + ".txt", "abc");
    const std::string tooLong = dir.write(std::string(room - 3, 'n') + ".txt", "abc");
    ASSERT_EQ(qtest::wide(longest).size(), 259u);
    ASSERT_EQ(qtest::wide(tooLong).size(), 260u);
    const Snapshot disk = snapshot(dir.path());

    const std::wstring wide = analyse(longest);
    EXPECT_EQ(fields(), abcResults(wide));

    analyse(qtest::narrow(before.at(IDC_PATH)));
    analyse(tooLong);
    EXPECT_EQ(fields(), before);
    EXPECT_EQ(std::wstring(g_selectedPath), before.at(IDC_PATH));
    EXPECT_EQ(snapshot(dir.path()), disk);
    // The box that a name too long on the command line gets, owned by the main dialog.
    const auto& boxes = platform::testing::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, dialog);
    EXPECT_EQ(boxes[0].text, L"The file cannot be analysed: File name too long.");
}

// sysfs files claim 4096 bytes and deliver fewer, like a file that shrank after its size was
// taken: the results are those of the bytes that are there, not of zeros after them.
TEST_F(Pass, ShortReadAnalysesTheBytesDelivered)
{
    const std::string path = "/sys/devices/system/cpu/online";
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        GTEST_SKIP() << "no sysfs here";
    const std::string contents = qtest::readFile(path);
    ASSERT_LT((off_t)contents.size(), st.st_size);

    analyseFirst();
    const std::wstring wide = analyse(path);
    Fields shown = fields();
    EXPECT_EQ(shown[IDC_PATH], wide);
    EXPECT_EQ(shown[IDC_SIZE], std::to_wstring(contents.size()) + L" bytes.");
    const std::pair<int, const char*> tools[] = {
        {IDC_MD5, "md5sum"}, {IDC_SHA1, "sha1sum"}, {IDC_SHA256, "sha256sum"}, {IDC_SHA384, "sha384sum"}, {IDC_SHA512, "sha512sum"},
    };
    for (const auto& [field, tool] : tools)
        EXPECT_EQ(shown[field], digestByTool(tool, path)) << tool;
    // The entropy of the same bytes held in memory, without the zeros after them.
    EXPECT_EQ(shown[IDC_ENTROPY], qtest::analyserText(qtest::analyserFor(IDC_ENTROPY),
                                                      reinterpret_cast<const BYTE*>(contents.data()), contents.size()));
    EXPECT_EQ(shown[IDC_CRC32], crcByGzip(path));
}

// The results of each row over the bytes held in memory, and the CRC-32 by one table lookup a
// byte: what the pass must give, whatever the pieces and the ring.
Fields inMemoryResults(const std::wstring& path, const std::string& bytes)
{
    const BYTE* data = reinterpret_cast<const BYTE*>(bytes.data());
    Fields shown;
    WCHAR text[RESULT_TEXT_SIZE] = {0};
    shown[IDC_PATH] = path;
    FormatSizeText(bytes.size(), text, RESULT_TEXT_SIZE);
    shown[IDC_SIZE] = text;
    FormatExtText(path.c_str(), text, RESULT_TEXT_SIZE);
    shown[IDC_EXT] = text;
    for (const DATA_ANALYSER& row : g_dataAnalysers)
        shown[row.field] = qtest::analyserText(row, data, bytes.size());
    BuildCrcTable();
    DWORD crc = 0xFFFFFFFFu;
    for (BYTE b : bytes)
        crc = (crc >> 8) ^ g_crcTable[(crc ^ b) & 0xFF];
    swprintf(text, RESULT_TEXT_SIZE, L"0x%X", ~crc);
    EXPECT_EQ(shown[IDC_CRC32], text);
    return shown;
}

std::string randomBytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = (char)(seed >> 16);
    }
    return bytes;
}

// The pass's pieces: its usual ones, whose ring takes each file of the table whole, and pieces of
// 4 KiB, whose ring of a few of them the larger files wrap again and again.
const std::pair<const char*, DWORD> kPieceSizes[] = {{"usual pieces", 0}, {"4 KiB pieces", 4096}};
constexpr size_t kSmallPiece = 4096;
constexpr size_t kSmallRing = kSmallPiece * PASS_RING_PIECES;

class Streaming : public Pass {
protected:
    void TearDown() override { SetPassPieceSize(0); }
};

TEST_F(Streaming, EveryFileGivesTheResultsOfItsBytesInMemory)
{
    std::string values;
    for (int v = 0; v < 256; v++)
        values.push_back((char)v);
    const std::pair<const char*, std::string> files[] = {
        {"empty", ""},
        {"one byte", "\xff"},
        {"a piece less one", randomBytes(kSmallPiece - 1, 1)},
        {"a piece", randomBytes(kSmallPiece, 2)},
        {"a piece and one", randomBytes(kSmallPiece + 1, 3)},
        {"a ring less one", randomBytes(kSmallRing - 1, 8)},
        {"a ring", randomBytes(kSmallRing, 9)},
        {"a ring and one", randomBytes(kSmallRing + 1, 10)},
        {"100,000 zeros", std::string(100000, '\0')},
        {"the 256 byte values", values},
        {"10 MB of random bytes", randomBytes(10000000, 4)},
    };
    const size_t descriptors = openDescriptors();
    for (const auto& [name, bytes] : files) {
        const std::string path = dir.write("sample.bin", bytes);
        const Fields expected = inMemoryResults(qtest::wide(path), bytes);
        for (const auto& [pieces, pieceSize] : kPieceSizes) {
            SetPassPieceSize(pieceSize);
            analyseFirst();
            analyse(path);
            EXPECT_EQ(fields(), expected) << name << ", " << pieces;
        }
    }
    EXPECT_TRUE(platform::testing::messageBoxes().empty());
    EXPECT_EQ(openDescriptors(), descriptors);
}

// The verification-only digests that the caller decides while the pass runs come out of the same
// read, exact however the ring wraps; a pass with none decided (StartPass) computes none, and a
// decision after the worker has taken its own comes too late.
TEST_F(Streaming, TheVerificationOnlyDigestsDecidedWhileThePassRunsAreExact)
{
    const LONG every = (1L << VDIGEST_COUNT) - 1;
    for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"empty", ""},
                                      {"a ring and one", randomBytes(kSmallRing + 1, 10)},
                                      {"10 MB of random bytes", randomBytes(10000000, 4)}}) {
        const std::string path = dir.write("sample.bin", bytes);
        for (const auto& [pieces, pieceSize] : kPieceSizes) {
            SCOPED_TRACE(std::string(name) + ", " + pieces);
            SetPassPieceSize(pieceSize);
            DWORD error = 0;
            ANALYSIS_PASS* pass = StartPassDecidingLater(qtest::wide(path).c_str(), TRUE, &error);
            ASSERT_NE(pass, nullptr);
            EXPECT_TRUE(DecidePassVdigests(pass, every));
            ASSERT_EQ(WaitForSingleObject(PassFinishedEvent(pass), 20000), WAIT_OBJECT_0);
            const PASS_OUTCOME* outcome = GetPassOutcome(pass);
            EXPECT_EQ(outcome->vdigestMask, every);
            for (int i = 0; i < VDIGEST_COUNT; ++i) {
                VDIGEST_STATE state;
                BYTE digest[VDIGEST_MAX_BYTES] = {};
                g_vdigests[i].begin(&state);
                g_vdigests[i].step(&state, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
                g_vdigests[i].finishBytes(&state, digest, sizeof(digest));
                EXPECT_EQ(std::memcmp(outcome->vdigests[i], digest, g_vdigests[i].digestBytes), 0)
                    << qtest::narrow(g_vdigests[i].name);
            }
            ReleasePass(pass);

            pass = StartPass(qtest::wide(path).c_str(), &error);
            ASSERT_NE(pass, nullptr);
            ASSERT_EQ(WaitForSingleObject(PassFinishedEvent(pass), 20000), WAIT_OBJECT_0);
            EXPECT_FALSE(DecidePassVdigests(pass, every));
            EXPECT_EQ(GetPassOutcome(pass)->vdigestMask, 0);
            ReleasePass(pass);
        }
    }
}

// What is asked before the decision adds up, and is what the worker takes when the decision never
// comes (a list that does not answer): asked twice, decided never, both are computed.
TEST_F(Streaming, WhatIsAskedBeforeADecisionThatNeverComesIsComputed)
{
    const std::string bytes = randomBytes(100000, 7);
    const std::string path = dir.write("sample.bin", bytes);
    DWORD error = 0;
    ANALYSIS_PASS* pass = StartPassDecidingLater(qtest::wide(path).c_str(), TRUE, &error);
    ASSERT_NE(pass, nullptr);
    EXPECT_TRUE(AddPassVdigests(pass, 1L << 0));
    EXPECT_TRUE(AddPassVdigests(pass, 1L << (VDIGEST_COUNT - 1)));
    ASSERT_EQ(WaitForSingleObject(PassFinishedEvent(pass), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(GetPassOutcome(pass)->vdigestMask, (1L << 0) | (1L << (VDIGEST_COUNT - 1)));
    EXPECT_FALSE(AddPassVdigests(pass, 1L << 1));
    ReleasePass(pass);
}

TEST_F(Streaming, AFaultInOneAnalyserLeavesTheOthersExact)
{
    const std::string bytes = randomBytes(50000, 5);
    const std::string path = dir.write("sample.bin", bytes);
    const Fields expected = inMemoryResults(qtest::wide(path), bytes);
    const std::pair<const char*, int> faults[] = {
        {"CryptHashData:CALG_MD5", IDC_MD5},
        {"CryptHashData:CALG_SHA_256", IDC_SHA256},
        {"CryptGetHashParam:CALG_SHA_384", IDC_SHA384},
        {"CryptCreateHash:CALG_SHA_512", IDC_SHA512},
    };
    for (const auto& [pieces, pieceSize] : kPieceSizes) {
        for (const auto& [fault, field] : faults) {
            SetPassPieceSize(pieceSize);
            failNext(fault, NTE_FAIL);
            analyse(path);
            Fields shown = expected;
            shown[field] = L"";
            EXPECT_EQ(fields(), shown) << fault << ", " << pieces;
            expectOneBoxNaming(expected.at(IDC_PATH), fault);
            platform::testing::clearFaults();
        }
    }
}

TEST_F(Streaming, FileLargerThanTheAddressSpaceLeftIsAnalysedAndARefusedRingSaysSo)
{
    const std::string bytes = randomBytes(48u << 20, 6);
    const std::string path = dir.write("big.bin", bytes);
    const Fields expected = inMemoryResults(qtest::wide(path), bytes);
    const size_t descriptors = openDescriptors();

    // Under an address-space limit well below the file's size, in a child of this process.
    const qtest::ChildResult child = qtest::runInChild([&](int) {
        std::ifstream statm("/proc/self/statm");
        unsigned long long pages = 0;
        statm >> pages;
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + (40ull << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return 3;
        SetPassPieceSize(1 << 20);  // a ring of 8 MiB, which the limit leaves room for
        analyseFirst();
        analyse(path);
        if (!platform::testing::messageBoxes().empty())
            return 2;
        return fields() == expected ? 0 : 1;
    });
    EXPECT_EQ(child.exitCode, 0) << "1: wrong fields, 2: a message box, 3: no limit";

    // Not even the ring can be had: that fails, and says so. (The first allocation as the pass
    // starts is the listing's of the file's folder, which then is not listed.)
    analyseFirst();
    failNext("HeapAlloc", ERROR_NOT_ENOUGH_MEMORY);
    failNext("HeapAlloc", ERROR_NOT_ENOUGH_MEMORY);
    analyse(path);
    EXPECT_EQ(fields(), failed(expected.at(IDC_PATH)));
    expectOneBoxNaming(expected.at(IDC_PATH));
    EXPECT_EQ(openDescriptors(), descriptors);
}

// Windows' ReadFile may deliver fewer bytes than asked before a file's end, and a read may fail
// after some have come: the pass reads on until a read gives nothing, and a failing read is a
// failed pass, never an early end.
TEST_F(Streaming, ShortReadsAreReadOnAndAFailingReadFailsThePass)
{
    const std::string bytes = randomBytes(50000, 11);
    const std::string path = dir.write("sample.bin", bytes);
    const Fields expected = inMemoryResults(qtest::wide(path), bytes);
    struct Case {
        const char* name;
        DWORD pieceSize;
        DWORD readLimit;   // the most one ReadFile delivers; 0: no limit
        int failingRead;   // the read that fails (counted from 1); 0: none
    };
    const Case cases[] = {
        {"reads of 1000 bytes into usual pieces", 0, 1000, 0},
        {"reads of a piece less one", 4096, 4095, 0},
        {"reads of 1 byte", 4096, 1, 0},
        {"a failing third read after short ones", 4096, 1000, 3},
        {"a failing second read after a short one (an I/O error mid-file)", 0, 20000, 2},
        {"a failing read after whole pieces", 4096, 0, 5},
    };
    const size_t descriptors = openDescriptors();
    for (const Case& c : cases) {
        SetPassPieceSize(c.pieceSize);
        analyseFirst();
        platform::testing::shortenReads(c.readLimit);
        // Each read's hook sets up the next one's; the last queues the fault of its own call.
        std::function<void(int)> arm = [&arm](int left) {
            platform::testing::onNextCall("ReadFile", [&arm, left] {
                if (left > 1)
                    arm(left - 1);
                else
                    failNext("ReadFile", ERROR_READ_FAULT);
            });
        };
        if (c.failingRead != 0)
            arm(c.failingRead);
        analyse(path);
        platform::testing::clearFaults();
        if (c.failingRead == 0) {
            EXPECT_EQ(fields(), expected) << c.name;
            EXPECT_TRUE(platform::testing::messageBoxes().empty()) << c.name;
        } else {
            EXPECT_EQ(fields(), failed(expected.at(IDC_PATH))) << c.name;
            expectOneBoxNaming(expected.at(IDC_PATH), c.name);
        }
        platform::testing::clearMessageBoxes();
    }
    EXPECT_EQ(openDescriptors(), descriptors);
}

// The size only sizes the ring: a file that grows or shrinks after its size was taken is analysed
// as the bytes read, and so is a pseudo-file that says it holds none.
TEST_F(Streaming, AFileIsAnalysedAsTheBytesReadWhateverItsSizeSaid)
{
    const std::string start = randomBytes(30000, 12);
    const std::string more = randomBytes(20000, 13);
    const std::string path = dir.file("changing.bin");
    struct Case {
        const char* name;
        std::string after;  // what the file holds once the first read has begun
    };
    const Case cases[] = {
        {"grows", start + more},
        {"shrinks", start.substr(0, 10000)},
    };
    for (const auto& [pieces, pieceSize] : kPieceSizes) {
        for (const Case& c : cases) {
            SetPassPieceSize(pieceSize);
            qtest::TempDir::writeTo(path, start);
            analyseFirst();
            const std::string after = c.after;
            platform::testing::onNextCall("ReadFile", [&path, after] { qtest::TempDir::writeTo(path, after); });
            analyse(path);
            EXPECT_EQ(fields(), inMemoryResults(qtest::wide(path), after)) << c.name << ", " << pieces;
            EXPECT_TRUE(platform::testing::messageBoxes().empty()) << c.name;
        }
    }

    // /proc's files say 0 bytes; the results are those of md5sum and the others over what they hold.
    const std::string proc = "/proc/version";
    struct stat st;
    if (stat(proc.c_str(), &st) != 0 || st.st_size != 0)
        GTEST_SKIP() << "no /proc here";
    const std::string contents = qtest::readFile(proc);
    ASSERT_FALSE(contents.empty());
    analyseFirst();
    analyse(proc);
    Fields shown = fields();
    EXPECT_EQ(shown, inMemoryResults(qtest::wide(proc), contents));
    const std::pair<int, const char*> tools[] = {
        {IDC_MD5, "md5sum"}, {IDC_SHA1, "sha1sum"}, {IDC_SHA256, "sha256sum"}, {IDC_SHA512, "sha512sum"},
    };
    for (const auto& [field, tool] : tools)
        EXPECT_EQ(shown[field], digestByTool(tool, proc)) << tool;
    EXPECT_EQ(shown[IDC_CRC32], crcByGzip(proc));
}

// Reads slowed down by the test seam make a small file take long enough for the progress dialog.
class BusyPass : public Pass {
protected:
    void SetUp() override
    {
        Pass::SetUp();
        platform::testing::delayReads(40);
        SetPassPieceSize(4096);
        path = dir.write("slow.bin", randomBytes(4096 * 30, 7));
    }
    void TearDown() override
    {
        platform::testing::delayReads(0);
        SetPassPieceSize(0);
        platform::testing::setBusyWaitHandler(nullptr);
    }

    // The progress dialog, once the pass shows it.
    static HWND progressDialog()
    {
        for (HWND top : user32::topLevelWindows())
            if (GetDlgItem(top, IDC_PROGRESS_BAR) != nullptr && IsWindowVisible(top))
                return top;
        return nullptr;
    }

    std::string path;
};

TEST_F(BusyPass, WindowIsDisabledUnderTheWaitCursorWithAProgressDialogAndEndsAsBefore)
{
    const std::wstring wide = qtest::wide(path);
    const Fields expected = inMemoryResults(wide, qtest::readFile(path));
    bool sawBusy = false, sawProgress = false;
    std::wstring progressText;
    std::vector<std::wstring> progressTexts;
    platform::testing::setBusyWaitHandler([&] {
        sawBusy = sawBusy || (!IsWindowEnabled(dialog) && platform::testing::waitCursorShown());
        if (HWND progress = progressDialog()) {
            sawProgress = GetWindow(progress, GW_OWNER) == dialog && IsWindowEnabled(progress);
            progressText = qtest::itemText(progress, IDC_PROGRESS_TEXT);
            progressTexts.push_back(progressText);
            // A click on the disabled main window is dropped, not kept for later.
            user32::input::click(GetDlgItem(dialog, IDC_ABOUT));
        }
    });
    analyse(path);
    EXPECT_TRUE(sawBusy);
    EXPECT_TRUE(sawProgress);
    EXPECT_NE(progressText.find(L" of 0.1 MiB"), std::wstring::npos) << qtest::narrow(progressText);
    // Some 100 KiB/s (4 KiB each 40 ms): the speed and the time left, once half a second has gone.
    const auto isEstimate = [](const std::wstring& text) {
        const std::wstring end = L" s left";
        return text.rfind(L"0.0 of 0.1 MiB, ", 0) == 0 && text.find(L" KiB/s, about ") != std::wstring::npos &&
               text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(std::any_of(progressTexts.begin(), progressTexts.end(), isEstimate)) << qtest::narrow(progressText);
    EXPECT_EQ(fields(), expected);
    EXPECT_TRUE(IsWindowEnabled(dialog));
    EXPECT_FALSE(platform::testing::waitCursorShown());
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_TRUE(qtest::pump());  // nothing was queued meanwhile: no About box opens now
    EXPECT_EQ(user32::topLevelWindows().size(), 1u);
}

// What a progress text says, in bytes and seconds: "1.4 of 3.0 MiB, 512 KiB/s, about 4 s left".
struct ProgressSaid {
    double done = -1, speed = -1, left = -1;
};

ProgressSaid parseProgress(const std::wstring& text)
{
    ProgressSaid said;
    constexpr double MiB = 1 << 20;
    wchar_t speedUnit[8] = {0};
    wchar_t leftUnit[8] = {0};
    double done = 0, speed = 0, left = 0;
    const int got = swscanf(text.c_str(), L"%lf of %*f MiB, %lf %7ls about %lf %7ls", &done, &speed, speedUnit, &left,
                            leftUnit);
    if (got >= 1)
        said.done = done * MiB;
    if (got >= 3)
        said.speed = speed * (std::wstring(speedUnit) == L"MiB/s," ? MiB : 1024);
    if (got >= 5)
        said.left = left * (std::wstring(leftUnit) == L"min" ? 60 : 1);
    return said;
}

// On a medium that gives half a MiB a second, however large the reads asked of it, the progress
// text follows the bytes as they come: once two seconds' worth is read, its count and speed are
// within a fifth of the truth, and so is the time left, give or take the second it is rounded to.
TEST_F(BusyPass, OnASlowMediumTheProgressFollowsTheBytesRead)
{
    constexpr ULONGLONG MiB = 1 << 20;
    constexpr double rate = MiB / 2;
    const ULONGLONG length = 3 * MiB;
    platform::testing::delayReads(0);
    SetPassPieceSize(0);  // the program's own pieces, far larger than a read of this medium's
    const std::string slow = dir.write("slower.bin", randomBytes(length, 11));
    const Fields expected = inMemoryResults(qtest::wide(slow), qtest::readFile(slow));
    struct Sample {
        std::wstring text;
        ULONGLONG truth;
    };
    std::vector<Sample> samples;
    platform::testing::setBusyWaitHandler([&] {
        if (HWND progress = progressDialog())
            samples.push_back({qtest::itemText(progress, IDC_PROGRESS_TEXT), platform::testing::throttledBytes()});
    });
    platform::testing::throttleReads((DWORD)rate);
    analyse(slow);
    platform::testing::throttleReads(0);
    EXPECT_EQ(fields(), expected);

    int checked = 0;
    for (const Sample& sample : samples) {
        if (sample.truth < 1 * MiB || sample.truth >= length)
            continue;
        const std::string context = qtest::narrow(sample.text) + " at " + std::to_string(sample.truth);
        const ProgressSaid said = parseProgress(sample.text);
        const double truth = (double)sample.truth;
        EXPECT_NEAR(said.done, truth, truth / 5) << context;
        EXPECT_NEAR(said.speed, rate, rate / 5) << context;
        const double leftTruth = (length - truth) / rate;
        EXPECT_NEAR(said.left, leftTruth, std::max(leftTruth / 5, 1.0) + 0.5) << context;
        checked++;
    }
    // Some 2 s from the first MiB to the end, sampled about every 10 ms.
    EXPECT_GT(checked, 20) << samples.size() << " samples";
}

TEST_F(BusyPass, CancelOrEscPutsEverythingBackAsBeforeSelect)
{
    for (bool byEsc : {false, true}) {
        const Fields before = analyseFirst();
        const std::wstring earlierPath(g_selectedPath);
        SetDlgItemTextW(dialog, IDC_PATH, L"typed before Select");
        platform::testing::setBusyWaitHandler([&] {
            if (HWND progress = progressDialog()) {
                if (byEsc) {
                    user32::input::key(progress, VK_ESCAPE, 0, 0, true);
                } else {
                    user32::input::click(GetDlgItem(progress, IDCANCEL));
                }
            }
        });
        const DWORD started = GetTickCount();
        analyse(path);
        EXPECT_LT(GetTickCount() - started, 30u * 40u) << "the pass ran to its end";
        Fields expected = before;
        expected[IDC_PATH] = L"typed before Select";
        EXPECT_EQ(fields(), expected) << byEsc;
        EXPECT_EQ(std::wstring(g_selectedPath), earlierPath) << byEsc;
        EXPECT_TRUE(platform::testing::messageBoxes().empty());
        EXPECT_TRUE(IsWindowEnabled(dialog));
        EXPECT_EQ(progressDialog(), nullptr);
        platform::testing::setBusyWaitHandler(nullptr);
    }
}

// An open that does not return (a file system that stops answering) holds the pass, never the
// window: the progress dialog says so, and Cancel or a close request end the wait at once. The
// abandoned open gives its file back when it returns.
TEST_F(BusyPass, AnOpenThatHangsIsWaitedForWithTheProgressDialogAndCancelEndsIt)
{
    for (bool byClose : {false, true}) {
        const Fields before = analyseFirst();
        const std::wstring earlierPath(g_selectedPath);
        const size_t descriptors = openDescriptors();
        ShowWindow(dialog, SW_SHOWNORMAL);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> hanging{false};
        platform::testing::onNextCall("CreateFileW", [released, &hanging] {
            hanging = true;
            released.wait_for(std::chrono::seconds(5));
        });
        std::wstring progressText;
        platform::testing::setBusyWaitHandler([&] {
            HWND progress = progressDialog();
            if (!hanging || progress == nullptr)
                return;
            progressText = qtest::itemText(progress, IDC_PROGRESS_TEXT);
            if (byClose)
                user32::input::closeRequest(dialog);
            else
                user32::input::click(GetDlgItem(progress, IDCANCEL));
        });
        const DWORD started = GetTickCount();
        analyse(path);
        platform::testing::setBusyWaitHandler(nullptr);
        EXPECT_LT(GetTickCount() - started, 3000u) << "the window waited for the open";
        EXPECT_TRUE(hanging) << byClose;
        EXPECT_EQ(progressText, L"Opening the file") << byClose;
        EXPECT_EQ(fields(), pathOnly(before, before.at(IDC_PATH))) << byClose;
        EXPECT_EQ(std::wstring(g_selectedPath), earlierPath) << byClose;
        EXPECT_TRUE(platform::testing::messageBoxes().empty()) << byClose;
        EXPECT_EQ(progressDialog(), nullptr) << byClose;
        if (byClose) {
            MSG msg;
            ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
            EXPECT_EQ(msg.message, (UINT)WM_QUIT);
        } else {
            EXPECT_TRUE(IsWindowEnabled(dialog));
        }
        // The open returns at last, opens the file and gives it straight back.
        std::atomic<bool> opened{false};
        platform::testing::onNextCall("GetFileSizeEx", [&opened] { opened = true; });
        release.set_value();
        for (int i = 0; i < 200 && (!opened || openDescriptors() != descriptors); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(openDescriptors(), descriptors) << byClose;
    }
}

TEST_F(BusyPass, CloseRequestOrAltF4CancelsThePassAndEndsTheProgramWithCodeZero)
{
    for (bool byKey : {false, true}) {
        const Fields before = analyseFirst();
        ShowWindow(dialog, SW_SHOWNORMAL);
        platform::testing::setBusyWaitHandler([&] {
            if (byKey)
                user32::input::key(dialog, VK_F4, user32::input::kAlt, 0, true);
            else
                user32::input::closeRequest(dialog);
        });
        analyse(path);
        platform::testing::setBusyWaitHandler(nullptr);
        EXPECT_EQ(fields(), before) << byKey;
        // The quit comes once what was posted before it is handled (the listing of the file's
        // folder, which the pass started, may have posted its answer first).
        MSG msg;
        bool quit = false;
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            quit = msg.message == WM_QUIT;
            if (!quit) DispatchMessageW(&msg);
        }
        ASSERT_TRUE(quit) << byKey;
        EXPECT_EQ(msg.wParam, 0u) << byKey;
        EXPECT_FALSE(IsWindowVisible(dialog)) << byKey;
    }
}

}  // namespace
