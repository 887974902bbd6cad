// Command lines for CreateProcessW, built from argument lists.
//
// Windows hands a program one command line, which the program's runtime
// splits into arguments (the rules of CommandLineToArgvW). Quoting each
// argument by those rules means that an address or a file name arrives as
// exactly one argument, whatever it holds; no command interpreter is ever
// involved.
//
// Pure logic, no Windows header: tested in tests/windows/command_line_test.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/download_limits.h"

namespace qw::win {

// One argument, quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring quote_arg(std::wstring_view arg);

// The program's path, then each argument quoted, separated by blanks.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& args);

// The download tool's arguments: no settings file of the user's, silent,
// failing on HTTP errors, web protocols only, the time and size limits of
// `limits`, the answer on the standard output (never into a file of curl's),
// and the address given as an option's value so that it can never read as
// an option.
std::vector<std::wstring> curl_args(const std::wstring& url, const DownloadLimits& limits);

// An http:// or https:// address of printable ASCII without blanks: the only
// kind the game downloads from or hands to the web browser (the shell's open
// verb would start a program given its path).
bool is_web_address(std::string_view url);

}  // namespace qw::win
