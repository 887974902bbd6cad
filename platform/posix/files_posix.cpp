// platform/files.h on POSIX systems: the executable's path from
// /proc/self/exe (Linux), sysctl KERN_PROC_PATHNAME (FreeBSD) or
// _NSGetExecutablePath (macOS), the notice files
// opened without blocking and checked with fstat, replace_file() with an
// exclusively created temporary, fsync and rename.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif
#if defined(__FreeBSD__) || defined(__DragonFly__)
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/posix/io.h"

namespace qw {

std::string executable_path() {
#if defined(__APPLE__)
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string given(size, '\0');
  if (_NSGetExecutablePath(given.data(), &size) != 0) return {};
  char real[PATH_MAX];
  return realpath(given.c_str(), real) ? std::string(real) : std::string();
#elif defined(__FreeBSD__) || defined(__DragonFly__)
  // /proc is not mounted there by default; the kernel tells through sysctl.
  int mib[4] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
  char path[PATH_MAX];
  size_t size = sizeof path;
  if (sysctl(mib, 4, path, &size, nullptr, 0) != 0 || size == 0) return {};
  return std::string(path, strnlen(path, size));
#else
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      // Only an absolute path is an answer.
      return path.empty() || path[0] != '/' ? std::string() : path;
    }
    path.resize(path.size() * 2);  // it may have been cut short
  }
#endif
}

namespace {

// The regular file at `path` open for reading, its descriptor still
// non-blocking; -1 for anything else. O_NONBLOCK: opening a FIFO for
// reading does not wait for a writer, and a device does not wait for a
// carrier; neither is read, fstat tells first.
int open_regular(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::FILE* open_regular_file(const std::string& path) {
  int fd = open_regular(path);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* f = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
  if (!f) ::close(fd);
  return f;
}

std::optional<std::string> read_regular_file(const std::string& path, std::size_t max) {
  int fd = open_regular(path);
  if (fd < 0) return std::nullopt;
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

// A name no other replacement uses: the machine, the process, a count, the
// clock.
std::string temporary_name(const std::string& target) {
  static unsigned count = 0;
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  char tail[64];
  std::snprintf(tail, sizeof tail, "-%ld-%u-%lx", static_cast<long>(getpid()), ++count,
                static_cast<unsigned long>(t.tv_nsec) ^ static_cast<unsigned long>(t.tv_sec));
  return target + ".tmp-" + temporary_host() + tail;
}

// "<head>-<pid>-<count>-<clock>" (the head may be empty, and then without
// its dash: the names of older versions) into the head and the pid; false
// for any other shape.
bool split_tail(std::string_view s, std::string_view& head, long& pid) {
  std::string_view rest = s;
  std::string_view fields[3];
  for (int i = 2; i >= 0; --i) {
    const std::size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos && i > 0) return false;
    fields[i] = dash == std::string_view::npos ? rest : rest.substr(dash + 1);
    rest = dash == std::string_view::npos ? std::string_view() : rest.substr(0, dash);
    if (fields[i].empty()) return false;
  }
  for (char c : fields[0])
    if (c < '0' || c > '9') return false;
  for (char c : fields[1])
    if (c < '0' || c > '9') return false;
  for (char c : fields[2])
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  if (fields[0].size() > 9) return false;
  head = rest;
  pid = std::stol(std::string(fields[0]));
  return true;
}

bool pid_gone(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Removes what interrupted replacements of `target` left beside it
// (is_leftover_temporary() says which); never a link or another user's file.
void sweep_leftovers(const std::string& target) {
  const std::string dir = dir_of(target);
  const std::size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const int dfd = dirfd(d);
  const std::string host = temporary_host();
  const long own = static_cast<long>(getpid());
  const time_t now = time(nullptr);
  while (dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() <= base.size() + 5 || name.compare(0, base.size(), base) != 0) continue;
    struct stat st {};
    if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
      continue;
    const double age = difftime(now, st.st_mtime);
    if (is_leftover_temporary(name, base, host, own, pid_gone, age)) unlinkat(dfd, e->d_name, 0);
  }
  closedir(d);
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
  sweep_leftovers(target);
  return true;
}

std::string temporary_host() {
  char raw[256] = {};
  if (gethostname(raw, sizeof raw - 1) != 0) raw[0] = '\0';
  std::string host;
  for (const char* c = raw; *c && host.size() < 32; ++c)
    if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.' || *c == '_')
      host += *c;
  return host.empty() ? std::string("host") : host;
}

bool is_leftover_temporary(std::string_view name, std::string_view base, std::string_view host, long own_pid,
                           bool (*pid_gone)(long pid), double age_seconds) {
  if (name.size() <= base.size() + 5 || name.substr(0, base.size()) != base ||
      name.substr(base.size(), 5) != ".tmp-")
    return false;
  std::string_view head;
  long pid = 0;
  if (!split_tail(name.substr(base.size() + 5), head, pid)) return false;
  if (age_seconds > kLeftoverSeconds) return true;
  // Only a name of this machine says which process wrote it.
  if (head != host || age_seconds < kLeftoverGraceSeconds) return false;
  return pid == own_pid || pid_gone(pid);
}

std::FILE* create_file(const std::string& path) {
  // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
  // waiting; once open, writes block as usual.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* f = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "wb") : nullptr;
  if (!f) {
    const int e = errno;
    ::close(fd);
    errno = e;
  }
  return f;
}

}  // namespace qw
