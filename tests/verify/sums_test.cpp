// The sums-line reader: every form a sums file or a web page writes an expected digest in, and
// what it must not take for one.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "verify/expect/sums.h"

namespace {

// The identifier of the digest that a tag names, a shown row's or a verification-only one.
inline VERIFY_ID idOf(const char* tag) { return FindVerifyIdByTag(tag, std::strlen(tag)); }

// One known digest serves nearly all the cases, so a value that comes back with a nibble swapped,
// a byte lost or its order changed cannot pass. It is kept in lower case because hexOf writes
// lower case, and the two are compared as strings.
const std::string kSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";  // of "abc"
const std::string kMd5 = "900150983cd24fb0d6963f7d28e17f72";
const std::string kSha512 =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
// The space in the name matters: a reader that ended a name at the first blank would look for
// "data" and miss the file in each case that uses this default.
const std::string kName = "data file.txt";
// A digest that nothing names: only its length says which rows it may be of.
constexpr VERIFY_ID kGuessed = 0x7FFF;

// Works on its own copy, so the constants stay as they are. The cast to unsigned char is needed
// because toupper is undefined for a negative char. Decimal digits pass through unchanged, so a
// digest keeps its value and its length.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The identifier of a verification-only digest, by its tag.
VERIFY_ID vdigestId(const char* tag) { return IdOfVdigest(FindVdigestByTag(tag, std::strlen(tag))); }

// Gives the first e.size bytes as lower-case hexadecimal whatever case the text had, so an
// upper-case input can be checked against the same constant. A size of 0 gives an empty string.
std::string hexOf(const EXPECTED_DIGEST& e) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (DWORD i = 0; i < e.size; ++i) {
        // The high four bits go first: the byte 0x35 gives 0x35 >> 4 = 3 and then 0x35 & 15 = 5,
        // written "35".
        out.push_back(digits[e.value[i] >> 4]);
        out.push_back(digits[e.value[i] & 15]);
    }
    return out;
}

// The kinds of sums file, as the names they are found by give them.
enum class File { Sha256Sums, Md5Sums, Checksum, OwnSha256, OwnMd5, OwnSfv, Sha3Sums };

// The format holds a pointer into name and no copy of it, so the string must outlive the format
// and stay unchanged meanwhile. Callers pass a case's own name or kName; a temporary string here
// would leave the pointer dangling once the call's statement ends.
SUMS_FORMAT formatOf(File file, const std::string& name) {
    SUMS_FORMAT f;
    // The switch sets only what differs from zero. Without this, ownFile, sfv and, for a Checksum
    // file, the algorithm would hold whatever was on the stack.
    std::memset(&f, 0, sizeof(f));
    f.name = name.c_str();
    f.nameLength = name.size();
    switch (file) {
        case File::Sha256Sums: f.algorithm = idOf("SHA256"); break;
        case File::Md5Sums: f.algorithm = idOf("MD5"); break;
        // The algorithm stays 0: the list's name says nothing, so it must come from a tag, a
        // section header or the form of the line. Where none of them tells, the cases expect a
        // guessed digest.
        case File::Checksum: break;
        case File::OwnSha256: f.algorithm = idOf("SHA256"); f.ownFile = TRUE; break;
        case File::OwnMd5: f.algorithm = idOf("MD5"); f.ownFile = TRUE; break;
        case File::OwnSfv: f.algorithm = idOf("CRC32"); f.ownFile = TRUE; f.sfv = TRUE; break;
        // This identifier stands for the family and not for one digest. The length of each value
        // picks the member: 128 hexadecimal digits, or 64 bytes, must come back as SHA3-512.
        case File::Sha3Sums: f.algorithm = VERIFY_ID_SHA3; break;
    }
    return f;
}

// The rows of the table are brace-initialised in this order, so a new member belongs at the end
// with a default, as name has, or each row has to change.
struct Case {
    const char* what;
    File file;
    std::string text;
    // Besides a real identifier this may be kGuessed, a marker of this test alone: one digest is
    // then expected, with its guessed flag set and its algorithm 0.
    VERIFY_ID algorithm;    // 0: no expected digest for the file
    // Must be in lower case, since it is compared with what hexOf writes. It is left empty where
    // algorithm is 0, as the loop never gets to it then.
    std::string value;   // the expected digest's bytes in hexadecimal
    // The file the digest is wanted for, as it is on disk, with no escapes. Only the rows about
    // stars, parentheses, escapes and line breaks in a name give their own.
    std::string name = kName;
};

