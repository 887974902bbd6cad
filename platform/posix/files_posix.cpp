// platform/files.h on POSIX systems: the executable's path from
// /proc/self/exe (Linux) or _NSGetExecutablePath (macOS), the notice files
// opened without blocking and checked with fstat.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include "platform/files.h"

// The way from the installed executable's directory to the installed data
// directory; the build sets it from its install directories.
#ifndef QIWEN_DATA_FROM_BIN
#define QIWEN_DATA_FROM_BIN "../share/qiwen"
#endif

namespace qw {

namespace {

// The running executable's absolute path, links resolved; empty when the
// system does not say.
std::string executable_path() {
#ifdef __APPLE__
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string given(size, '\0');
  if (_NSGetExecutablePath(given.data(), &size) != 0) return {};
  char real[PATH_MAX];
  return realpath(given.c_str(), real) ? std::string(real) : std::string();
#else
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);  // it may have been cut short
  }
#endif
}

}  // namespace

std::string installed_data_dir() {
  const std::string exe = executable_path();
  return exe.empty() ? std::string() : data_dir_of(exe, QIWEN_DATA_FROM_BIN);
}

std::optional<std::string> read_regular_file(const std::string& path, std::size_t max) {
  // O_NONBLOCK: opening a FIFO for reading does not wait for a writer, and a
  // device does not wait for a carrier; neither is read, fstat tells first.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes(max, '\0');
  std::size_t got = 0;
  while (got < max) {
    ssize_t n = ::read(fd, bytes.data() + got, max - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

}  // namespace qw
