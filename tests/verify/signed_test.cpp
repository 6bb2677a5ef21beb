// The signatures of the lists beside a file, and of the file itself, as the verdict says them: on
// keys made for the test in GnuPG homes of its own (tests/support/openpgp_keys.sh), the person's
// home given to the program as GNUPGHOME.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "files.h"
#include "openpgp.h"
#include "openpgp_keys.h"
#include "resources/resource.h"
#include "state/globals.h"
#include "support.h"
#include "testing.h"
#include "verify/verify.h"
#include "verdict_fixture.h"

namespace {

// The results of "abc".
const std::string kSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kOther256 = std::string(64, 'e');
const std::string& kName = qtest::kVerdictFileName;


std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The keys, made once for every test here.
struct Keys {
    qtest::TempDir dir;
    std::map<std::string, std::string> env;  // what keys.env assigns

    Keys() {
        const std::string make = std::string("sh ") + QUINTARROW_OPENPGP_KEYS + " make " + quoted(dir.path());
        if (std::system(make.c_str()) != 0) return;
        std::ifstream in(dir.file("keys.env"));
        std::string line;
        while (std::getline(in, line)) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
            env[line.substr(0, eq)] = value;
        }
    }

    bool made() const { return env.count("PERSON_HOME") != 0; }

    // Signs a file with one of the keys (signer, other, stranger, expired, revoked, outsider,
    // person) in one of the ways (sig, gpg, asc, clear) into output; or binary and then altered
    // (openpgp_keys.h): "keyid" with no fingerprint in it, "md5" over a digest gpg will not check.
    bool sign(const std::string& key, const std::string& mode, const std::string& file, const std::string& output) const {
        const bool altered = mode == "keyid" || mode == "md5";
        const std::string command = std::string("sh ") + QUINTARROW_OPENPGP_KEYS + " sign " + quoted(dir.path()) + " " +
                                    key + " " + (altered ? "sig" : mode) + " " + quoted(file) + " " + quoted(output);
        if (std::system(command.c_str()) != 0) return false;
        if (!altered) return true;
        const std::string packet = qtest::readFile(output);
        const std::string changed =
            mode == "keyid" ? qtest::withoutIssuerFingerprint(packet) : qtest::withDigestAlgorithm(packet, 1);
        qtest::TempDir::writeTo(output, changed);
        return !changed.empty();
    }

    // A fingerprint as the line says it, in groups of four; its last 16 digits (the key ID) with
    // idOnly.
    std::wstring grouped(const std::string& name, bool idOnly = false) const {
        std::string digits = env.at(name);
        if (idOnly) digits = digits.substr(digits.size() - 16);
        std::wstring out;
        for (size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && i % 4 == 0) out += L' ';
            out += static_cast<wchar_t>(digits[i]);
        }
        return out;
    }
};

Keys* g_keys = nullptr;

// Every file of a folder, below it too, with its bytes and its last change: what a check must
// leave as it was.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) return files;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            for (const auto& [inner, what] : snapshot(path)) files[inner] = what;
            files[path] = "folder";
            continue;
        }
        files[path] = std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " +
                      qtest::readFile(path);
    }
    closedir(d);
    return files;
}

class Signed : public qtest::VerdictTest {
protected:
    static void SetUpTestSuite() {
        g_keys = new Keys();
        if (g_keys->made()) setenv("GNUPGHOME", g_keys->env.at("PERSON_HOME").c_str(), 1);
    }
    static void TearDownTestSuite() {
        unsetenv("GNUPGHOME");
        delete g_keys;
        g_keys = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(g_keys->made()) << "the test's keys could not be made";
        qtest::VerdictTest::SetUp();
    }
};

const std::string kLine = kSha256 + "  " + kName + "\n";