// Each row is a whole sums file read on its own. A row yields one digest or none, so a line
// wrongly taken beside the right one shows as a count of 2.
TEST(SumsReader, ReadsEveryFormAndOnlyLinesForTheFile) {
    // The three bytes of the UTF-8 mark. They stand right before the first digest, where a reader
    // that did not skip them would see a line that starts with no hexadecimal digit.
    const std::string bom = "\xEF\xBB\xBF";
    // The escapes are written twice over, once for C++ and once for the sums file. "a\\\\b\\nc" in
    // the source is a\\b\nc in the list, which names the file a, backslash, b, line feed, c; the
    // backslash before the digest is what says so. Stars depend on the column: after two spaces a
    // star belongs to the name, after one space the first star is the mode mark, so " **star.txt"
    // names "*star.txt". Where a section header disagrees with the list's name the header wins, so
    // a 64-digit line under "# SHA512 HASH" gives nothing.
    const Case cases[] = {
        {"GNU, text mode", File::Sha256Sums, kSha256 + "  " + kName + "\n", idOf("SHA256"), kSha256},
        {"GNU, binary mode", File::Sha256Sums, kSha256 + " *" + kName + "\n", idOf("SHA256"), kSha256},
        {"GNU, one space", File::Sha256Sums, kSha256 + " " + kName + "\n", idOf("SHA256"), kSha256},
        {"GNU, ./name", File::Sha256Sums, kSha256 + "  ./" + kName + "\n", idOf("SHA256"), kSha256},
        {"GNU, upper case", File::Sha256Sums, upper(kSha256) + "  " + kName + "\n", idOf("SHA256"), kSha256},
        {"GNU, CRLF", File::Sha256Sums, kSha256 + "  " + kName + "\r\n", idOf("SHA256"), kSha256},
        {"GNU, byte-order mark", File::Sha256Sums, bom + kSha256 + "  " + kName + "\n", idOf("SHA256"), kSha256},
        {"GNU, no line end", File::Sha256Sums, kSha256 + "  " + kName, idOf("SHA256"), kSha256},
        {"GNU, among comments, blanks and others", File::Sha256Sums,
         "# SHA-256\n\n   \n" + std::string(64, '0') + "  other.txt\n" + kSha256 + "  " + kName + "\n", idOf("SHA256"),
         kSha256},
        {"GNU, another file's line", File::Sha256Sums, kSha256 + "  other.txt\n", 0, ""},
        {"GNU, the name in a folder", File::Sha256Sums, kSha256 + "  sub/" + kName + "\n", 0, ""},
        {"GNU, the name with a space more", File::Sha256Sums, kSha256 + "  " + kName + " \n", 0, ""},
        {"GNU, a digest of another length", File::Sha256Sums, kMd5 + "  " + kName + "\n", 0, ""},
        {"GNU, a digest cut short", File::Sha256Sums, kSha256.substr(0, 63) + "  " + kName + "\n", 0, ""},
        {"GNU, a leading * in the name (text mode)", File::Sha256Sums, kSha256 + "  *star.txt\n", idOf("SHA256"),
         kSha256, "*star.txt"},
        {"GNU, a leading * in the name (binary mode)", File::Sha256Sums, kSha256 + " **star.txt\n", idOf("SHA256"),
         kSha256, "*star.txt"},
        {"GNU, escaped backslash and line break", File::Md5Sums, "\\" + kMd5 + "  a\\\\b\\nc\n", idOf("MD5"), kMd5,
         "a\\b\nc"},
        {"GNU, an unknown escape", File::Md5Sums, "\\" + kMd5 + "  a\\tb\n", 0, "", "a\\tb"},
        {"GNU, nothing names the algorithm", File::Checksum, kMd5 + "  " + kName + "\n", kGuessed, kMd5},
        {"GNU, 128 digits and nothing names the algorithm", File::Checksum, kSha512 + "  " + kName + "\n", kGuessed,
         kSha512},
        {"a section header names the lines under it", File::Checksum, "# SHA512 HASH\n" + kSha512 + "  " + kName + "\n",
         idOf("SHA512"), kSha512},
        {"a section of a digest that only verification computes", File::Checksum,
         "# BLAKE2B HASH\n" + kSha512 + "  " + kName + "\n", vdigestId("BLAKE2b-512"), kSha512},
        {"a section of a digest the program does not compute", File::Checksum,
         "# BLAKE3 HASH\n" + kSha256 + "  " + kName + "\n", 0, ""},
        {"the next section header ends the last", File::Checksum,
         "# BLAKE3 HASH\n" + std::string(64, 'a') + "  " + kName + "\n# SHA512 HASH\n" + kSha512 + "  " + kName + "\n",
         idOf("SHA512"), kSha512},
        {"a tag of a digest that only verification computes", File::Checksum,
         "SHA3-256 (" + kName + ") = " + kSha256 + "\n", vdigestId("SHA3-256"), kSha256},
        {"OpenSSL's tag of one", File::Checksum, "SHA2-512/256(" + kName + ")= " + kSha256 + "\n",
         vdigestId("SHA-512/256"), kSha256},
        {"a tag of one held to its length", File::Checksum, "BLAKE2b (" + kName + ") = " + kSha256 + "\n", 0, ""},
        {"a tag the program does not compute", File::Checksum, "BLAKE3 (" + kName + ") = " + kSha256 + "\n", 0, ""},
        {"a list named for SHA-3: the length says which", File::Sha3Sums, kSha512 + "  " + kName + "\n",
         vdigestId("SHA3-512"), kSha512},
        {"a section header in lower case, CRLF", File::Checksum, "#  sha256 hash \r\n" + kSha256 + "  " + kName + "\r\n",
         idOf("SHA256"), kSha256},
        {"a comment that is no header keeps the section", File::Checksum,
         "# SHA512 HASH\n# made by hand\n" + kSha512 + "  " + kName + "\n", idOf("SHA512"), kSha512},
        {"a section over the list's name", File::Sha256Sums,
         "# SHA512 HASH\n" + kSha256 + "  " + kName + "\n" + kSha512 + "  " + kName + "\n", idOf("SHA512"), kSha512},
        {"a tag over the section", File::Checksum, "# BLAKE2B HASH\nSHA512 (" + kName + ") = " + kSha512 + "\n",
         idOf("SHA512"), kSha512},
        {"a header of a tag of no digest's form", File::Checksum, "# SHA 512 HASH\n" + kSha512 + "  " + kName + "\n",
         kGuessed, kSha512},
        {"GNU, a length no result has", File::Checksum, std::string(56, 'a') + "  " + kName + "\n", 0, ""},
        {"BSD tagged", File::Checksum, "SHA256 (" + kName + ") = " + kSha256 + "\n", idOf("SHA256"), kSha256},
        {"BSD tagged, the tag before the file's name", File::Md5Sums, "SHA512 (" + kName + ") = " + kSha512 + "\n",
         idOf("SHA512"), kSha512},
        {"BSD tagged, ./name, CRLF", File::Checksum, "MD5 (./" + kName + ") = " + kMd5 + "\r\n", idOf("MD5"), kMd5},
        {"BSD tagged, a parenthesis in the name", File::Checksum, "MD5 (a) = (b)) = " + kMd5 + "\n", idOf("MD5"), kMd5,
         "a) = (b)"},
        {"BSD tagged, escaped line break and backslash", File::Checksum,
         "\\SHA256 (name\\nwith\\\\esc) = " + kSha256 + "\n", idOf("SHA256"), kSha256, "name\nwith\\esc"},
        {"BSD tagged, escaped, the escapes not undone is another name", File::Checksum,
         "\\SHA256 (name\\nwith\\\\esc) = " + kSha256 + "\n", 0, "", "name\\nwith\\\\esc"},
        {"BSD tagged, an unknown escape", File::Checksum, "\\MD5 (a\\tb) = " + kMd5 + "\n", 0, "", "a\\tb"},
        {"BSD tagged, an escaped tag that only verification computes", File::Checksum,
         "\\BLAKE2b (a\\nb) = " + kSha512 + "\n", vdigestId("BLAKE2b-512"), kSha512, "a\nb"},
        {"BSD tagged, wrong length", File::Checksum, "SHA256 (" + kName + ") = " + kMd5 + "\n", 0, ""},
        {"OpenSSL", File::Checksum, "SHA2-256(" + kName + ")= " + kSha256 + "\n", idOf("SHA256"), kSha256},
        {"OpenSSL, old tag", File::Checksum, "SHA256(" + kName + ")= " + kSha256 + "\n", idOf("SHA256"), kSha256},
        {"OpenSSL, MD5", File::Checksum, "MD5(" + kName + ")= " + upper(kMd5) + "\n", idOf("MD5"), kMd5},
        {"tag SHA512/256", File::Checksum, "SHA512/256 (" + kName + ") = " + kSha256 + "\n", vdigestId("SHA-512/256"),
         kSha256},
        {"tag SHA3-256 in a list named for SHA-256", File::Sha256Sums, "SHA3-256 (" + kName + ") = " + kSha256 + "\n",
         vdigestId("SHA3-256"), kSha256},
        {"tag BLAKE2b", File::Checksum, "BLAKE2b (" + kName + ") = " + kSha512 + "\n", vdigestId("BLAKE2b-512"), kSha512},
        {"OpenSSL's BLAKE2b tag", File::Checksum, "BLAKE2b512(" + kName + ")= " + kSha512 + "\n",
         vdigestId("BLAKE2b-512"), kSha512},
        {"unknown tag BLAKE3", File::Checksum, "BLAKE3 (" + kName + ") = " + kSha256 + "\n", 0, ""},
        {"SFV", File::OwnSfv, "; made by hand\n" + kName + " 352441C2\n", idOf("CRC32"), "352441c2"},
        {"SFV, leading zeros and lower case", File::OwnSfv, kName + "   0000abcd\r\n", idOf("CRC32"), "0000abcd"},
        {"SFV, another file", File::OwnSfv, "other.txt 352441C2\n", 0, ""},
        {"SFV, seven digits", File::OwnSfv, kName + " 352441C\n", 0, ""},
        {"SFV lines in a CHECKSUM file", File::Checksum, kName + " 352441C2\n", idOf("CRC32"), "352441c2"},
        {"a digest alone in the file's own sums file", File::OwnSha256, kSha256 + "\n", idOf("SHA256"), kSha256},
        {"a digest alone, with a mark and spaces", File::OwnMd5, bom + "  " + upper(kMd5) + " \r\n", idOf("MD5"), kMd5},
        {"a digest alone of another length", File::OwnSha256, kMd5 + "\n", 0, ""},
        {"a digest alone in a list of many files", File::Sha256Sums, kSha256 + "\n", 0, ""},
        {"a line for another file in the own sums file", File::OwnSha256, kSha256 + "  other.txt\n", 0, ""},
        {"empty", File::Sha256Sums, "", 0, ""},
        {"only a byte-order mark", File::Sha256Sums, bom, 0, ""},
        {"line ends only", File::Checksum, "\n\r\n\n", 0, ""},
        {"a NUL in the name", File::Sha256Sums, kSha256 + "  data file.txt" + std::string(1, '\0') + "\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The format points into c.name, which lives in the table for the whole loop. It must be
        // built anew for each row, as both the kind of file and the name may change.
        const SUMS_FORMAT format = formatOf(c.file, c.name);
        EXPECTED_DIGEST found[4];
        std::memset(found, 0, sizeof(found));
        // The 3 is an arbitrary source number that the reader has to hand back with the digest,
        // checked at the end of the loop. The last 4 is the room in found and must match the
        // array's size.
        const int count = ParseSumsText(&format, reinterpret_cast<const BYTE*>(c.text.data()), c.text.size(), 3,
                                        found, 4);
        // With nothing found there is no first entry to look at, so the row ends here. The count
        // is still checked, as these rows are the ones that show what must be refused.
        if (c.algorithm == 0) {
            EXPECT_EQ(count, 0);
            continue;
        }
        // An assertion that ends the test, since the checks below read found[0]. The rows after a
        // wrong count are therefore not run.
        ASSERT_EQ(count, 1);
        EXPECT_EQ(found[0].guessed != FALSE, c.algorithm == kGuessed);
        // A guessed digest carries no identifier, so kGuessed is turned back into the 0 that the
        // reader leaves there.
        EXPECT_EQ(found[0].algorithm, c.algorithm == kGuessed ? 0 : c.algorithm);
        // What it is of: a shown row, or a verification-only digest, never both.
        if (c.algorithm != kGuessed) {
            // VdigestOfId gives null for a shown row's identifier, so this line also checks that
            // vdigest is null for a shown row.
            EXPECT_EQ(found[0].vdigest, VdigestOfId(c.algorithm));
            // The other half of the pair: row must be null for a verification-only digest, and
            // otherwise the very row that the identifier leads to. Pointers are compared, so a
            // copy of the row would fail.
            EXPECT_EQ(found[0].row, VdigestOfId(c.algorithm) != nullptr ? nullptr
                                                                                 : VerifyRowOfId(c.algorithm));
        }
        EXPECT_EQ(hexOf(found[0]), c.value);
        EXPECT_EQ(found[0].source, 3);
    }
}

TEST(SumsReader, KeepsNoMoreThanItIsGivenRoomFor) {
    std::string text;
    // The ten lines are the same, and the reader is not expected to merge them: the three places
    // are filled by the first three. Text that was copied is treated otherwise, as the 7-Zip
    // output below repeats one digest and must give it once.
    for (int i = 0; i < 10; ++i) text += kMd5 + "  " + kName + "\n";
    const SUMS_FORMAT format = formatOf(File::Md5Sums, kName);
    EXPECTED_DIGEST found[3];
    // The result is the number of digests stored, 3, and not the 10 that matched. A caller may
    // thus use it as the bound of a loop over found.
    EXPECT_EQ(ParseSumsText(&format, reinterpret_cast<const BYTE*>(text.data()), text.size(), 1, found, 3), 3);
}

// Random bytes, NULs and long lines among them, are nobody's digest, and are read within bounds
// (the sanitizers see to the bounds).
TEST(SumsReader, GarbageAndBinaryBytesGiveNothing) {
    // A fixed seed makes the bytes the same on each run and each platform, as the standard defines
    // the sequence of this generator. A failure can therefore be repeated.
    std::mt19937 random(17);
    // The kinds differ in what they let through: a file's own sums file may hold a digest with no
    // name beside it, an SFV puts the name first, and a Checksum file accepts several forms at
    // once.
    for (File file : {File::Sha256Sums, File::Checksum, File::OwnSha256, File::OwnSfv}) {
        std::string bytes(1 << 16, '\0');
        // The cast keeps the low eight bits of each 32-bit number, so any byte value can turn up,
        // line feeds and NULs too.
        for (char& b : bytes) b = static_cast<char>(random());
        const SUMS_FORMAT format = formatOf(file, kName);
        EXPECTED_DIGEST found[4];
        EXPECT_EQ(ParseSumsText(&format, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), 1, found, 4), 0);
    }
}

