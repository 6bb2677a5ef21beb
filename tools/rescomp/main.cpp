// rescomp: compiles a resource script into the C++ tables of res::kModule.
// Usage: rescomp [-I dir]... -o output.cpp script.rc
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "rescomp.h"

namespace {

namespace fs = std::filesystem;

// Returns 2, so a caller can tell a bad command line from a failed compile, which returns 1.
int usage() {
    std::cerr << "usage: rescomp [-I dir]... -o output.cpp script.rc\n";
    return 2;
}

// Writes beside the target and renames, so that a failed run never leaves a half-written output.
bool writeWhole(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    {
        // The enclosing block closes the stream before the rename, because Windows refuses to
        // rename a file that is still open here.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Flushing before the check brings out errors such as a full disk, which would otherwise
        // surface only in the destructor and go unnoticed.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    // The error_code overload reports failure instead of throwing, so the temporary file can still
    // be removed.
    fs::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> includeDirs;
    std::string output, input;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A final "-I" or "-o" with no value falls through to the '-' test below and ends in
        // usage().
        if ((arg == "-I" || arg == "-o") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "-I") includeDirs.push_back(value);
            else output = value;
        } else if (arg.rfind("-I", 0) == 0 && arg.size() > 2) {
            // The joined form: "-Iinc" adds "inc".
            includeDirs.push_back(arg.substr(2));
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (input.empty()) {
            input = arg;
        } else {
            return usage();
        }
    }
    if (input.empty() || output.empty()) return usage();

    try {
        std::vector<std::string> inputs;
        const std::vector<rescomp::Token> tokens = rescomp::preprocess(input, includeDirs, inputs);
        // The script's own directory goes along because relative file names in resource statements
        // are resolved against it.
        const rescomp::Script script =
            rescomp::parse(tokens, fs::path(input).parent_path().string(), inputs);
        const std::string cpp = rescomp::emitCpp(script, fs::path(input).filename().string());
        // Nothing is written until the whole script has been parsed and emitted, so an error in
        // the script leaves an existing output as it was.
        if (!writeWhole(output, cpp)) {
            std::cerr << "rescomp: cannot write " << output << "\n";
            return 1;
        }
    } catch (const rescomp::Error& e) {
        const auto& w = e.where();
        if (w.line > 0) std::cerr << w.file << ":" << w.line << ": error: " << e.what() << "\n";
        else std::cerr << w.file << ": error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "rescomp: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