// Each way a publisher signs a list, and each thing a verifier may say of it.
TEST_F(Signed, EachListsSignatureIsSaidAfterItsName) {
    const Keys& keys = *g_keys;
    const std::wstring signer = L"Quintarrow Test Signer";
    const struct {
        const char* what;
        std::string list;          // the list's name and text
        std::string text;
        std::string key;           // who signs it ("" for nobody), how, and into which name
        std::string mode;
        std::string signature;
        std::string after;         // appended to the list once it is signed (the list changed)
        const char* marks;
        std::wstring line;
    } cases[] = {
        {"a detached binary signature by a key the person certified", "SHA256SUMS", kLine, "signer", "gpg",
         "SHA256SUMS.gpg", "", "---s--", L"SHA-256 matches SHA256SUMS, signed by " + signer},
        {"Debian's .sign", "SHA256SUMS", kLine, "signer", "sig", "SHA256SUMS.sign", "", "---s--",
         L"SHA-256 matches SHA256SUMS, signed by " + signer},
        {"an armoured one by a key the person has not certified", "SHA256SUMS", kLine, "other", "asc", "SHA256SUMS.asc",
         "", "---v--",
         L"SHA-256 matches SHA256SUMS, signed by Other Publisher (uncertified key " + keys.grouped("OTHER_FPR") + L")"},
        {"one by the person's own key", "SHA256SUMS", kLine, "person", "sig", "SHA256SUMS.sig", "", "---s--",
         L"SHA-256 matches SHA256SUMS, signed by Quintarrow Test Person"},
        {"a clear-signed list", "sha256sums.txt", kLine, "signer", "clear", "sha256sums.asc", "", "---s--",
         L"SHA-256 matches sha256sums.asc, signed by " + signer},
        {"a list changed after it was signed", "SHA256SUMS", kLine, "signer", "gpg", "SHA256SUMS.gpg",
         kOther256 + "  another.txt\n", "---x--", L"SHA256SUMS has a BAD signature"},
        {"a key the person does not have", "SHA256SUMS", kLine, "stranger", "sig", "SHA256SUMS.sig", "", "---v--",
         L"SHA-256 matches SHA256SUMS, signed by a key you do not have (" + keys.grouped("STRANGER_FPR") + L")"},
        {"a key the person does not have, by a signature with no fingerprint", "SHA256SUMS", kLine, "stranger", "keyid",
         "SHA256SUMS.sig", "", "---v--",
         L"SHA-256 matches SHA256SUMS, signed by a key you do not have (key ID " + keys.grouped("STRANGER_FPR", true) +
             L")"},
        {"a signature gpg will not check", "SHA256SUMS", kLine, "signer", "md5", "SHA256SUMS.sig", "", "---v--",
         L"SHA-256 matches SHA256SUMS, 1 signature that cannot be checked"},
        {"an expired key", "SHA256SUMS", kLine, "expired", "gpg", "SHA256SUMS.gpg", "", "---v--",
         L"SHA-256 matches SHA256SUMS, signed by Expired Signer (expired key)"},
        {"a revoked key", "SHA256SUMS", kLine, "revoked", "gpg", "SHA256SUMS.gpg", "", "---v--",
         L"SHA-256 matches SHA256SUMS, signed by Revoked Signer (revoked key)"},
        {"garbage beside the list", "SHA256SUMS", kLine, "", "", "SHA256SUMS.sig", "", "---v--",
         L"SHA-256 matches SHA256SUMS, its signature SHA256SUMS.sig not checked: not an OpenPGP signature"},
        {"OpenBSD's signify signature", "SHA256", kLine, "", "signify", "SHA256.sig", "", "---v--",
         L"SHA-256 matches SHA256, its signature SHA256.sig not checked: not an OpenPGP signature"},
        {"a MiB of noise", "SHA256SUMS", kLine, "", "noise", "SHA256SUMS.sig", "", "---v--",
         L"SHA-256 matches SHA256SUMS, its signature SHA256SUMS.sig not checked: not an OpenPGP signature"},
        // A verifier that takes the list and never answers is given up after the program's own limit.
        {"a verifier that never answers", "SHA256SUMS", kLine, "", "stalled", "SHA256SUMS.sig", "", "---v--",
         L"SHA-256 matches SHA256SUMS, its signature SHA256SUMS.sig not checked: no answer in 5 s"},
    };
    // The verifier that never answers: first on the path, for its row only.
    qtest::TempDir bin;
    bin.write("gpg", "#!/bin/sh\nexec sleep 100000\n");
    ASSERT_EQ(chmod(bin.file("gpg").c_str(), 0755), 0);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    const auto before = snapshot(keys.env.at("PERSON_HOME"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> written{dir.write(c.list, c.text)};
        const std::string signature = dir.file(c.signature);
        if (c.key.empty()) {
            std::string bytes = "garbage\n";
            if (c.mode == "signify")
                bytes = "untrusted comment: verify with openbsd-76-base.pub\n"
                        "RWQTKNnK3CZZ8DUXkQXmSOZO6a3W9PiUqR9mJ6A0Hd0fHwPu7xvmXLwIvPNbDvIeGmUpAmoD1p8H2JYKrJXuC7DxWbXkdB0mKwA=\n";
            if (c.mode == "noise") {
                std::mt19937 noise(7);
                bytes.assign(1 << 20, '\0');
                for (char& b : bytes) b = static_cast<char>(noise());
            }
            written.push_back(dir.write(c.signature, bytes));
        } else {
            ASSERT_TRUE(keys.sign(c.key, c.mode, dir.file(c.list), signature));
            written.push_back(signature);
        }
        if (c.mode == "clear") {
            // The clear-signed list takes the place of the list it was made from.
            std::remove(written[0].c_str());
            written.erase(written.begin());
        }
        if (!c.after.empty()) {
            std::ofstream out(dir.file(c.list), std::ios::app | std::ios::binary);
            out << c.after;
        }
        if (c.mode == "stalled") setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
        analyse(file);
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(line(), c.line);
        // The row's mark says the same, for a screen reader.
        EXPECT_EQ(qtest::itemText(dialog, IDC_MARK_SHA256), c.line);
        for (const std::string& path : written) std::remove(path.c_str());
    }
    EXPECT_EQ(snapshot(keys.env.at("PERSON_HOME")), before) << "the person's GnuPG home was written";
}

// Of a clear-signed list only what the verifier gives back as signed is read: a line before or
// after the signed block is not, whatever it says.
TEST_F(Signed, OnlyTheSignedTextOfAClearSignedListCounts) {
    const std::string inside = dir.write("inside.txt", kOther256 + "  another.txt\n");
    ASSERT_TRUE(g_keys->sign("signer", "clear", inside, dir.file("signed.asc")));
    const std::string block = qtest::readFile(dir.file("signed.asc"));
    std::remove(inside.c_str());
    std::remove(dir.file("signed.asc").c_str());
    for (const std::string& around : {kLine + block, block + kLine}) {
        SCOPED_TRACE(around.substr(0, 10));
        const std::string list = dir.write("sha256sums.asc", around);
        analyse(file);
        EXPECT_EQ(marks(), "------");
        EXPECT_EQ(line(), L"");
        std::remove(list.c_str());
    }
    // A wrong digest outside and the right one inside: the signed one decides.
    const std::string right = dir.write("right.txt", kLine);
    ASSERT_TRUE(g_keys->sign("signer", "clear", right, dir.file("right.asc")));
    const std::string signedRight = qtest::readFile(dir.file("right.asc"));
    std::remove(right.c_str());
    std::remove(dir.file("right.asc").c_str());
    dir.write("sha256sums.asc", kOther256 + "  " + kName + "\n" + signedRight);
    analyse(file);
    EXPECT_EQ(marks(), "---s--");
    EXPECT_EQ(line(), L"SHA-256 matches sha256sums.asc, signed by Quintarrow Test Signer");
}

// Several signatures in one file (as Tor's and Bitcoin's lists have): each counted, the keys the
// person has named; past the most a check keeps, the rest are said as such.
TEST_F(Signed, EverySignatureOfAListIsCounted) {
    const Keys& keys = *g_keys;
    const std::wstring said = L"SHA-256 matches sha256sums-signed-build.txt, signed by ";
    const struct {
        const char* what;
        std::vector<std::string> signers;  // key, or key:way as Keys::sign takes it ("sig" by default)
        const char* marks;
        std::wstring line;
    } cases[] = {
        {"a certified key, one the person lacks and an uncertified one", {"signer", "stranger", "other"}, "---s--",
         said + L"Quintarrow Test Signer and Other Publisher (uncertified key " + keys.grouped("OTHER_FPR") +
             L"), and by a key you do not have (" + keys.grouped("STRANGER_FPR") + L")"},
        {"keys the person lacks", {"stranger", "outsider:keyid"}, "---v--", said + L"2 keys you do not have"},
        {"signatures that cannot be checked", {"signer", "signer:md5", "other:md5"}, "---s--",
         said + L"Quintarrow Test Signer, 2 signatures that cannot be checked"},
        // The certified key's signature comes after the most that are kept: it is neither named,
        // nor taken for one by a key the person lacks, nor does it seal.
        {"more signatures than a check keeps",
         {"stranger", "outsider", "stranger", "outsider", "stranger", "outsider", "other", "signer:md5", "signer"},
         "---v--",
         said + L"Other Publisher (uncertified key " + keys.grouped("OTHER_FPR") +
             L"), and by 6 keys you do not have, 1 signature that cannot be checked, 1 more signature not looked at"},
    };
    static_assert(OPENPGP_SIGNATURES_MAX == 8, "the last case has one signature more than a check keeps");
    const std::string list = dir.write("sha256sums-signed-build.txt", kLine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string together;
        for (const std::string& signer : c.signers) {
            const size_t colon = signer.find(':');
            const std::string one = dir.file("one.sig");
            ASSERT_TRUE(keys.sign(signer.substr(0, colon), colon == std::string::npos ? "sig" : signer.substr(colon + 1),
                                  list, one));
            together += qtest::readFile(one);
            std::remove(one.c_str());
        }
        const std::string signature = dir.write("sha256sums-signed-build.txt.gpg", together);
        analyse(file);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(line(), c.line);
        std::remove(signature.c_str());
    }
}

// The file's own signature is checked over its bytes: good, or BAD once the file has changed.
TEST_F(Signed, TheFilesOwnSignatureIsCheckedOverItsBytes) {
    ASSERT_TRUE(g_keys->sign("signer", "sig", file, file + ".sig"));
    analyse(file);
    EXPECT_EQ(marks(), "------");
    EXPECT_EQ(line(), L"the file is signed by Quintarrow Test Signer (\x201C" L"data file.txt.sig\x201D)");

    qtest::TempDir::writeTo(file, "abd");
    analyse(file);
    EXPECT_EQ(line(), L"the file has a BAD signature (\x201C" L"data file.txt.sig\x201D)");
}

// A keyring that cannot be read says why, and the list is compared all the same.
TEST_F(Signed, AKeyringThatCannotBeReadIsSaid) {
    dir.write("SHA256SUMS", kLine);
    ASSERT_TRUE(g_keys->sign("signer", "gpg", dir.file("SHA256SUMS"), dir.file("SHA256SUMS.gpg")));
    // A keyring in the way of reading: a folder where the keyring file would be.
    qtest::TempDir home;
    ASSERT_EQ(mkdir(home.file("pubring.kbx").c_str(), 0700), 0);
    setenv("GNUPGHOME", home.path().c_str(), 1);
    analyse(file);
    setenv("GNUPGHOME", g_keys->env.at("PERSON_HOME").c_str(), 1);
    EXPECT_EQ(marks(), "---v--");
    const std::wstring said = line();
    EXPECT_EQ(said.rfind(L"SHA-256 matches SHA256SUMS, its signature SHA256SUMS.gpg not checked: ", 0), 0u) << said;
}

}  // namespace