// "ALG:hex" for each expected digest, in the order the text gives them; "?:hex" for a guessed one.
std::string copiedOf(const std::string& text, const std::string& name = kName) {
    // Turns a whole result into one string, so that a single comparison covers the count, the
    // order, the algorithms and the values. Nothing found gives an empty string, which is how the
    // table writes a text that must be refused.
    EXPECTED_DIGEST found[COPIED_MAX];
    std::memset(found, 0, sizeof(found));
    const int count = ParseCopiedText(name.c_str(), name.size(), text.data(), text.size(), found, COPIED_MAX);
    std::string out;
    for (int i = 0; i < count; ++i) {
        const EXPECTED_DIGEST& e = found[i];
        // The guessed flag is tested first because a guessed digest has no algorithm to compare. A
        // verification-only digest falls through to the empty string and gets its name below.
        const char* alg = e.guessed                          ? "?"
                          : e.algorithm == idOf("MD5")          ? "MD5"
                          : e.algorithm == idOf("SHA1")         ? "SHA1"
                          : e.algorithm == idOf("SHA256")      ? "SHA256"
                          : e.algorithm == idOf("SHA384")      ? "SHA384"
                          : e.algorithm == idOf("SHA512")      ? "SHA512"
                          : e.algorithm == idOf("CRC32")  ? "CRC32"
                                                             : "";
        std::string said = alg;
        // The name is wide text and is cut to one byte per character, which is enough for names in
        // ASCII such as "SHA3-256". A shown row has no vdigest and keeps the tag chosen above.
        if (!e.guessed && e.vdigest != nullptr)
            for (const WCHAR* c = e.vdigest->name; *c != 0; ++c) said += static_cast<char>(*c);
        // A blank goes between entries but not before the first, so two digests read "SHA256:...
        // SHA512:..." and one has no stray space that would spoil the comparison.
        out += (out.empty() ? "" : " ") + said + ":" + hexOf(e);
    }
    return out;
}

