// CryptoAPI hashing: published digests of the five algorithms, the buffer protocol of
// CryptGetHashParam, and the error of every misuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "testing.h"
#include "win32.h"

namespace {

// Checks the hashing calls through live handles: known digests, size queries, misuse and injected
// failures. The fixture acquires one provider context before a test and releases it afterwards;
// the tests create hashes on it, feed them data, read the value and destroy them. Misuses and
// faults are tables of named calls, and the last error is cleared before each row runs, so the
// code read afterwards belongs to that row. Reading a hash value finishes the hash, so the order
// of feeding and reading matters throughout.
struct Vector {
    ALG_ID algorithm;
    const char* message;
    const char* digest;
};

// RFC 1321 and FIPS 180-4 example values.
const Vector kVectors[] = {
    {CALG_MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {CALG_MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {CALG_SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {CALG_SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {CALG_SHA_256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {CALG_SHA_256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {CALG_SHA_384, "",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {CALG_SHA_384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {CALG_SHA_512, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {CALG_SHA_512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
};

// Writes two lower-case digits per byte, so the result compares directly with the digest strings:
// bytes 0x0a 0xff become "0aff". A length of 0 gives the empty string.
std::string hex(const BYTE* bytes, DWORD length) {
    std::string text;
    // Two digits and the terminator that snprintf adds; a BYTE never needs more than two digits.
    char pair[3];
    for (DWORD i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

class Crypt : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests use provider without
    // checking it. A verify context has no key container, hence the null name.
    void SetUp() override { ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)); }
    void TearDown() override {
        // Skips the release when SetUp failed, or when a test released the context itself and set
        // the member to 0.
        if (provider != 0) CryptReleaseContext(provider, 0);
        // A fault left over from a test that stopped early would otherwise strike in the next one.
        platform::testing::clearFaults();
    }
    // The caller owns the hash and has to destroy it. EXPECT is used because the ASSERT macros
    // only work in functions returning void.
    HCRYPTHASH newHash(ALG_ID algorithm) {
        HCRYPTHASH hash = 0;
        EXPECT_TRUE(CryptCreateHash(provider, algorithm, 0, 0, &hash));
        return hash;
    }
    // Zero means there is nothing for TearDown to release, so a test that releases this context
    // must set it back to 0.
    HCRYPTPROV provider = 0;
};

// Each row goes through a whole life of a hash: create, feed once, read value, size and algorithm,
// destroy. Size and algorithm are asked after the value, so they must still be readable on a
// finished hash.
TEST_F(Crypt, PublishedDigests) {
    for (const auto& vector : kVectors) {
        const std::string message = vector.message;
        HCRYPTHASH hash = newHash(vector.algorithm);
        ASSERT_NE(hash, 0u);
        // The empty message comes as a null pointer with length 0, as the analysers pass it.
        const BYTE* data = message.empty() ? nullptr : reinterpret_cast<const BYTE*>(message.data());
        ASSERT_TRUE(CryptHashData(hash, data, static_cast<DWORD>(message.size()), 0));
        // Room for far more than the longest digest, 64 bytes for SHA-512. The length goes in as
        // the 2048 bytes available and comes out as the digest's size, 16 for MD5.
        BYTE value[2048] = {};
        DWORD length = sizeof(value);
        ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0));
        // Formats only the bytes reported, so a wrong length fails here as surely as a wrong byte.
        EXPECT_EQ(hex(value, length), vector.digest) << vector.algorithm << " '" << message << "'";

        DWORD size = 0, algorithm = 0, field = sizeof(DWORD);
        EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &field, 0));
        // The size is in bytes, not bits: 20 for SHA-1, the same number the value query gave.
        EXPECT_EQ(size, length);
        // The call writes the length back, so it is set again before the next query.
        field = sizeof(DWORD);
        EXPECT_TRUE(CryptGetHashParam(hash, HP_ALGID, reinterpret_cast<BYTE*>(&algorithm), &field, 0));
        EXPECT_EQ(algorithm, vector.algorithm);
        EXPECT_TRUE(CryptDestroyHash(hash));
    }
}

// Feeding "a", nothing and "bc" must give the digest of "abc", which shows that state carries over
// between calls and that an empty piece changes nothing.
TEST_F(Crypt, DataInPiecesAndTheFullProvider) {
    HCRYPTPROV full = 0;
    ASSERT_TRUE(CryptAcquireContextW(&full, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    // Both contexts are open at once under different handles, so releasing this one leaves the
    // fixture's alone.
    EXPECT_NE(full, provider);
    HCRYPTHASH hash = 0;
    ASSERT_TRUE(CryptCreateHash(full, CALG_SHA_256, 0, 0, &hash));
    EXPECT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>("a"), 1, 0));
    EXPECT_TRUE(CryptHashData(hash, nullptr, 0, 0));
    EXPECT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>("bc"), 2, 0));
    BYTE value[32];
    DWORD length = sizeof(value);
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0));
    EXPECT_EQ(hex(value, length), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    CryptDestroyHash(hash);
    EXPECT_TRUE(CryptReleaseContext(full, 0));
}

// Walks one hash through the protocol in order: a null buffer asks for the size, a short one fails
// but still reports the size, and one large enough gets the value and finishes the hash.
TEST_F(Crypt, HashValueBufferProtocol) {
    HCRYPTHASH hash = newHash(CALG_SHA1);
    ASSERT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>("abc"), 3, 0));

    DWORD length = 0;
    EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, nullptr, &length, 0));
    EXPECT_EQ(length, 20u);
    // One byte less than a SHA-1 digest, to test the limit itself.
    BYTE small[19];
    length = sizeof(small);
    EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, small, &length, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(length, 20u);
    // Neither question ended the hash: more data still counts.
    EXPECT_TRUE(CryptHashData(hash, nullptr, 0, 0));

    BYTE value[20];
    length = sizeof(value);
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0));
    EXPECT_EQ(hex(value, length), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // A repeated read gives the same value. The length must drop from 64 to 20, or the text would
    // end in the zeros of the unused bytes.
    BYTE again[64] = {};
    length = sizeof(again);
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, again, &length, 0));
    EXPECT_EQ(hex(again, length), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // The value has been read, so the hash takes no more data, although it can still be queried.
    EXPECT_FALSE(CryptHashData(hash, reinterpret_cast<const BYTE*>("d"), 1, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_HASH_STATE));

    // Parameters of fixed size follow the same rule: 2 bytes are offered, the call fails and the
    // length comes back as the 4 it needs.
    DWORD field = 2;
    DWORD size = 0;
    EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &field, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(field, 4u);
    CryptDestroyHash(hash);
}

