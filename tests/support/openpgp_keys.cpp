// Runs the OpenPGP key fixture script and reads the assignments it writes.
#include "openpgp_keys.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <vector>

#include "files.h"

namespace qtest {
namespace {

// Runs the script with arguments, its output and errors going to a log; false with the log.
bool runScript(const std::string& folder, std::vector<std::string> args, std::string& error) {
    const std::string log = folder + "/openpgp_keys.log";
    // The pointers collected below point into the strings of args, so args must not change after
    // this line. All of it is built before the fork, leaving the child only to redirect and exec.
    args.insert(args.begin(), {"/bin/sh", QUINTARROW_OPENPGP_KEYS_SCRIPT});
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = "fork failed";
        return false;
    }
    if (pid == 0) {
        // Errors share the log's descriptor with the output, so both land in one file in the order
        // written. _exit leaves without running the exit handlers inherited from the test program.
        if (!std::freopen(log.c_str(), "w", stdout) || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A wait interrupted by a signal is started again, so status is read only once the child has
    // ended.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = "openpgp_keys.sh failed: " + readFile(log);
    return false;
}

}  // namespace

// Looks up the upper-cased name with _FPR added: "signer" becomes SIGNER_FPR. An unknown key gives
// an empty string.
std::string OpenPgpKeys::fingerprint(const std::string& key) const {
    std::string name;
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto found = values.find(name + "_FPR");
    return found != values.end() ? found->second : std::string();
}

bool makeOpenPgpKeys(const std::string& folder, OpenPgpKeys& keys, std::string& error) {
    if (!runScript(folder, {"make", folder}, error)) return false;
    keys = OpenPgpKeys{};
    keys.folder = folder;
    const std::string env = readFile(folder + "/keys.env");
    size_t at = 0;
    while (at < env.size()) {
        size_t end = env.find('\n', at);
        if (end == std::string::npos) end = env.size();
        const std::string line = env.substr(at, end - at);
        at = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        // Strips one pair of single quotes, so 'abc' gives abc; the size test keeps a lone quote
        // from counting as both ends.
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
        keys.values[line.substr(0, equals)] = value;
    }
    // A name missing from keys.env reads as empty here, so the check below catches it too.
    keys.publisherHome = keys.values["PUBLISHER_HOME"];
    keys.personHome = keys.values["PERSON_HOME"];
    if (keys.publisherHome.empty() || keys.personHome.empty() || keys.fingerprint("signer").empty()) {
        error = "openpgp_keys.sh wrote no keys: " + env;
        return false;
    }
    return true;
}

bool signWithOpenPgpKey(const OpenPgpKeys& keys, const std::string& key, const std::string& way, const std::string& file,
                        const std::string& output, std::string& error) {
    return runScript(keys.folder, {"sign", keys.folder, key, way, file, output}, error);
}

namespace {

// 0x88 is the old-format header of a signature with a one-byte length. Eight bytes are needed
// because callers read the hashed area's size from bytes 6 and 7.
bool isShortV4Signature(const std::string& packet) {
    return packet.size() >= 8 && static_cast<unsigned char>(packet[0]) == 0x88 && packet[2] == 4;
}

}  // namespace

std::string withoutIssuerFingerprint(const std::string& packet) {
    if (!isShortV4Signature(packet)) return {};
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(packet.at(at)); };
    const size_t hashedSize = byte(6) * 256u + byte(7);
    std::string hashed;
    for (size_t at = 8; at < 8 + hashedSize;) {
        const size_t length = byte(at);  // gpg's subpackets here are all shorter than 192 bytes
        // The length byte counts the type and the data but not itself, hence 1 + length: a length
        // of 22 spans 23 bytes. The mask drops the critical bit, leaving type 33, the issuer
        // fingerprint.
        if ((byte(at + 1) & 0x7f) != 33) hashed += packet.substr(at, 1 + length);
        at += 1 + length;
    }
    std::string body = packet.substr(2, 4);
    body += static_cast<char>(hashed.size() >> 8);
    body += static_cast<char>(hashed.size() & 0xff);
    // Everything after the old hashed area is copied unchanged, including the unhashed area with
    // the key id.
    body += hashed + packet.substr(8 + hashedSize);
    // The body only shrinks, so its size still fits the single length byte.
    return std::string(1, '\x88') + static_cast<char>(body.size()) + body;
}

std::string withDigestAlgorithm(const std::string& packet, int algorithm) {
    if (!isShortV4Signature(packet)) return {};
    std::string changed = packet;
    changed[5] = static_cast<char>(algorithm);  // after the version, the type and the key's algorithm
    return changed;
}

}  // namespace qtest
