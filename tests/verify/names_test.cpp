// The table of name rules: each rule with a name publishers give their lists, and a near-miss
// that it must not take.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "verify/expect/lists.h"

namespace {

// The identifier of the digest that a tag names, a shown row's or a verification-only one.
inline VERIFY_ID idOf(const char* tag) { return FindVerifyIdByTag(tag, std::strlen(tag)); }

constexpr VERIFY_ID kNone = 0;
constexpr VERIFY_ID kNoList = 0x7FFF;

// The identifier of a verification-only digest, by its tag.
VERIFY_ID vdigestId(const char* tag) { return IdOfVdigest(FindVdigestByTag(tag, std::strlen(tag))); }

TEST(ListNames, EachRuleTakesItsNamesAndNotItsNearMisses) {
    const struct {
        const wchar_t* entry;
        const wchar_t* file;
        VERIFY_ID algorithm;  // kNoList: no rule takes the entry
        bool ownFile = false;
        bool sfv = false;
    } cases[] = {
        // NAME.<alg>, NAME.<alg>sum, NAME.<alg>.txt, NAME.DIGESTS: the file's own lists.
        {L"data.bin.sha256", L"data.bin", idOf("SHA256"), true},
        {L"DATA.BIN.MD5", L"data.bin", idOf("MD5"), true},
        {L"other.bin.sha256", L"data.bin", kNoList},
        {L"data.bin.sha256.bak", L"data.bin", kNoList},
        {L"data.bin.sha1sum", L"data.bin", idOf("SHA1"), true},
        {L"data.bin.sha1sums", L"data.bin", idOf("SHA1")},  // a list of many, by the rule below
        {L"data.bin.sha1summary", L"data.bin", kNoList},
        {L"OpenJDK21U-jdk_x64_linux.tar.gz.sha256.txt", L"OpenJDK21U-jdk_x64_linux.tar.gz", idOf("SHA256"), true},
        {L"data.bin.txt", L"data.bin", kNoList},
        {L"install-amd64-minimal.iso.DIGESTS", L"install-amd64-minimal.iso", kNone, true},
        {L"other.iso.DIGESTS", L"install-amd64-minimal.iso", kNoList},
        {L"data.bin.sha224", L"data.bin", vdigestId("SHA-224"), true},
        // An SFV, the file's own or the release's.
        {L"data.bin.sfv", L"data.bin", idOf("CRC32"), false, true},
        {L"release.SFV", L"data.bin", idOf("CRC32"), false, true},
        {L"release.sfv.bak", L"data.bin", kNoList},
        // <alg>sums, <alg>sum, <alg>sums.txt, <alg>sum.txt, <alg>sums.asc after a start, _, - or .
        {L"SHA256SUMS", L"data.bin", idOf("SHA256")},
        {L"terraform_1.10.2_SHA256SUMS", L"terraform_1.10.2_linux_amd64.zip", idOf("SHA256")},
        {L"release-md5sums", L"data.bin", idOf("MD5")},
        {L"mysha256sums", L"data.bin", kNoList},
        {L"md5sum", L"data.bin", idOf("MD5")},
        {L"x.sha1sum", L"data.bin", idOf("SHA1")},
        {L"sha256sums.txt", L"data.bin", idOf("SHA256")},
        {L"b2sums.txt", L"archlinux-x86_64.iso", vdigestId("BLAKE2b-512")},
        {L"BLAKE2S-SUMS.txt", L"data.bin", kNoList},
        {L"blake2ssums", L"data.bin", vdigestId("BLAKE2s-256")},
        {L"SHA3SUMS", L"data.bin", VERIFY_ID_SHA3},
        {L"SHASUMS224.txt", L"data.bin", vdigestId("SHA-224")},
        {L"sha256sums.txt.bak", L"data.bin", kNoList},
        {L"sha256sum.txt", L"linuxmint-22-cinnamon-64bit.iso", idOf("SHA256")},
        {L"sha256sums.asc", L"linux-6.12.tar.xz", idOf("SHA256")},
        {L"SHA256SUMS.gpg", L"data.bin", kNoList},
        {L"sha384sums.sig", L"data.bin", kNoList},
        // SHASUMS<bits>.txt
        {L"SHASUMS256.txt", L"node-v22.12.0-linux-x64.tar.xz", idOf("SHA256")},
        {L"SHASUMS256.txt.asc", L"node-v22.12.0-linux-x64.tar.xz", kNoList},
        {L"SHASUMS.txt", L"data.bin", kNoList},
        // <alg>sums-*.txt
        {L"sha256sums-signed-build.txt", L"tor-browser-linux-x86_64-14.0.3.tar.xz", idOf("SHA256")},
        {L"sha256sums-signed-build.txt.asc", L"tor-browser-linux-x86_64-14.0.3.tar.xz", kNoList},
        // Names ending in checksums.txt or checksum.txt.
        {L"mytool_1.4.0_checksums.txt", L"mytool_1.4.0_linux_amd64.tar.gz", kNone},
        {L"checksums.txt", L"data.bin", kNone},
        {L"SHA256SUMS.txt", L"data.bin", idOf("SHA256")},
        {L"my-checksum.txt", L"data.bin", kNone},
        {L"checksums.txt.pem", L"data.bin", kNoList},
        // Names ending in -CHECKSUM.
        {L"Fedora-Workstation-41-1.4-x86_64-CHECKSUM", L"Fedora-Workstation-Live-x86_64-41-1.4.iso", kNone},
        {L"FedoraCHECKSUM", L"data.bin", kNoList},
        {L"Fedora-CHECKSUM.old", L"data.bin", kNoList},
        // CHECKSUM.<ALG> and CHECKSUM.<ALG>-*.
        {L"CHECKSUM.SHA512", L"data.bin", idOf("SHA512")},
        {L"CHECKSUM.SHA256-FreeBSD-14.2-RELEASE-amd64", L"FreeBSD-14.2-RELEASE-amd64-disc1.iso", idOf("SHA256")},
        {L"CHECKSUM.CRC", L"data.bin", kNoList},
        // CHECKSUM, CHECKSUMS and the bare names.
        {L"CHECKSUM", L"data.bin", kNone},
        {L"checksums", L"data.bin", kNone},
        {L"CHECKSUMSS", L"data.bin", kNoList},
        {L"SHA256", L"install76.iso", idOf("SHA256")},
        {L"SHA512", L"data.bin", idOf("SHA512")},
        {L"sha1", L"data.bin", idOf("SHA1")},
        {L"MD5", L"data.bin", idOf("MD5")},
        {L"SHA384", L"data.bin", kNoList},
        {L"SHA256.sig", L"install76.iso", kNoList},
        // The analysed file is no list of its own.
        {L"SHA256SUMS", L"SHA256SUMS", kNoList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry, c.entry + std::wcslen(c.entry)));
        LIST_NAME kind{};
        const BOOL taken = MatchListName(c.entry, c.file, &kind);
        EXPECT_EQ(taken != FALSE, c.algorithm != kNoList);
        if (!taken || c.algorithm == kNoList) continue;
        EXPECT_EQ(kind.algorithm, c.algorithm);
        EXPECT_EQ(kind.ownFile != FALSE, c.ownFile);
        EXPECT_EQ(kind.sfv != FALSE, c.sfv);
    }
}

}  // namespace
