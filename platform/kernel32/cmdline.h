// The process's command line as Windows keeps it: one wide string, built at start-up from the
// arguments the system gave us, quoted so that CommandLineToArgvW gives the same arguments back.
#pragma once

#include <string>
#include <vector>

namespace kernel32 {

// One command line from the arguments (argument 0 is the program's name). Names are bytes; those
// that are not UTF-8 go through the layer's wide escape form and come back as the same bytes.
std::wstring buildCommandLine(int argc, const char* const* argv);

// The arguments of a command line by Windows' rules; CommandLineToArgvW's worker.
std::vector<std::wstring> splitCommandLine(const std::wstring& commandLine);

// Sets what GetCommandLineW gives; the layer's main does this once, before wWinMain.
void setCommandLine(std::wstring commandLine);

// The part of the command line after the program's name and the blanks that follow it: what
// wWinMain's lpCmdLine gets.
wchar_t* argumentsOfCommandLine();

}  // namespace kernel32
