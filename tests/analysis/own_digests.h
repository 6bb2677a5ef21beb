// OpenSSL's digest of the same name as each row of the table of verification-only digests, the
// reference the tests hold the program's own to.
#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "analysis/vdigests.h"

namespace qtest {

inline const EVP_MD* opensslDigestOf(const VDIGEST& row)
{
    const std::wstring name = row.name;
    if (name == L"BLAKE2b-512") return EVP_blake2b512();
    if (name == L"BLAKE2s-256") return EVP_blake2s256();
    if (name == L"SHA3-224") return EVP_sha3_224();
    if (name == L"SHA3-256") return EVP_sha3_256();
    if (name == L"SHA3-384") return EVP_sha3_384();
    if (name == L"SHA3-512") return EVP_sha3_512();
    if (name == L"SHA-224") return EVP_sha224();
    if (name == L"SHA-512/256") return EVP_sha512_256();
    ADD_FAILURE() << "no OpenSSL digest for a row";
    return nullptr;
}

inline std::string hexOf(const BYTE* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; i++) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace qtest
