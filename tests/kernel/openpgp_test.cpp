// The OpenPGP signature check over GnuPG, on keys the fixture makes in a temporary folder: what
// each kind of signature gives, what is no signature, the limit of a check, and that the
// person's GnuPG home is left as it was with no agent or dirmngr started for it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "helpers.h"
#include "openpgp.h"
#include "testing.h"
#include "openpgp_keys.h"
#include "win32.h"

namespace {

using ktest::TempDir;
using ktest::wide;

// Runs CheckOpenPgpSignature over signatures made in advance and compares its verdicts, text and
// errors with expected ones. The suite setup makes the keys, the signed files and the signatures
// once; the tests share them through static pointers. Around each test, SetUp snapshots the
// person's GnuPG home and TearDown compares it, looking also for leftover temporary homes and
// helper processes. The tests go through checkDetached or checkClear, and most verdicts are judged
// by expectSignature. GNUPGHOME, TMPDIR and PATH steer the check, so a test that changes GNUPGHOME
// or PATH must put it back before it ends.
constexpr const char* kList = "0123456789abcdef0123456789abcdef  quintarrow-1.0.iso\n"
                              "fedcba9876543210fedcba9876543210  quintarrow-1.0.zip\n";
constexpr DWORD kLimitMs = 20000;  // far above any check's time here: only the timeout case meets its limit

// Everything in a GnuPG home: each entry's kind, size, time of change and content.
using Snapshot = std::map<std::string, std::string>;

// Maps each path below the folder to a text of its mode, size, modification time and content, so
// two snapshots compare with a plain ==. Access times are left out: merely reading the home is no
// change.
Snapshot snapshot(const std::string& folder) {
    Snapshot out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info {};
        const std::string path = entry.path().string();
        // lstat describes a symbolic link itself, not its target. An entry that vanished after it
        // was listed is skipped, so it then differs from an earlier snapshot that had it.
        if (::lstat(path.c_str(), &info) != 0) continue;
        std::string state = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                            std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        // Only regular files are read: a socket has no content to read, and opening a FIFO could
        // block. For those the mode, size and time have to do.
        if (S_ISREG(info.st_mode)) state += " " + ktest::readFile(path);
        // The key drops the folder's own path but keeps the slash, as in "/gpg.conf".
        out[path.substr(folder.size())] = state;
    }
    return out;
}

// Processes of GnuPG's helpers (agent, dirmngr, keyboxd) whose command line names text.
std::vector<std::string> helpersNaming(const std::string& text) {
    std::vector<std::string> found;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) return found;
    while (const dirent* entry = ::readdir(proc.get())) {
        const std::string pid = entry->d_name;
        // Folders in /proc named by digits alone are processes; the other entries, such as "self"
        // or "meminfo", are passed over.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = ktest::readFile("/proc/" + pid + "/cmdline");
        for (char& c : cmdline) {
            // The kernel separates the arguments in cmdline with null bytes. Spaces make the line
            // readable where a failed expectation prints it.
            if (c == '\0') c = ' ';
        }
        const bool helper = cmdline.find("gpg-agent") != std::string::npos || cmdline.find("dirmngr") != std::string::npos ||
                            cmdline.find("keyboxd") != std::string::npos;
        // Both conditions are needed: helpers that belong to another home on the same machine may
        // well be running and must not count.
        if (helper && cmdline.find(text) != std::string::npos) found.push_back(pid + ": " + cmdline);
    }
    return found;
}

// What one signature should give. The keys are made at run time, so a table can only name a key;
// expectSignature looks up its fingerprint and derives the key ID.
struct Expected {
    DWORD status;
    DWORD validity;
    std::wstring signer;
    std::string key;  // the fixture's key name, for the fingerprint
};