// A named call and the error it must leave. The fault table below uses this type too, and there
// the name is also the function to make fail, so it must match exactly.
struct Misuse {
    const char* what;
    // Held back until the loop runs it, so the last error can be cleared just before. The lambdas
    // capture the test's locals by reference and are run while those still exist.
    std::function<BOOL()> call;
    DWORD error;
};

// Prepares a live hash, a released provider and a destroyed hash for the rows to misuse. A hash
// handle is refused where a provider belongs, and the other way round.
TEST_F(Crypt, EveryMisuseHasItsError) {
    HCRYPTHASH hash = newHash(CALG_MD5);
    HCRYPTPROV released = 0;
    ASSERT_TRUE(CryptAcquireContextW(&released, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT));
    ASSERT_TRUE(CryptReleaseContext(released, 0));
    HCRYPTHASH destroyed = newHash(CALG_MD5);
    ASSERT_TRUE(CryptDestroyHash(destroyed));
    HCRYPTPROV out = 0;
    HCRYPTHASH made = 0;
    BYTE buffer[64];
    DWORD length = sizeof(buffer);

    const Misuse misuses[] = {
        {"unknown provider type", [&] { return CryptAcquireContextW(&out, nullptr, nullptr, 99, CRYPT_VERIFYCONTEXT); },
         NTE_BAD_PROV_TYPE},
        {"container with a verify context",
         [&] { return CryptAcquireContextW(&out, L"keys", nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT); },
         NTE_BAD_KEYSET_PARAM},
        {"unknown flags", [&] { return CryptAcquireContextW(&out, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT | 0x100); },
         NTE_BAD_FLAGS},
        {"null provider out", [&] { return CryptAcquireContextW(nullptr, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT); },
         ERROR_INVALID_PARAMETER},
        {"unknown algorithm", [&] { return CryptCreateHash(provider, 0x8001, 0, 0, &made); }, NTE_BAD_ALGID},
        {"unknown provider", [&] { return CryptCreateHash(12345, CALG_MD5, 0, 0, &made); }, NTE_BAD_UID},
        {"released provider", [&] { return CryptCreateHash(released, CALG_MD5, 0, 0, &made); }, NTE_BAD_UID},
        {"hash as provider", [&] { return CryptCreateHash(hash, CALG_MD5, 0, 0, &made); }, NTE_BAD_UID},
        {"keyed hash", [&] { return CryptCreateHash(provider, CALG_MD5, 77, 0, &made); }, NTE_BAD_KEY},
        {"create flags", [&] { return CryptCreateHash(provider, CALG_MD5, 0, 1, &made); }, NTE_BAD_FLAGS},
        {"null hash out", [&] { return CryptCreateHash(provider, CALG_MD5, 0, 0, nullptr); }, ERROR_INVALID_PARAMETER},
        {"hash data on a destroyed hash", [&] { return CryptHashData(destroyed, buffer, 1, 0); }, NTE_BAD_HASH},
        {"hash data on a provider", [&] { return CryptHashData(provider, buffer, 1, 0); }, NTE_BAD_HASH},
        {"hash data flags", [&] { return CryptHashData(hash, buffer, 1, 1); }, NTE_BAD_FLAGS},
        {"unknown parameter", [&] { return CryptGetHashParam(hash, 3, buffer, &length, 0); }, NTE_BAD_TYPE},
        {"parameter of a destroyed hash", [&] { return CryptGetHashParam(destroyed, HP_HASHVAL, buffer, &length, 0); },
         NTE_BAD_HASH},
        {"parameter flags", [&] { return CryptGetHashParam(hash, HP_HASHVAL, buffer, &length, 1); }, NTE_BAD_FLAGS},
        {"destroy twice", [&] { return CryptDestroyHash(destroyed); }, NTE_BAD_HASH},
        {"release twice", [&] { return CryptReleaseContext(released, 0); }, NTE_BAD_UID},
    };
    for (const auto& misuse : misuses) {
        // Three rows in a row expect NTE_BAD_UID; without the reset, a call that set no error
        // could pass on its predecessor's.
        SetLastError(0);
        EXPECT_FALSE(misuse.call()) << misuse.what;
        EXPECT_EQ(GetLastError(), misuse.error) << misuse.what;
    }
    CryptDestroyHash(hash);

    // Flags on release are refused, and the context is released all the same.
    HCRYPTPROV flagged = 0;
    ASSERT_TRUE(CryptAcquireContextW(&flagged, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT));
    EXPECT_FALSE(CryptReleaseContext(flagged, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_FLAGS));
    // A second release that finds an unknown handle proves that the refused first one gave the
    // context up.
    EXPECT_FALSE(CryptReleaseContext(flagged, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_UID));
}

