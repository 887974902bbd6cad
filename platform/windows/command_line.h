// Command lines for CreateProcessW, built from argument lists.
//
// Windows hands a program one command line, which the program's runtime
// splits into arguments (the rules of CommandLineToArgvW). Quoting each
// argument by those rules means that an address or a file name arrives as
// exactly one argument, whatever it holds; no command interpreter is ever
// involved.
//
// The download's arguments themselves are platform/download.h's.
//
// Pure logic, no Windows header: tested in tests/windows/command_line_test.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw::win {

// One argument, quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring quote_arg(std::wstring_view arg);

// The program's path, then each argument quoted, separated by blanks.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& args);

}  // namespace qw::win
