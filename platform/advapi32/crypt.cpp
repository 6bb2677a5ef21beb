// CryptoAPI hashing over OpenSSL 3: providers and hash objects are entries in our own tables,
// each hash object an EVP_MD_CTX over a digest fetched once per algorithm.
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/errors.h"
#include "common/seams.h"

using platform::fail;

namespace {

constexpr DWORD kCryptSilent = 0x40;  // CRYPT_SILENT: never show UI, which we never do anyway

struct Algorithm {
    ALG_ID id;
    const char* name;  // OpenSSL's name for it
};

constexpr std::array<Algorithm, 5> kAlgorithms{{
    {CALG_MD5, "MD5"},
    {CALG_SHA1, "SHA1"},
    {CALG_SHA_256, "SHA2-256"},
    {CALG_SHA_384, "SHA2-384"},
    {CALG_SHA_512, "SHA2-512"},
}};

struct MdFree {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The digest of an algorithm, fetched from OpenSSL's providers the first time it is asked for;
// null when this OpenSSL has none (MD5 is absent from a FIPS-only configuration).
const EVP_MD* digestFor(size_t index) {
    static std::array<std::unique_ptr<EVP_MD, MdFree>, kAlgorithms.size()> fetched;
    static std::array<std::once_flag, kAlgorithms.size()> once;
    std::call_once(once[index], [index] { fetched[index].reset(EVP_MD_fetch(nullptr, kAlgorithms[index].name, nullptr)); });
    return fetched[index].get();
}

struct Provider {
    DWORD type;
};

struct Hash {
    ALG_ID algorithm;
    std::unique_ptr<EVP_MD_CTX, CtxFree> context;
    bool finished = false;  // the value was taken: no more data, the value stays
    std::vector<unsigned char> value;
};

// Providers and hash objects under handles that are never 0 and never reused; the two kinds
// share one count, so a hash handle is never mistaken for a provider or the other way round.
class CryptTables {
public:
    ULONG_PTR addProvider(Provider provider) {
        std::lock_guard lock(mutex_);
        const ULONG_PTR handle = nextHandle();
        providers_.emplace(handle, provider);
        return handle;
    }
    bool hasProvider(ULONG_PTR handle) {
        std::lock_guard lock(mutex_);
        return providers_.count(handle) != 0;
    }
    bool removeProvider(ULONG_PTR handle) {
        std::lock_guard lock(mutex_);
        return providers_.erase(handle) != 0;
    }
    ULONG_PTR addHash(std::shared_ptr<Hash> hash) {
        std::lock_guard lock(mutex_);
        const ULONG_PTR handle = nextHandle();
        hashes_.emplace(handle, std::move(hash));
        return handle;
    }
    std::shared_ptr<Hash> findHash(ULONG_PTR handle) {
        std::lock_guard lock(mutex_);
        const auto it = hashes_.find(handle);
        return it == hashes_.end() ? nullptr : it->second;
    }
    std::shared_ptr<Hash> removeHash(ULONG_PTR handle) {
        std::lock_guard lock(mutex_);
        const auto it = hashes_.find(handle);
        if (it == hashes_.end()) return nullptr;
        auto hash = std::move(it->second);
        hashes_.erase(it);
        return hash;
    }

private:
    ULONG_PTR nextHandle() {
        next_ += 8;
        return next_;
    }

    std::mutex mutex_;
    std::unordered_map<ULONG_PTR, Provider> providers_;
    std::unordered_map<ULONG_PTR, std::shared_ptr<Hash>> hashes_;
    ULONG_PTR next_ = 0x10000;
};

CryptTables& tables() {
    static auto* instance = new CryptTables;  // never destroyed, like the handles it gives out
    return *instance;
}

// The answer when no value is copied: the size alone for a null buffer, ERROR_MORE_DATA with the
// size needed for a short one.
BOOL giveSize(DWORD size, const BYTE* pbData, DWORD* pdwDataLen) {
    *pdwDataLen = size;
    return pbData == nullptr ? TRUE : fail(ERROR_MORE_DATA, FALSE);
}

// Copies a parameter out the CryptoAPI way.
BOOL giveBytes(const void* bytes, DWORD size, BYTE* pbData, DWORD* pdwDataLen) {
    if (pbData == nullptr || *pdwDataLen < size) return giveSize(size, pbData, pdwDataLen);
    std::memcpy(pbData, bytes, size);
    *pdwDataLen = size;
    return TRUE;
}

}  // namespace

BOOL CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR szContainer, LPCWSTR /*szProvider*/, DWORD dwProvType,
                          DWORD dwFlags) {
    if (platform::seams::fails("CryptAcquireContextW")) return FALSE;
    if (phProv == nullptr) return fail(ERROR_INVALID_PARAMETER, FALSE);
    *phProv = 0;
    // Any provider name is served by OpenSSL: the two types that hash with these algorithms are
    // what matters.
    if (dwProvType != PROV_RSA_AES && dwProvType != PROV_RSA_FULL) return fail(NTE_BAD_PROV_TYPE, FALSE);
    // There are no key containers here: only a verify context (hashing, no keys) can be had.
    if ((dwFlags & CRYPT_VERIFYCONTEXT) != CRYPT_VERIFYCONTEXT || (dwFlags & ~(CRYPT_VERIFYCONTEXT | kCryptSilent)) != 0) {
        return fail(NTE_BAD_FLAGS, FALSE);
    }
    if (szContainer != nullptr) return fail(NTE_BAD_KEYSET_PARAM, FALSE);
    *phProv = tables().addProvider(Provider{dwProvType});
    return TRUE;
}