// The calls get valid handles and known constants, so the errors come from the injected faults.
// The hash has to outlive the loop, because it is destroyed afterwards.
TEST_F(Crypt, EveryStepCanBeMadeToFail) {
    HCRYPTHASH hash = newHash(CALG_SHA_512);
    HCRYPTPROV out = 0;
    HCRYPTHASH made = 0;
    BYTE value[64];
    DWORD length = sizeof(value);
    const Misuse faults[] = {
        {"CryptAcquireContextW", [&] { return CryptAcquireContextW(&out, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT); },
         NTE_PROV_TYPE_NOT_DEF},
        {"CryptCreateHash", [&] { return CryptCreateHash(provider, CALG_MD5, 0, 0, &made); }, NTE_NO_MEMORY},
        {"CryptHashData", [&] { return CryptHashData(hash, value, 1, 0); }, NTE_FAIL},
        {"CryptGetHashParam", [&] { return CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0); }, NTE_BAD_HASH},
    };
    for (const auto& fault : faults) {
        platform::testing::failNext(fault.what, fault.error);
        SetLastError(0);
        EXPECT_FALSE(fault.call()) << fault.what;
        EXPECT_EQ(GetLastError(), fault.error) << fault.what;
    }
    // Destroy and release made to fail still give their objects back.
    platform::testing::failNext("CryptDestroyHash", NTE_FAIL);
    EXPECT_FALSE(CryptDestroyHash(hash));
    // No fault is set for this call any more; it fails because the handle is gone.
    EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_HASH));
    platform::testing::failNext("CryptReleaseContext", NTE_FAIL);
    EXPECT_FALSE(CryptReleaseContext(provider, 0));
    EXPECT_FALSE(CryptCreateHash(provider, CALG_MD5, 0, 0, &made));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_BAD_UID));
    // Already released above, so TearDown must not try again.
    provider = 0;
}

}  // namespace