// Each form people copy a digest in, and each text that must give nothing.
TEST(CopiedText, TakesTheFormsPeopleCopyAndNothingElse) {
    const std::string sha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
    // The SRI rows give this value in base64: 64 characters of 6 bits are 48 bytes, or the 96
    // hexadecimal digits here. Under "sha256-", which needs 32 bytes, the same text must give
    // nothing.
    const std::string sha384 =
        "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7";
    // Writes a digest in upper case in groups of width digits, as some tools print it: width 8 for
    // the gpg case, width 2 for certutil's separate bytes.
    auto spaced = [](const std::string& hex, size_t width) {
        std::string out;
        // The blank goes before each group but the first. With width 8, 64 digits become 71
        // characters, and the blank before the eighth group is at index 62. The gpg case cuts
        // there: substr(0, 62) is seven groups and substr(63) the last, so the line break replaces
        // that one blank.
        for (size_t i = 0; i < hex.size(); i += width) out += (i ? " " : "") + upper(hex.substr(i, width));
        return out;
    };
    // The same value with two outcomes: g where only the length speaks for the algorithm, named
    // where the text itself says SHA-256. A GNU line belongs to the first kind, as it holds a
    // digest and a name but no algorithm.
    const std::string g = "?:" + kSha256, named = "SHA256:" + kSha256;
    // The rows have no name column, so each is judged for "data file.txt". A Windows path counts
    // by its last part, which is why C:\Users\me\data file.txt is accepted and
    // C:\Users\me\other.bin is not. The limit on lines leaves room for blank ones: 7-Zip's output
    // has 14 lines, 4 of them blank, and must be read, while 12 lines with text must not. Two
    // values of different lengths are both kept, but two different values of one length cancel
    // each other.
    const struct {
        const char* what;
        std::string text;
        std::string expected;  // "" for nothing
    } cases[] = {
        // A digest alone, and the CRC-32 as the field writes it.
        {"a digest", kSha256, g},
        {"a digest in white space, upper case", " \t" + upper(kSha256) + "\r\n", g},
        {"an MD5", kMd5, "?:" + kMd5},
        {"a CRC-32 as the field writes it", "0x352441C2", "CRC32:352441c2"},
        {"a short CRC-32, lower case", "0xabcd", "CRC32:0000abcd"},
        {"a CRC-32 of nine digits", "0x0352441C2", ""},
        {"a bare 8-digit text", "352441C2", ""},
        {"a length no result has", std::string(63, 'a'), ""},
        // Sums lines.
        {"a GNU line naming the file", kSha256 + "  " + kName, g},
        {"a BSD line naming the file", "MD5 (" + kName + ") = " + kMd5 + "\n", "MD5:" + kMd5},
        {"a line naming another file", kSha256 + "  other.txt", ""},
        {"two lines naming the file, two lengths", kSha256 + "  " + kName + "\n" + kMd5 + "  " + kName,
         g + " ?:" + kMd5},
        {"a digest and a word after it", kSha256 + " ok", ""},
        {"a BSD line wrapped by a mail reader", "SHA256 (" + kName + ") =\n  " + kSha256, named},
        {"a BSD line wrapped inside its digest", "SHA256 (" + kName + ") = " + kSha256.substr(0, 40) + "\n" +
                                                       kSha256.substr(40),
         named},
        {"gpg --print-md", kName + ": " + spaced(kSha256, 8).substr(0, 62) + "\n               " +
                               spaced(kSha256, 8).substr(63), named.substr(0, 0) + g},
        // Prefixes and SRI.
        {"GitHub's sha256:", "sha256:" + kSha256, named},
        {"sha512:", "sha512:" + kSha512, "SHA512:" + kSha512},
        {"pip's --hash=", "--hash=sha256:" + kSha256, named},
        {"SHA256=", "SHA256=" + upper(kSha256), named},
        {"a prefix held to its length", "sha256:" + kMd5, ""},
        {"a prefix of a digest that only verification computes", "sha3-256:" + kSha256, "SHA3-256:" + kSha256},
        {"a prefix of a digest the program does not compute", "blake3:" + kSha256, ""},
        {"SRI", "sha384-ywB1P0WjXou1oD1pmsZQBycsMqsO3tFjGotgWkP/W+2AhgcroefMI1i67KE0yCWn", "SHA384:" + sha384},
        {"SRI of the wrong length", "sha256-ywB1P0WjXou1oD1pmsZQBycsMqsO3tFjGotgWkP/W+2AhgcroefMI1i67KE0yCWn", ""},
        // Labels.
        {"a label, a triple-click's blank line", "SHA256: " + kSha256 + "\n\n", named},
        {"SHA-256 and a colon", "SHA-256: " + kSha256, named},
        {"SHA-256 without one", "SHA-256 " + kSha256, named},
        {"a label of a digest that only verification computes", "SHA3-256: " + kSha256, "SHA3-256:" + kSha256},
        {"a label of one held to its length", "BLAKE2b: " + kSha256, ""},
        {"a label of a digest the program does not compute", "XXH128: " + std::string(32, 'a'), ""},
        {"a label held to its length", "SHA256: " + sha1, ""},
        {"7-Zip's line", "SHA256 for data:   " + upper(kSha256), named},
        {"7-Zip's CRC-32", "CRC32  for data:    352441C2", "CRC32:352441c2"},
        {"7-Zip's whole output",
         "7-Zip 23.01 (x64) : Copyright (c) 1999-2023 Igor Pavlov : 2023-06-20\n\nScanning\n1 file, 3 bytes (1 KiB)\n\n"
         "SHA256                                                                Size  Name\n"
         "---------------------------------------------------------------- ------------  ------------\n" +
             kSha256 + "            3  " + kName + "\n" +
             "---------------------------------------------------------------- ------------  ------------\n" +
             kSha256 + "            3\n\nSize: 3\n\nSHA256 for data:   " + kSha256 + "\n",
         named},
        {"certutil", "SHA256 hash of " + kName + ":\n" + kSha256 + "\nCertUtil: -hashfile command completed successfully.",
         named},
        {"older certutil, bytes apart", "SHA256 hash of C:\\Users\\me\\" + kName + ":\n" + spaced(kSha256, 2) +
                                           "\nCertUtil: -hashfile command completed successfully.",
         named},
        {"certutil for another file", "SHA256 hash of other.bin:\n" + kSha256 + "\nCertUtil: -hashfile command completed successfully.",
         ""},
        {"Get-FileHash's table", "\nAlgorithm       Hash                                                                   Path\n"
                                  "---------       ----                                                                   ----\n"
                                  "SHA256          " + upper(kSha256) + "       C:\\Users\\me\\" + kName + "\n\n",
         named},
        {"Get-FileHash's row for another file", "SHA256          " + upper(kSha256) + "       C:\\Users\\me\\other.bin", ""},
        {"Get-FileHash as a list", "Algorithm : SHA256\nHash      : " + upper(kSha256) + "\nPath      : C:\\x\\" + kName,
         named},
        {"a release-notes block", "Filename:\n" + kName + "\nSHA256 Hash:\n" + kSha256, named},
        {"a release-notes block for another file", "Filename:\nother.iso\nSHA256 Hash:\n" + kSha256, ""},
        {"a page that gives two digests", "SHA256: " + kSha256 + "\nSHA512: " + kSha512, named + " SHA512:" + kSha512},
        // What gives nothing.
        {"two different digests of one length", kSha256 + "\n" + std::string(64, 'e'), ""},
        {"more than ten lines", std::string(11, 'x') + "\n" + "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n" + kSha256, ""},
        {"nothing but white space", " \n\t ", ""},
        {"eight digits after a label of another length", "SHA256: 352441C2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(copiedOf(c.text), c.expected);
    }
}

// UTF-16 in either order of bytes becomes UTF-8: pairs as one character, half of a pair alone as
// U+FFFD, a last odd byte dropped; a text without the mark is no UTF-16.
TEST(ListText, Utf16IsDecodedToUtf8) {
    // Each text is built with an explicit length, because a string made from a bare literal would
    // end at its first NUL. Some literals are split in two so that a letter such as a or b is not
    // taken as a further digit of the \x escape before it. In the second row the units D83D and
    // DE00 make 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in UTF-8.
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {std::string("\xFF\xFE" "a\0\xE9\0", 6), "a\xC3\xA9"},
        {std::string("\xFE\xFF\0a\xD8\x3D\xDE\x00", 8), "a\xF0\x9F\x98\x80"},
        {std::string("\xFF\xFE\x3D\xD8" "b\0", 6), "\xEF\xBF\xBD" "b"},
        {std::string("\xFF\xFE" "c\0d", 5), "c"},
    };
    for (const auto& c : cases) {
        // The decoder is given no size for its output, so the room must be enough beforehand. A
        // 2-byte unit becomes at most 3 bytes of UTF-8, and a pair turns 4 bytes into 4, hence the
        // factor 3/2; the 4 is to spare.
        std::string out(c.bytes.size() * 3 / 2 + 4, '\0');
        size_t size = 0;
        ASSERT_TRUE(DecodeUtf16Text(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size(),
                                    reinterpret_cast<BYTE*>(out.data()), &size));
        // Only the first size bytes are the text. The rest of out is still the filling, and
        // comparing all of it would fail.
        EXPECT_EQ(out.substr(0, size), c.text);
    }
    size_t size = 0;
    BYTE out[8];
    // Two bytes would make one whole unit, so it is the missing mark and not the length that must
    // cause the refusal.
    EXPECT_FALSE(DecodeUtf16Text(reinterpret_cast<const BYTE*>("ab"), 2, out, &size));
}