// The name by which a test's fault picks one algorithm's calls ("CryptHashData:CALG_SHA_256").
static const char* algorithmKey(ALG_ID algorithm) {
    switch (algorithm) {
    case CALG_MD5: return "CALG_MD5";
    case CALG_SHA1: return "CALG_SHA1";
    case CALG_SHA_256: return "CALG_SHA_256";
    case CALG_SHA_384: return "CALG_SHA_384";
    case CALG_SHA_512: return "CALG_SHA_512";
    default: return "";
    }
}

BOOL CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey, DWORD dwFlags, HCRYPTHASH* phHash) {
    if (platform::seams::fails("CryptCreateHash", algorithmKey(Algid))) return FALSE;
    if (phHash == nullptr) return fail(ERROR_INVALID_PARAMETER, FALSE);
    *phHash = 0;
    if (!tables().hasProvider(hProv)) return fail(NTE_BAD_UID, FALSE);
    if (dwFlags != 0) return fail(NTE_BAD_FLAGS, FALSE);
    size_t index = 0;
    while (index < kAlgorithms.size() && kAlgorithms[index].id != Algid) ++index;
    if (index == kAlgorithms.size()) return fail(NTE_BAD_ALGID, FALSE);
    if (hKey != 0) return fail(NTE_BAD_KEY, FALSE);  // only plain hashes; no keyed (HMAC) ones

    const EVP_MD* md = digestFor(index);
    if (md == nullptr) return fail(NTE_BAD_ALGID, FALSE);
    auto hash = std::make_shared<Hash>();
    hash->algorithm = Algid;
    hash->context.reset(EVP_MD_CTX_new());
    if (!hash->context) return fail(NTE_NO_MEMORY, FALSE);
    if (EVP_DigestInit_ex2(hash->context.get(), md, nullptr) != 1) return fail(NTE_FAIL, FALSE);
    *phHash = tables().addHash(std::move(hash));
    return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen, DWORD dwFlags) {
    const auto hash = tables().findHash(hHash);
    if (platform::seams::fails("CryptHashData", hash ? algorithmKey(hash->algorithm) : "")) return FALSE;
    if (!hash) return fail(NTE_BAD_HASH, FALSE);
    if (dwFlags != 0) return fail(NTE_BAD_FLAGS, FALSE);
    if (hash->finished) return fail(NTE_BAD_HASH_STATE, FALSE);
    if (dwDataLen == 0) return TRUE;
    if (pbData == nullptr) return fail(ERROR_INVALID_PARAMETER, FALSE);
    if (EVP_DigestUpdate(hash->context.get(), pbData, dwDataLen) != 1) return fail(NTE_FAIL, FALSE);
    return TRUE;
}

BOOL CryptGetHashParam(HCRYPTHASH hHash, DWORD dwParam, BYTE* pbData, DWORD* pdwDataLen, DWORD dwFlags) {
    const auto hash = tables().findHash(hHash);
    if (platform::seams::fails("CryptGetHashParam", hash ? algorithmKey(hash->algorithm) : "")) return FALSE;
    if (!hash) return fail(NTE_BAD_HASH, FALSE);
    if (dwFlags != 0) return fail(NTE_BAD_FLAGS, FALSE);
    if (pdwDataLen == nullptr) return fail(ERROR_INVALID_PARAMETER, FALSE);

    const auto size = static_cast<DWORD>(EVP_MD_CTX_get_size(hash->context.get()));
    switch (dwParam) {
    case HP_ALGID: {
        const DWORD algorithm = hash->algorithm;
        return giveBytes(&algorithm, sizeof(algorithm), pbData, pdwDataLen);
    }
    case HP_HASHSIZE: return giveBytes(&size, sizeof(size), pbData, pdwDataLen);
    case HP_HASHVAL:
        // Asking for the size or offering too small a buffer leaves the hash open for more data.
        if (pbData == nullptr || *pdwDataLen < size) return giveSize(size, pbData, pdwDataLen);
        if (!hash->finished) {
            hash->value.resize(size);
            unsigned int written = 0;
            if (EVP_DigestFinal_ex(hash->context.get(), hash->value.data(), &written) != 1 || written != size) {
                return fail(NTE_FAIL, FALSE);
            }
            hash->finished = true;
        }
        return giveBytes(hash->value.data(), size, pbData, pdwDataLen);
    default: return fail(NTE_BAD_TYPE, FALSE);
    }
}

BOOL CryptDestroyHash(HCRYPTHASH hHash) {
    // Made to fail, it destroys all the same: the caller has no other way to give the object back.
    const auto hash = tables().removeHash(hHash);
    if (platform::seams::fails("CryptDestroyHash")) return FALSE;
    if (!hash) return fail(NTE_BAD_HASH, FALSE);
    return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags) {
    const bool released = tables().removeProvider(hProv);
    if (platform::seams::fails("CryptReleaseContext")) return FALSE;
    if (!released) return fail(NTE_BAD_UID, FALSE);
    // As on Windows, flags are refused but the context is released all the same.
    if (dwFlags != 0) return fail(NTE_BAD_FLAGS, FALSE);
    return TRUE;
}
