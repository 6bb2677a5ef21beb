// The folder part of a path, for the byte names of the kernel calls and the wide names of the
// file dialogs alike: "/a/b" is in "/a", "/b" in "/", a bare "b" in ".".
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Where the last component starts: after the last '/', or 0 for a bare name.
template <typename Char>
size_t nameOffset(std::basic_string_view<Char> path) {
    const size_t slash = path.rfind(Char('/'));
    return slash == std::basic_string_view<Char>::npos ? 0 : slash + 1;
}

// The folder that holds the name; slashes that end the path do not make a component.
template <typename Char>
std::basic_string<Char> folderOf(std::basic_string_view<Char> path) {
    while (path.size() > 1 && path.back() == Char('/')) path.remove_suffix(1);
    const size_t offset = nameOffset(path);
    if (offset == 0) return std::basic_string<Char>(1, Char('.'));
    if (offset == 1) return std::basic_string<Char>(1, Char('/'));
    return std::basic_string<Char>(path.substr(0, offset - 1));
}

inline std::string folderOf(const std::string& path) { return folderOf(std::string_view(path)); }
inline std::wstring folderOf(const std::wstring& path) { return folderOf(std::wstring_view(path)); }

}  // namespace platform