// What of a list file is read as its lines: all of a plain one; of a clear-signed one only the
// text between its armour header's empty line and its signature, wherever the block begins (lines
// around it are not signed, and are not read even where the signature cannot be checked); and
// nothing of an OpenPGP signature or message.
TEST(ListText, OfAClearSignedListOnlyTheSignedTextIsRead) {
    const std::string block = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nsigned line\n"
                              "-----BEGIN PGP SIGNATURE-----\n\nAAAA\n-----END PGP SIGNATURE-----\n";
    const struct {
        const char* what;
        std::string bytes;
        bool list;
        std::string text;
    } cases[] = {
        {"a plain list", "abc  x\n", true, "abc  x\n"},
        {"a clear-signed list", block, true, "signed line\n"},
        {"after a byte-order mark and blank lines", "\xEF\xBB\xBF\n \n" + block, true, "signed line\n"},
        {"after unsigned lines", "unsigned line\n" + block, true, "signed line\n"},
        {"with lines after it", block + "unsigned line\n", true, "signed line\n"},
        {"Windows' line ends", "-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA256\r\n\r\nsigned\r\n"
                               "-----BEGIN PGP SIGNATURE-----\r\n", true, "signed\r\n"},
        {"an armoured signature", "-----BEGIN PGP SIGNATURE-----\n\nAAAA\n", false, ""},
        {"an armoured message", "-----BEGIN PGP MESSAGE-----\n\nAAAA\n", false, ""},
        {"a binary signature", std::string("\x89\x01\x33", 3), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t start = 0, end = 0;
        const auto* data = reinterpret_cast<const BYTE*>(c.bytes.data());
        // An assertion, because start and end are of use only when the call says there is a list.
        // For a signature or a message they are not looked at.
        ASSERT_EQ(FindListText(data, c.bytes.size(), &start, &end) != FALSE, c.list);
        if (c.list) {
            // The offsets count from the first byte of the file, any byte-order mark included, and
            // end is one past the last byte. The data itself stays as it was, so the caller picks
            // out the part to read.
            EXPECT_EQ(c.bytes.substr(start, end - start), c.text);
        }
    }
}

// A CRC-32 compares as a number: the field's "0xABCD" is an SFV's "0000ABCD".
TEST(ResultText, ReadsAsTheValueItsRowCompares) {
    const VERIFY_ROW* crc = VerifyRowOfId(idOf("CRC32"));
    const VERIFY_ROW* md5 = VerifyRowOfId(idOf("MD5"));
    ASSERT_NE(crc, nullptr);
    ASSERT_NE(md5, nullptr);
    // Large enough for any row's value, since the call takes no size for the buffer and reports
    // the length it wrote through size.
    BYTE value[VERIFY_DIGEST_MAX];
    DWORD size = 0;
    // Four digits fill only half of a CRC-32, so the value is padded on the left to 00 00 AB CD,
    // the highest byte first.
    ASSERT_TRUE(ParseResultText(crc, L"0xABCD", value, &size));
    EXPECT_EQ(size, 4u);
    // The OR of the two bytes is 0 only if both are, so one check covers the padding.
    EXPECT_EQ(value[0] | value[1], 0);
    EXPECT_EQ(value[2], 0xAB);
    EXPECT_EQ(value[3], 0xCD);
    // An empty field is no value. Read as the number 0 it would compare equal to an SFV line that
    // gives 00000000.
    EXPECT_FALSE(ParseResultText(crc, L"", value, &size));
    EXPECT_TRUE(ParseResultText(md5, L"900150983cd24fb0d6963f7d28e17f72", value, &size));
    EXPECT_EQ(size, 16u);
    // One digit short, 31 instead of 32. A digest is compared as bytes and gets no leading zeros,
    // unlike the CRC-32 above, so a value cut short must be refused.
    EXPECT_FALSE(ParseResultText(md5, L"900150983cd24fb0d6963f7d28e17f7", value, &size));
    EXPECT_FALSE(ParseResultText(md5, L"", value, &size));
}

}  // namespace
