// The verification-only digests, row by row of their table: published vectors, OpenSSL's result
// on random data fed in random pieces, and the finishes' buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/vdigests.h"
#include "own_digests.h"

namespace {

// Each character is cut to a char by a plain cast, so the result is only right for ASCII text,
// such as hex digits and the row names compared here.
std::string narrow(const WCHAR* text)
{
    std::string out;
    for (; *text != 0; text++)
        out += (char)*text;
    return out;
}

// Gives a reference into g_vdigests itself, not a copy, so a caller may compare its address with
// what FindVdigestByTag returns.
const VDIGEST& rowNamed(const char* name)
{
    for (const VDIGEST& row : g_vdigests)
        if (narrow(row.name) == name)
            return row;
    // ADD_FAILURE marks the test failed without returning. The fatal ASSERT macros can't be used
    // in a function that returns a value, so the first row is returned to let the caller run on.
    ADD_FAILURE() << "no row " << name;
    return g_vdigests[0];
}

// The digest text of data given in pieces of the lengths listed (the rest in one last step).
std::string digestText(const VDIGEST& row, const BYTE* data, size_t length, const std::vector<size_t>& pieces = {})
{
    // A new state for each call, so no digest depends on the one before.
    VDIGEST_STATE state;
    // Zeroed so that, should finish fail and write nothing, narrow still meets a terminator and
    // gives an empty text.
    WCHAR text[VDIGEST_TEXT_SIZE] = {0};
    size_t done = 0;
    EXPECT_EQ(row.begin(&state), 0u);
    // The pieces must not add up to more than length: length - done below is unsigned and would
    // wrap to a huge count.
    for (size_t piece : pieces) {
        EXPECT_EQ(row.step(&state, data + done, piece), 0u);
        done += piece;
    }
    // This step is made even when nothing is left, so a step of 0 bytes must be accepted. With no
    // pieces listed it carries the whole input.
    EXPECT_EQ(row.step(&state, data + done, length - done), 0u);
    EXPECT_EQ(row.finish(&state, text, VDIGEST_TEXT_SIZE), 0u);
    return narrow(text);
}

std::string opensslText(const VDIGEST& row, const BYTE* data, size_t length)
{
    BYTE digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // EVP_Digest returns 1 on success, unlike the row functions, which return 0, and sets size to
    // the digest's length in bytes.
    EXPECT_EQ(EVP_Digest(data, length, digest, &size, qtest::opensslDigestOf(row), nullptr), 1);
    return qtest::hexOf(digest, size);
}

// ---------------------------------------------------------------------------------------------

struct Vector {
    const char* row;
    // A std::string, so that the length comes with the text and the empty message needs no special
    // case.
    std::string input;
    const char* digest;
};

// The empty text, "abc", and where published the 448-bit (SHA-224, SHA3) or 896-bit (SHA-512/256)
// messages.
TEST(OwnDigests, GivePublishedVectors)
{
    const std::string m448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::string m896 =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
    const Vector vectors[] = {
        {"BLAKE2b-512", "",
         "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee585313896444934eb04b903a685b1448"
         "b755d56f701afe9be2ce"},
        {"BLAKE2b-512", "abc",
         "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8db"
         "f1925ab92386edd4009923"},
        {"BLAKE2s-256", "", "69217a3079908094e11121d042354a7c1f55b6482ca1a51e1b250dfd1ed0eef9"},
        {"BLAKE2s-256", "abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
        {"SHA3-224", "", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
        {"SHA3-224", "abc", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
        {"SHA3-224", m448, "8a24108b154ada21c9fd5574494479ba5c7e7ab76ef264ead0fcce33"},
        {"SHA3-256", "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
        {"SHA3-256", "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {"SHA3-256", m448, "41c0dba2a9d6240849100376a8235e2c82e1b9998a999e21db32dd97496d3376"},
        {"SHA3-384", "",
         "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004"},
        {"SHA3-384", "abc",
         "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
        {"SHA3-384", m448,
         "991c665755eb3a4b6bbdfb75c78a492e8c56a22c5c4d7e429bfdbc32b9d4ad5aa04a1f076e62fea19eef51acd0657c22"},
        {"SHA3-512", "",
         "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402c3ac558f500199d95b6"
         "d3e301758586281dcd26"},
        {"SHA3-512", "abc",
         "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf4"
         "08d5a56592f8274eec53f0"},
        {"SHA3-512", m448,
         "04a371e84ecfb5b8b77cb48610fca8182dd457ce6f326a0fd3d7ec2f1e91636dee691fbe0c985302ba1b0d8dc78c086346b533b49c03"
         "0d99a27daf1139d6e75e"},
        {"SHA-224", "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {"SHA-224", "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {"SHA-224", m448, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
        {"SHA-512/256", "", "c672b8d1ef56ed28ab87c3622c5114069bdd3ad7b8f9737498d0c01ecef0967a"},
        {"SHA-512/256", "abc", "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},
        {"SHA-512/256", m896, "3928e184fb8690f840da3988121d31be65cb9d3ef83ee6146feac861e19b563a"},
    };
    for (const Vector& v : vectors) {
        const VDIGEST& row = rowNamed(v.row);
        const BYTE* data = reinterpret_cast<const BYTE*>(v.input.data());
        EXPECT_EQ(digestText(row, data, v.input.size()), v.digest) << v.row << " of \"" << v.input << "\"";
        // Checks the row's declared size against the published text: SHA3-224 has 56 hex digits,
        // so digestBytes must be 28.
        EXPECT_EQ(strlen(v.digest), 2u * row.digestBytes) << v.row;
    }
}

// Random data of lengths around each family's block sizes and past them, in random pieces (empty
// ones too), against OpenSSL's digest of the whole; the text and the bytes finishes agree.
TEST(OwnDigests, AgreeWithOpenSSLOnAnySplit)
{
    // The fixed seed gives the same data on every run, so a failure can be repeated.
    std::mt19937_64 random(20270102);
    std::vector<BYTE> data(300000);
    for (BYTE& b : data)
        b = (BYTE)random();
    // SHA-2 padding needs a 0x80 byte and a length field. With 64-byte blocks, 55 + 1 + 8 just
    // fills one and 56 spills into a second; with 128-byte blocks the same happens at 111 and 112.
    // The SHA3 block sizes are 144, 136, 104 and 72 bytes for 224, 256, 384 and 512 bits. BLAKE2
    // treats its last block specially, so exact multiples of 64 and 128 matter too.
    const size_t lengths[] = {0, 1, 55, 56, 63, 64, 65, 71, 72, 73, 103, 104, 105, 111, 112, 127, 128, 129,
                              135, 136, 137, 143, 144, 145, 168, 255, 256, 257, 1000, 4099, 65536, 299999};
    // Pieces mostly short, so that the buffered part of a block meets every offset.
    std::uniform_int_distribution<size_t> shortPiece(0, 150), anyPiece(0, 70000);

    for (const VDIGEST& row : g_vdigests) {
        SCOPED_TRACE(narrow(row.name));
        for (size_t length : lengths) {
            const std::string expected = opensslText(row, data.data(), length);
            // Fatal, since a wrong OpenSSL digest or digestBytes would make the comparisons below
            // meaningless.
            ASSERT_EQ(expected.size(), 2u * row.digestBytes);
            EXPECT_EQ(digestText(row, data.data(), length), expected) << length << " bytes in one step";
            // Trials 0 and 2 draw short pieces, 1 and 3 draw from the wide range.
            for (int trial = 0; trial < 4; trial++) {
                std::vector<size_t> pieces;
                size_t done = 0;
                while (true) {
                    size_t piece = (trial % 2 == 0) ? shortPiece(random) : anyPiece(random);
                    // A piece that would overrun is dropped and ends the list; digestText feeds
                    // the rest. For length 100, draws of 60 and 55 give one piece of 60 and a last
                    // step of 40. A piece ending exactly at length is kept, and the last step may
                    // then be empty.
                    if (done + piece > length)
                        break;
                    pieces.push_back(piece);
                    done += piece;
                }
                EXPECT_EQ(digestText(row, data.data(), length, pieces), expected)
                    << length << " bytes in " << pieces.size() + 1 << " steps";
            }
            VDIGEST_STATE state;
            BYTE digest[VDIGEST_MAX_BYTES];
            row.begin(&state);
            row.step(&state, data.data(), length);
            // The capacity is exactly digestBytes: the bytes finish needs no room for a
            // terminator.
            ASSERT_EQ(row.finishBytes(&state, digest, row.digestBytes), 0u);
            EXPECT_EQ(qtest::hexOf(digest, row.digestBytes), expected) << length << " bytes, finished as bytes";
        }
    }
}

// A buffer one short is refused and left as it was, and the state still gives the digest after.
TEST(OwnDigests, FinishRefusesAShortBuffer)
{
    const BYTE abc[] = {'a', 'b', 'c'};
    for (const VDIGEST& row : g_vdigests) {
        SCOPED_TRACE(narrow(row.name));
        VDIGEST_STATE state;
        WCHAR text[VDIGEST_TEXT_SIZE];
        BYTE digest[VDIGEST_MAX_BYTES];
        row.begin(&state);
        row.step(&state, abc, sizeof(abc));
        // '#' is no hex digit, so any digest text written at the start would show.
        wmemset(text, L'#', VDIGEST_TEXT_SIZE);
        memset(digest, 0x5A, sizeof(digest));
        // The capacity counts characters with the terminator: a 32-byte digest is refused at 64
        // and accepted at 65.
        EXPECT_EQ(row.finish(&state, text, 2 * row.digestBytes), (DWORD)ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(row.finishBytes(&state, digest, row.digestBytes - 1), (DWORD)ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(text[0], L'#');
        EXPECT_EQ(digest[0], 0x5A);
        // Runs on the state that was refused twice, so a refusal must come before any padding or
        // other change to it.
        ASSERT_EQ(row.finish(&state, text, 2 * row.digestBytes + 1), 0u);
        EXPECT_EQ(narrow(text), opensslText(row, abc, sizeof(abc)));
    }
}

// Each row is found by each of its tags in any case; the shown digests' names and near misses
// find none.
TEST(OwnDigests, RowsAreFoundByTheirTags)
{
    for (const VDIGEST& row : g_vdigests) {
        // Without this, a row with no tags would leave the loop at once and pass untested.
        ASSERT_NE(row.tags[0], nullptr) << narrow(row.name);
        for (const char* tag : row.tags) {
            // A null entry ends the tags in use.
            if (tag == nullptr)
                break;
            std::string lower(tag), upper(tag);
            for (char& c : lower)
                c = (char)tolower((unsigned char)c);
            for (char& c : upper)
                c = (char)toupper((unsigned char)c);
            // Compares addresses, so a tag shared by two rows fails for one of them.
            EXPECT_EQ(FindVdigestByTag(lower.data(), lower.size()), &row) << lower;
            EXPECT_EQ(FindVdigestByTag(upper.data(), upper.size()), &row) << upper;
        }
    }
    // The length of 8 stops before the blank, so the tag needs no terminator and what follows it
    // is ignored.
    EXPECT_EQ(FindVdigestByTag("SHA3-256 (", 8), &rowNamed("SHA3-256"));
    // "SHA3-25" is one character short of a tag that is found, so a mere prefix must not match.
    for (const char* other : {"SHA256", "SHA512", "SHA-1", "MD5", "BLAKE2", "BLAKE3", "SHA3", "SHA3-25", "SHA224X",
                              "SHA512/25", "B2X", ""})
        EXPECT_EQ(FindVdigestByTag(other, strlen(other)), nullptr) << other;
}

}  // namespace
