// replace_file() on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "platform/files.h"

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

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t w = ::write(fd, bytes.data(), bytes.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(w));
  }
  return true;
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
  ok = ok && write_all(fd, bytes) && fsync(fd) == 0;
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

}  // namespace qw
