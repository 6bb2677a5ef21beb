// The OpenPGP keys of the tests (openpgp_keys.sh beside this file): a publisher's GnuPG home with
// their secret keys and a person's home with the public keys they have, made in a test's folder.
#pragma once

#include <map>
#include <string>

namespace qtest {

struct OpenPgpKeys {
    std::string folder;
    std::string publisherHome;
    std::string personHome;
    std::map<std::string, std::string> values;  // keys.env: SIGNER_FPR ...

    // A key's primary fingerprint by its fixture name ("signer", "other", "stranger", "expired",
    // "revoked", "person").
    std::string fingerprint(const std::string& key) const;
};

// Makes the keys in folder; on failure, false with what the script said in error.
bool makeOpenPgpKeys(const std::string& folder, OpenPgpKeys& keys, std::string& error);

// Signs file with a key in one of the ways "sig", "gpg", "asc", "clear" into output.
bool signWithOpenPgpKey(const OpenPgpKeys& keys, const std::string& key, const std::string& way, const std::string& file,
                        const std::string& output, std::string& error);

// A binary v4 signature as gpg makes it (one packet, old format, one length byte) altered as other
// signers' are; empty when the packet is not of that form. Neither fits its data any more, which
// only a verifier that gets as far as checking it would tell.
// - Its issuer fingerprint subpacket taken out of the hashed area, as older signers made them:
//   only the issuer's key id (in the unhashed area) names the key.
std::string withoutIssuerFingerprint(const std::string& packet);
// - Made over another digest algorithm (1: MD5, whose signatures GnuPG refuses to check).
std::string withDigestAlgorithm(const std::string& packet, int algorithm);

}  // namespace qtest
