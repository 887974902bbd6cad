// The platform-independent half of platform/files.h.
#include "platform/files.h"

// The way from the installed executable's directory to the installed data
// directory; the build sets it from its install directories. On Windows the
// data sits beside the executable.
#ifndef QIWEN_DATA_FROM_BIN
#ifdef _WIN32
#define QIWEN_DATA_FROM_BIN ""
#else
#define QIWEN_DATA_FROM_BIN "../share/qiwen"
#endif
#endif

namespace qw {

std::string data_dir_of(std::string_view exe, std::string_view from_bin) {
  const std::size_t slash = exe.find_last_of("/\\");
  if (slash == std::string_view::npos) return {};
  const char sep = exe[slash];
  std::string dir(exe.substr(0, slash));
  if (dir.empty()) dir = std::string(1, sep);  // the root itself
  while (!from_bin.empty()) {
    const std::size_t end = from_bin.find_first_of("/\\");
    const std::string_view step = from_bin.substr(0, end);
    from_bin = end == std::string_view::npos ? std::string_view() : from_bin.substr(end + 1);
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      // Above the root is the root.
      const std::size_t up = dir.find_last_of("/\\");
      if (up != std::string::npos) dir.resize(up == 0 ? 1 : up);
      continue;
    }
    if (dir.back() != '/' && dir.back() != '\\') dir += sep;
    dir += step;
  }
  return dir;
}

std::string choose_data_dir(std::string_view exe, std::string_view from_bin,
                            bool (*has_notices)(const std::string& dir)) {
  const std::string installed = data_dir_of(exe, from_bin);
  if (!installed.empty() && has_notices(installed)) return installed;
  const std::string own = data_dir_of(exe, "");
  if (!own.empty() && own != installed && has_notices(own)) return own;
  return {};
}

bool holds_notices(const std::string& dir) {
  // Read zero bytes: only whether a regular file is there counts.
  return read_regular_file(dir + "/strings/notice1.nvx", 0) || read_regular_file(dir + "/strings/notice2.nvx", 0);
}

std::string installed_data_dir() {
  const std::string exe = executable_path();
  return exe.empty() ? std::string() : choose_data_dir(exe, QIWEN_DATA_FROM_BIN, holds_notices);
}

}  // namespace qw
