/*
 * Walks the PATH folders in order and returns the first candidate that passes the file checks, so
 * earlier folders win.
 */
#include "common/programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace platform {

std::optional<std::string> findProgram(const char* name) {
    const char* variable = std::getenv("PATH");
    // A PATH that is set but empty does not get the default; its single empty entry is skipped and
    // nothing is found.
    const std::string_view search = variable != nullptr ? variable : kDefaultSearchPath;
    size_t start = 0;
    while (start <= search.size()) {
        size_t end = search.find(':', start);
        if (end == std::string_view::npos) end = search.size();
        const std::string_view folder = search.substr(start, end - start);
        // Moves on before the skip below, which would otherwise loop forever; after the last entry
        // start is size + 1, ending the loop.
        start = end + 1;
        if (folder.empty() || folder[0] != '/') continue;
        std::string candidate(folder);
        candidate += '/';
        candidate += name;
        struct stat info {};
        // X_OK alone would also accept a searchable folder, hence the regular-file test; stat
        // follows symbolic links, so a link to a program counts.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

}  // namespace platform
