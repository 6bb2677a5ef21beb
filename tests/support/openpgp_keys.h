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

}  // namespace qtest
