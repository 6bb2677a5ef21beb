// Temporary folders and files for the tests.
#pragma once

#include <string>

namespace qtest {

// The wide form of a file name, as the layer reads it (undecodable bytes escaped).
std::wstring wide(const std::string& utf8);
std::string narrow(const std::wstring& text);

// A temporary folder that other users may enter, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Full path of a name in the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to a name in the folder; returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // Writes bytes to a full path anywhere.
    static void writeTo(const std::string& path, const std::string& bytes);

private:
    std::string path_;
};

// Reads a whole file (empty when it cannot be read).
std::string readFile(const std::string& path);

}  // namespace qtest