// Making keys and signatures is shared by the whole suite, while work_ and before_ are new for
// each test, since gtest builds a new fixture object each time. Tests may add files to the shared
// folder but must leave the existing ones as they are.
class OpenPgpCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        keysDir_ = new TempDir;
        keys_ = new qtest::OpenPgpKeys;
        std::string error;
        ASSERT_TRUE(qtest::makeOpenPgpKeys(keysDir_->path(), *keys_, error)) << error;
        // The person's options would fetch keys and take them from signatures, were they read.
        const std::string options = ktest::readFile(keys_->personHome + "/gpg.conf");
        // These three assertions guard the meaning of the later checks: without such options in
        // gpg.conf, an unchanged home would not show that they were ignored.
        ASSERT_NE(options.find("auto-key-retrieve\n"), std::string::npos) << options;
        ASSERT_NE(options.find("auto-key-import\n"), std::string::npos) << options;
        ASSERT_NE(options.find("keyserver hkps://keys.openpgp.org\n"), std::string::npos) << options;
        const std::string list = keysDir_->write("SHA256SUMS", kList);
        // 300 KiB, that is 307200 bytes, is more than a Linux pipe holds by default (64 KiB), so
        // feeding it needs a verifier that reads. The fixed seed gives the same bytes on each run.
        std::string iso(300 * 1024, '\0');
        std::mt19937 random(7);
        for (char& c : iso) c = static_cast<char>(random());
        const std::string image = keysDir_->write("quintarrow-1.0.iso", iso);
        const struct {
            const char* key;
            const char* way;
            std::string file;
            const char* output;
        } signatures[] = {
            {"signer", "sig", list, "SHA256SUMS.sig"},     {"signer", "asc", list, "SHA256SUMS.asc"},
            {"signer", "clear", list, "SHA256SUMS.clear"}, {"other", "sig", list, "other.sig"},
            {"stranger", "sig", list, "stranger.sig"},     {"expired", "sig", list, "expired.sig"},
            {"revoked", "sig", list, "revoked.sig"},       {"signer", "gpg", image, "quintarrow-1.0.iso.gpg"},
            {"other", "clear", list, "other.clear"},
        };
        // Each row signs a file with the named key in the given form and stores the result under
        // its output name, by which the tests fetch it through bytes().
        for (const auto& s : signatures) {
            ASSERT_TRUE(qtest::signWithOpenPgpKey(*keys_, s.key, s.way, s.file, keysDir_->file(s.output), error)) << error;
        }
        // Made from the good signature by altering its digest algorithm field, so it still names
        // the signer's key but cannot be verified.
        keysDir_->write("md5.sig", qtest::withDigestAlgorithm(ktest::readFile(keysDir_->file("SHA256SUMS.sig")), 1));
        ::setenv("GNUPGHOME", keys_->personHome.c_str(), 1);
    }
    static void TearDownTestSuite() {
        ::unsetenv("GNUPGHOME");
        delete keys_;
        delete keysDir_;
    }

    void SetUp() override {
        // The check's temporary homes go here: it is empty between checks, and any helper
        // process started for one would name it.
        ::setenv("TMPDIR", work_.path().c_str(), 1);
        // Taken anew for each test, so a change is reported by the test that made it.
        before_ = snapshot(keys_->personHome);
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal assertion in the test body, so these checks also
        // cover failed tests. work_ still exists here, because members are destroyed only after
        // TearDown.
        EXPECT_EQ(snapshot(keys_->personHome), before_) << "the person's GnuPG home was changed";
        EXPECT_EQ(qtest::namesIn(work_.path()), std::set<std::string>{}) << "a temporary home was left";
        // A helper could have been started for a temporary home or for the person's own, so both
        // paths are searched for.
        EXPECT_EQ(helpersNaming(work_.path()), std::vector<std::string>{});
        EXPECT_EQ(helpersNaming(keys_->personHome), std::vector<std::string>{});
        ::unsetenv("TMPDIR");
    }

    static std::string file(const std::string& name) { return keysDir_->file(name); }
    static std::string bytes(const std::string& name) { return ktest::readFile(file(name)); }
    static std::string fingerprint(const std::string& key) { return keys_->fingerprint(key); }

    // A detached signature's check over a file's bytes.
    static DWORD checkDetached(const std::string& signature, const std::string& dataPath, OPENPGP_CHECK& result,
                               DWORD limitMs = kLimitMs) {
        HANDLE data = CreateFileW(wide(dataPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // so need a void function.
        EXPECT_NE(data, INVALID_HANDLE_VALUE) << dataPath;
        // The two null arguments are the progress callback and its context;
        // ProgressCountsTheBytesFed passes real ones.
        const DWORD error = CheckOpenPgpSignature(reinterpret_cast<const BYTE*>(signature.data()), signature.size(), data,
                                                  nullptr, nullptr, limitMs, &result);
        CloseHandle(data);
        return error;
    }
    static DWORD checkClear(const std::string& text, OPENPGP_CHECK& result) {
        // A null data handle marks the input as clear-signed: the text carries both the signature
        // and what it covers.
        return CheckOpenPgpSignature(reinterpret_cast<const BYTE*>(text.data()), text.size(), nullptr, nullptr, nullptr,
                                     kLimitMs, &result);
    }

    // Compares with EXPECT only, so one wrong field does not hide the others. The label tells
    // which table row or position failed.
    static void expectSignature(const OPENPGP_SIGNATURE& got, const Expected& want, const std::string& label) {
        const std::string fpr = fingerprint(want.key);
        EXPECT_EQ(got.status, want.status) << label;
        EXPECT_EQ(got.validity, want.validity) << label;
        EXPECT_EQ(std::wstring(got.signer), want.signer) << label;
        EXPECT_EQ(std::wstring(got.fingerprint), wide(fpr)) << label;
        // The key ID is the last 16 hex digits of the fingerprint: for one of 40 digits, those
        // from index 24 on.
        EXPECT_EQ(std::wstring(got.keyId), wide(fpr.substr(fpr.size() - 16))) << label;
    }

    static TempDir* keysDir_;
    static qtest::OpenPgpKeys* keys_;
    TempDir work_;
    Snapshot before_;
};

// The pointers stay null until SetUpTestSuite fills them, so file(), bytes() and fingerprint()
// must not be used in static initialisers.
TempDir* OpenPgpCheck::keysDir_ = nullptr;
qtest::OpenPgpKeys* OpenPgpCheck::keys_ = nullptr;

TEST_F(OpenPgpCheck, DetachedSignaturesSayWhoSignedAndHowFarTheKeyringVouches) {
    const std::wstring signer = L"Quintarrow Test Signer";
    const struct {
        const char* signature;
        std::string data;
        Expected want;
    } cases[] = {
        {"SHA256SUMS.sig", "SHA256SUMS", {OPENPGP_GOOD, OPENPGP_VALIDITY_FULL, signer, "signer"}},
        {"SHA256SUMS.asc", "SHA256SUMS", {OPENPGP_GOOD, OPENPGP_VALIDITY_FULL, signer, "signer"}},
        {"quintarrow-1.0.iso.gpg", "quintarrow-1.0.iso", {OPENPGP_GOOD, OPENPGP_VALIDITY_FULL, signer, "signer"}},
        // In the keyring, never certified.
        {"other.sig", "SHA256SUMS", {OPENPGP_GOOD, OPENPGP_VALIDITY_UNKNOWN, L"Other Publisher", "other"}},
        // Not in the keyring: only the signature's fingerprint is known.
        {"stranger.sig", "SHA256SUMS", {OPENPGP_NO_KEY, OPENPGP_VALIDITY_UNKNOWN, L"", "stranger"}},
        {"expired.sig", "SHA256SUMS", {OPENPGP_EXPIRED_KEY, OPENPGP_VALIDITY_UNKNOWN, L"Expired Signer", "expired"}},
        {"revoked.sig", "SHA256SUMS", {OPENPGP_REVOKED_KEY, OPENPGP_VALIDITY_UNKNOWN, L"Revoked Signer", "revoked"}},
        // A digest GnuPG refuses: the key is named, nothing else is known.
        {"md5.sig", "SHA256SUMS", {OPENPGP_UNCHECKABLE, OPENPGP_VALIDITY_UNKNOWN, L"", "signer"}},
        // The list changed after it was signed.
        {"SHA256SUMS.sig", "changed", {OPENPGP_BAD, OPENPGP_VALIDITY_UNKNOWN, signer, "signer"}},
        {"quintarrow-1.0.iso.gpg", "SHA256SUMS", {OPENPGP_BAD, OPENPGP_VALIDITY_UNKNOWN, signer, "signer"}},
    };
    // This file is not part of the suite's setup and has to exist before the loop opens it. It is
    // the signed list with a third line appended.
    keysDir_->write("changed", std::string(kList) + "00000000000000000000000000000000  extra\n");
    for (const auto& c : cases) {
        OPENPGP_CHECK result{};
        // A return of 0 means that the check ran, not that the signature is good: bad, unknown,
        // expired and revoked ones return 0 too, and the verdict is in status.
        ASSERT_EQ(checkDetached(bytes(c.signature), file(c.data), result), 0u) << c.signature;
        EXPECT_EQ(result.total, 1) << c.signature;
        // Fatal, because the next line reads signatures[0].
        ASSERT_EQ(result.count, 1) << c.signature;
        expectSignature(result.signatures[0], c.want, std::string(c.signature) + " over " + c.data);
        // Signed text is given back for clear-signed input only; for a detached signature the
        // caller already has the data.
        EXPECT_EQ(result.signedText, nullptr);
        FreeOpenPgpCheck(&result);
    }
}

TEST_F(OpenPgpCheck, SeveralSignaturesAreEachCounted) {
    // Binary signatures can simply be joined end to end. The one with the unknown key stands in
    // the middle, to show that the check goes on after it and keeps the order of the input.
    const std::string signatures = bytes("SHA256SUMS.sig") + bytes("stranger.sig") + bytes("other.sig");
    OPENPGP_CHECK result{};
    ASSERT_EQ(checkDetached(signatures, file("SHA256SUMS"), result), 0u);
    ASSERT_EQ(result.total, 3);
    ASSERT_EQ(result.count, 3);
    expectSignature(result.signatures[0], {OPENPGP_GOOD, OPENPGP_VALIDITY_FULL, L"Quintarrow Test Signer", "signer"}, "1");
    expectSignature(result.signatures[1], {OPENPGP_NO_KEY, OPENPGP_VALIDITY_UNKNOWN, L"", "stranger"}, "2");
    expectSignature(result.signatures[2], {OPENPGP_GOOD, OPENPGP_VALIDITY_UNKNOWN, L"Other Publisher", "other"}, "3");
    FreeOpenPgpCheck(&result);

    // Armoured blocks one after the other, as in lists that several people sign.
    const std::string armoured = bytes("SHA256SUMS.asc") + bytes("SHA256SUMS.asc");
    ASSERT_EQ(checkDetached(armoured, file("SHA256SUMS"), result), 0u);
    EXPECT_EQ(result.total, 2);
    FreeOpenPgpCheck(&result);
}

TEST_F(OpenPgpCheck, AKeyTheKeyringLacksIsNamedByItsKeyIdWhereTheSignatureCarriesNoFingerprint) {
    const std::string signature = qtest::withoutIssuerFingerprint(bytes("stranger.sig"));
    // An empty string would mean that the fingerprint could not be taken out, and the test would
    // then be checking nothing.
    ASSERT_FALSE(signature.empty());
    OPENPGP_CHECK result{};
    ASSERT_EQ(checkDetached(signature, file("SHA256SUMS"), result), 0u);
    ASSERT_EQ(result.count, 1);
    const std::string fpr = fingerprint("stranger");
    EXPECT_EQ(result.signatures[0].status, static_cast<DWORD>(OPENPGP_NO_KEY));
    // With the fingerprint gone from the signature and the key not in the keyring, there is no
    // source for it; the field stays empty rather than being filled with the key ID.
    EXPECT_EQ(std::wstring(result.signatures[0].fingerprint), L"");
    EXPECT_EQ(std::wstring(result.signatures[0].keyId), wide(fpr.substr(fpr.size() - 16)));
    EXPECT_EQ(std::wstring(result.signatures[0].signer), L"");
    FreeOpenPgpCheck(&result);
}

TEST_F(OpenPgpCheck, ClearSignedTextGivesBackOnlyItsSignedPart) {
    const std::string signedText = bytes("SHA256SUMS.clear");
    const std::string outside = "ffffffffffffffffffffffffffffffff  quintarrow-1.0.iso\n";
    std::string changed = signedText;
    // Turns the first hash's 0123456789abcdef into 9999456789abcdef. The length and the signature
    // block stay as they were, so only the digest fails to match.
    changed.replace(changed.find("0123456789abcdef"), 4, "9999");
    std::string changedList = kList;
    // The same edit on the plain list, whose first hash starts at offset 0, gives the text
    // expected back from the altered message.
    changedList.replace(0, 4, "9999");
    const struct {
        const char* label;
        std::string text;
        Expected want;
        std::string signedPart;
    } cases[] = {
        {"as signed", signedText, {OPENPGP_GOOD, OPENPGP_VALIDITY_FULL, L"Quintarrow Test Signer", "signer"}, kList},
        // Lines before and after the signed block were never signed.
        {"lines around it", outside + signedText + outside,
         {OPENPGP_GOOD, OPENPGP_VALIDITY_FULL, L"Quintarrow Test Signer", "signer"}, kList},
        {"uncertified", bytes("other.clear"), {OPENPGP_GOOD, OPENPGP_VALIDITY_UNKNOWN, L"Other Publisher", "other"}, kList},
        // A bad signature still gives the text it was checked over.
        {"changed", changed, {OPENPGP_BAD, OPENPGP_VALIDITY_UNKNOWN, L"Quintarrow Test Signer", "signer"}, changedList},
    };
    for (const auto& c : cases) {
        OPENPGP_CHECK result{};
        ASSERT_EQ(checkClear(c.text, result), 0u) << c.label;
        ASSERT_EQ(result.count, 1) << c.label;
        expectSignature(result.signatures[0], c.want, c.label);
        ASSERT_NE(result.signedText, nullptr) << c.label;
        // The text is compared by its explicit size, so missing or extra bytes at the end, such as
        // a line from outside the block, fail too.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(result.signedText), result.signedSize), c.signedPart) << c.label;
        FreeOpenPgpCheck(&result);
        // Freeing also clears the pointer, so a caller that looks at the result again does not
        // find a dangling one.
        EXPECT_EQ(result.signedText, nullptr);
    }
}

TEST_F(OpenPgpCheck, WhatIsNoSignatureIsNotChecked) {
    // The seed is fixed, so a failure on this noise can be repeated.
    std::string noise(1024 * 1024, '\0');
    std::mt19937 random(11);
    for (char& c : noise) c = static_cast<char>(random());
    const std::string signify =
        "untrusted comment: verify with openbsd-72-base.pub\n"
        "RWQTKNnK3CZZ8J0pM7yCsUUv+KUFJLwF8GfRXWzdvMEPA3l8ZafXASgvlGAzD6LDzSq8V7OWJm8gMd1nqWkB8H6ZjxHhmmZpFwM=\n";
    const struct {
        const char* label;
        std::string bytes;
        bool clear;
    } cases[] = {
        {"garbage", "hello, this is no signature\n", false},
        {"1 MiB of noise", noise, false},
        {"signify", signify, false},
        {"garbage as a clear-signed text", "hello, this is no signature\n", true},
        {"noise as a clear-signed text", noise, true},
        // A detached signature checked as a clear-signed text would be checked over nothing.
        {"a detached signature as a clear-signed text", bytes("SHA256SUMS.sig"), true},
        // A clear-signed text holds its own data: it is no signature of another file.
        {"a clear-signed text as a detached signature", bytes("SHA256SUMS.clear"), false},
        {"an empty file", "", false},
    };
    for (const auto& c : cases) {
        OPENPGP_CHECK result{};
        const DWORD error = c.clear ? checkClear(c.bytes, result) : checkDetached(c.bytes, file("SHA256SUMS"), result);
        // Input that holds no usable signature is an error of the call itself, unlike a signature
        // that fails to verify, which returns 0 with a status.
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_DATA)) << c.label;
        EXPECT_EQ(result.count, 0) << c.label;
        EXPECT_EQ(result.signedText, nullptr) << c.label;
        // Freeing is also valid after a failed check, so callers need no separate path for it.
        FreeOpenPgpCheck(&result);
    }
}

