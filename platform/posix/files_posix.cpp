// platform/files.h on POSIX systems: the executable's path from
// /proc/self/exe (Linux) or _NSGetExecutablePath (macOS), the notice files
// opened without blocking and checked with fstat, replace_file() with an
// exclusively created temporary, fsync and rename.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/posix/io.h"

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

// replace_file(): the save, the downloaded version file.

namespace qw {

namespace {

std::string dir_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a write to `path` lands: the end of its chain of links (as many as
// the system itself follows), or "" when the chain does not end.
std::string target_of(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return "";
    std::string link(buf, static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : dir_of(path) + "/" + link;
  }
  return "";
}

// A name no other replacement uses: the process, a count, the clock.
std::string temporary_name(const std::string& target) {
  static unsigned count = 0;
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  char tail[64];
  std::snprintf(tail, sizeof tail, ".tmp-%ld-%u-%lx", static_cast<long>(getpid()), ++count,
                static_cast<unsigned long>(t.tv_nsec) ^ static_cast<unsigned long>(t.tv_sec));
  return target + tail;
}

// The file's bytes on the disk itself. On macOS fsync only hands them to
// the drive's cache; F_FULLFSYNC asks the drive too (a file system that
// cannot do it gets fsync).
bool flush_to_disk(int fd) {
#ifdef F_FULLFSYNC
  if (fcntl(fd, F_FULLFSYNC) == 0) return true;
#endif
  return fsync(fd) == 0;
}

}  // namespace

bool replace_file(const std::string& path, std::string_view bytes) {
  if (!saving()) return true;
  const std::string target = target_of(path);
  if (target.empty()) return false;

  // O_EXCL: a name already taken (a file, a link, anything) is never opened;
  // another name is tried.
  std::string tmp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    tmp = temporary_name(target);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) return false;
  }
  if (fd < 0) return false;

  bool ok = true;
  struct stat old {};
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ok = fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && posix::write_all(fd, bytes) && flush_to_disk(fd);
  ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the directory. (Some file
  // systems refuse fsync on a directory; the file is in place all the same.)
  int dir = ::open(dir_of(target).c_str(), O_RDONLY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  return true;
}

std::FILE* create_file(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

}  // namespace qw
