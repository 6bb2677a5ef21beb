// GetCommandLineW and CommandLineToArgvW. The builder and the splitter keep one set of quoting
// rules between them: blanks separate arguments, double quotes group, and backslashes are plain
// characters except before a double quote, where each pair gives one backslash and an odd one
// makes the quote literal.
#include "kernel32/cmdline.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/errors.h"
#include "common/utf8.h"
#include "win32.h"

namespace kernel32 {

namespace {

std::wstring& commandLine() {
    static std::wstring line;
    return line;
}

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Argument 0 is read without escapes (it is a file name, and a Windows name holds no quote): it is
// quoted when it holds a blank, and a quote in it cannot be carried, so it is left out.
std::wstring quoteProgramName(const std::wstring& name) {
    std::wstring plain;
    for (wchar_t c : name)
        if (c != L'"') plain += c;
    const bool needsQuotes = plain.empty() || plain.find_first_of(L" \t") != std::wstring::npos;
    return needsQuotes ? L"\"" + plain + L"\"" : plain;
}

std::wstring quoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; elsewhere they stay as they are.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');  // the closing quote must stay a quote
    out += L'"';
    return out;
}

}  // namespace

namespace {

// The program as it was started; with no argv[0] (a start with an empty argument vector), the
// file it runs from, as Windows names its module.
std::wstring programPath(int argc, const char* const* argv) {
    if (argc > 0 && argv[0] != nullptr) return platform::widen(argv[0]);
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? platform::widen(std::string_view(path, static_cast<size_t>(n))) : std::wstring();
}

}  // namespace

std::wstring buildCommandLine(int argc, const char* const* argv) {
    std::wstring line = quoteProgramName(programPath(argc, argv));
    for (int i = 1; i < argc; ++i) {
        line += L' ';
        line += quoteArgument(platform::widen(argv[i]));
    }
    return line;
}

std::vector<std::wstring> splitCommandLine(const std::wstring& line) {
    std::vector<std::wstring> args;
    size_t i = 0;
    const size_t n = line.size();

    std::wstring program;
    if (i < n && line[i] == L'"') {
        for (++i; i < n && line[i] != L'"'; ++i) program += line[i];
        if (i < n) ++i;
    } else {
        for (; i < n && !isBlank(line[i]); ++i) program += line[i];
    }
    args.push_back(program);

    for (;;) {
        while (i < n && isBlank(line[i])) ++i;
        if (i >= n) break;
        std::wstring arg;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(line[i]))) {
            if (line[i] == L'\\') {
                size_t count = 0;
                while (i < n && line[i] == L'\\') ++count, ++i;
                if (i < n && line[i] == L'"') {
                    arg.append(count / 2, L'\\');
                    if (count % 2 == 1) {
                        arg += L'"';
                        ++i;
                    }
                } else {
                    arg.append(count, L'\\');
                }
                continue;
            }
            if (line[i] == L'"') {
                // Inside quotes, a doubled quote stands for one quote.
                if (quoted && i + 1 < n && line[i + 1] == L'"') {
                    arg += L'"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += line[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

void setCommandLine(std::wstring line) { commandLine() = std::move(line); }

wchar_t* argumentsOfCommandLine() {
    std::wstring& line = commandLine();
    size_t i = 0;
    if (!line.empty() && line[0] == L'"') {
        i = line.find(L'"', 1);
        i = i == std::wstring::npos ? line.size() : i + 1;
    } else {
        while (i < line.size() && !isBlank(line[i])) ++i;
    }
    while (i < line.size() && isBlank(line[i])) ++i;
    return line.data() + i;
}

}  // namespace kernel32

LPWSTR GetCommandLineW(void) { return kernel32::commandLine().data(); }

// One block that LocalFree gives back: the pointers, a null after them, then the texts.
LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
    if (pNumArgs == nullptr) return platform::fail(ERROR_INVALID_PARAMETER, nullptr);
    try {
        std::vector<std::wstring> args;
        if (lpCmdLine == nullptr || *lpCmdLine == L'\0') {
            // An empty command line stands for the program alone.
            args.push_back(kernel32::splitCommandLine(kernel32::commandLine()).front());
        } else {
            args = kernel32::splitCommandLine(lpCmdLine);
        }
        size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
        for (const std::wstring& a : args) bytes += (a.size() + 1) * sizeof(WCHAR);
        void* block = std::malloc(bytes);
        if (block == nullptr) return platform::fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
        auto** pointers = static_cast<LPWSTR*>(block);
        auto* text = reinterpret_cast<WCHAR*>(pointers + args.size() + 1);
        for (size_t i = 0; i < args.size(); ++i) {
            pointers[i] = text;
            std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(WCHAR));
            text += args[i].size() + 1;
        }
        pointers[args.size()] = nullptr;
        *pNumArgs = static_cast<int>(args.size());
        return pointers;
    } catch (const std::bad_alloc&) {
        return platform::fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    }
}

// The blocks of CommandLineToArgvW come from malloc; a null handle is no error.
HLOCAL LocalFree(HLOCAL hMem) {
    std::free(hMem);
    return nullptr;
}