TEST_F(OpenPgpCheck, ProgressCountsTheBytesFed) {
    const std::string signature = bytes("quintarrow-1.0.iso.gpg");
    HANDLE data = CreateFileW(wide(file("quintarrow-1.0.iso")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(data, INVALID_HANDLE_VALUE);
    std::vector<ULONGLONG> told;
    OPENPGP_CHECK result{};
    const DWORD error = CheckOpenPgpSignature(
        reinterpret_cast<const BYTE*>(signature.data()), signature.size(), data,
        [](void* context, ULONGLONG fed) { static_cast<std::vector<ULONGLONG>*>(context)->push_back(fed); }, &told,
        kLimitMs, &result);
    CloseHandle(data);
    ASSERT_EQ(error, 0u);
    EXPECT_EQ(result.signatures[0].status, static_cast<DWORD>(OPENPGP_GOOD));
    ASSERT_FALSE(told.empty());
    // is_sorted accepts equal neighbours: the count may repeat but must not go back.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    // The last call must report the whole image, 300 * 1024 = 307200 bytes, so a progress display
    // can reach its end.
    EXPECT_EQ(told.back(), 300u * 1024);
    FreeOpenPgpCheck(&result);
}

TEST_F(OpenPgpCheck, KeyringsThatAreMissingOrUnreadable) {
    // No keyring at all: every signature is of a key the person does not have.
    TempDir empty;
    ::setenv("GNUPGHOME", empty.path().c_str(), 1);
    OPENPGP_CHECK result{};
    EXPECT_EQ(checkDetached(bytes("SHA256SUMS.sig"), file("SHA256SUMS"), result), 0u);
    ASSERT_EQ(result.count, 1);
    // The signer's name would come from the keyring and is empty; the fingerprint is in the
    // signature itself and is still known.
    expectSignature(result.signatures[0], {OPENPGP_NO_KEY, OPENPGP_VALIDITY_UNKNOWN, L"", "signer"}, "no keyring");
    FreeOpenPgpCheck(&result);
    // Looking into an empty home must not create a keyring or other files there.
    EXPECT_EQ(qtest::namesIn(empty.path()), std::set<std::string>{});

    // A keyring that cannot be read says so: its keys are not silently missing.
    TempDir locked;
    ::chmod(locked.path().c_str(), 0755);
    const std::string keyring = locked.write("pubring.kbx", ktest::readFile(keys_->personHome + "/pubring.kbx"));
    ::chmod(keyring.c_str(), 0600);
    ::setenv("GNUPGHOME", locked.path().c_str(), 1);
    const std::string signature = bytes("SHA256SUMS.sig");
    const std::string data = file("SHA256SUMS");
    const auto check = [&] {
        ::setenv("TMPDIR", "/tmp", 1);
        OPENPGP_CHECK unread{};
        // The error code becomes the child's exit code when asNobody runs this. That carries 0 to
        // 255 only, and ERROR_ACCESS_DENIED, 5, fits.
        return static_cast<int>(checkDetached(signature, data, unread));
    };
    // Root ignores permission bits, so under root the check runs as nobody, who cannot read the
    // 0600 file. Any other user takes away their own access with mode 0 and runs the check in this
    // process.
    const int error = ::geteuid() == 0 ? ktest::asNobody(check) : (::chmod(keyring.c_str(), 0), check());
    EXPECT_EQ(error, static_cast<int>(ERROR_ACCESS_DENIED));
    ::setenv("GNUPGHOME", keys_->personHome.c_str(), 1);
}

TEST_F(OpenPgpCheck, NoGpgMeansNotSupported) {
    // Copied into a string at once, because a later setenv may invalidate the pointer from getenv.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // An empty folder as the whole PATH leaves no gpg to be found.
    TempDir nothing;
    ::setenv("PATH", nothing.path().c_str(), 1);
    OPENPGP_CHECK result{};
    const DWORD error = checkDetached(bytes("SHA256SUMS.sig"), file("SHA256SUMS"), result);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST_F(OpenPgpCheck, AVerifierThatStopsTakingTheDataIsGivenUp) {
    // A stand-in for gpg that never reads its input (the data, more than a pipe holds, never all
    // goes in) and never ends, with a process of its own beside it.
    TempDir bin;
    const std::string sleeper = bin.file("sleeper");
    // The script writes its companion's process ID under a temporary name and then renames it, so
    // the sleeper file is never seen half written. The final wait keeps the script itself running.
    bin.write("gpg", "#!/bin/sh\nsleep 100000 &\necho $! > " + sleeper + ".new\nmv " + sleeper + ".new " + sleeper +
                         "\nwait\n");
    ::chmod(bin.file("gpg").c_str(), 0755);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.path().c_str(), 1);
    OPENPGP_CHECK result{};
    // 200 ms is the limit here. The 307200 bytes do not fit into the pipe, so the check is stuck
    // in feeding when the limit passes.
    const DWORD error = checkDetached(bytes("quintarrow-1.0.iso.gpg"), file("quintarrow-1.0.iso"), result, 200);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result.count, 0);
    // The stand-in was ended and reaped: this process has no child left.
    errno = 0;
    // With WNOHANG, waitpid gives 0 for a child that still runs and its process ID for an unreaped
    // one. Only -1 with ECHILD shows that no child is left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // And its process group with it: the process beside it ends (or is left a zombie of init's).
    const std::string pid = ktest::readFile(sleeper);
    ASSERT_FALSE(pid.empty());
    // echo ended the number with a newline, which must not get into the path.
    const std::string stat = "/proc/" + pid.substr(0, pid.find('\n')) + "/stat";
    const auto ended = [&] {
        const std::string line = ktest::readFile(stat);
        // The line reads like "123 (sleep) Z 1 ...". The name in brackets may itself hold a
        // bracket, so the state is looked for after the last one.
        const size_t close = line.rfind(')');
        return line.empty() || (close != std::string::npos && line.compare(close, 3, ") Z") == 0);
    };
    // A killed process takes a moment to disappear, so this polls each millisecond, up to 10000
    // times, and stops as soon as it has ended.
    for (int i = 0; i < 10000 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ended()) << ktest::readFile(stat);
}

TEST_F(OpenPgpCheck, AFailedReadOfTheDataIsItsError) {
    platform::testing::failNext("ReadFile", ERROR_READ_FAULT);
    OPENPGP_CHECK result{};
    const DWORD error = checkDetached(bytes("SHA256SUMS.sig"), file("SHA256SUMS"), result);
    // Cleared before the expectations, so that an unused fault cannot hit a later test.
    platform::testing::clearFaults();
    // The caller gets the reason the read failed, not a timeout or a verdict over the part that
    // was read.
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_READ_FAULT));
    EXPECT_EQ(result.count, 0);
    errno = 0;
    // The error path has to reap the verifier as well; see the same check after the timeout.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(OpenPgpCheck, SlowDataIsNoVerifierThatHangs) {
    // Each read takes longer than the limit: the limit is for the verifier, not for the medium.
    platform::testing::delayReads(600);
    OPENPGP_CHECK result{};
    // The limit of 500 ms is shorter than a single read of 600 ms, so the check would time out if
    // reading counted towards it.
    const DWORD error = checkDetached(bytes("SHA256SUMS.sig"), file("SHA256SUMS"), result, 500);
    // Reset before the fatal assertion below, which would otherwise leave the test with the delay
    // still on.
    platform::testing::delayReads(0);
    ASSERT_EQ(error, 0u);
    EXPECT_EQ(result.signatures[0].status, static_cast<DWORD>(OPENPGP_GOOD));
}

TEST_F(OpenPgpCheck, ChecksRunAtOnceOnSeveralThreads) {
    const std::string signature = bytes("SHA256SUMS.sig");
    std::vector<DWORD> statuses(6, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < statuses.size(); ++i) {
        // i is captured by value because the loop changes it while threads run. Each thread writes
        // only its own element and the vector is not resized, so no lock is needed.
        threads.emplace_back([&, i] {
            OPENPGP_CHECK result{};
            if (checkDetached(signature, file("SHA256SUMS"), result) == 0 && result.count == 1) {
                statuses[i] = result.signatures[0].status;
            }
            FreeOpenPgpCheck(&result);
        });
    }
    // The threads use locals of this test by reference and write statuses, so they must be joined
    // before the comparison and before the test returns.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(statuses, std::vector<DWORD>(statuses.size(), OPENPGP_GOOD));
}

}  // namespace
