// The platform-independent half of platform/files.h.
#include "platform/files.h"

namespace qw {

namespace {
bool g_saving = true;
}

void set_saving(bool on) { g_saving = on; }
bool saving() { return g_saving; }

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

}  // namespace qw
