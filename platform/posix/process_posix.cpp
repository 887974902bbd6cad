// The download tool and the web opener on POSIX systems, started directly
// with an argument list (no shell), with the terminal kept out of their reach.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace qw {

namespace {

// curl gives up after this many seconds; if it has not ended a little later
// it is killed.
constexpr int kMaxSeconds = 4;
constexpr int kKillAfterMs = (kMaxSeconds + 2) * 1000;
// The version file is one short line.
constexpr long kMaxBytes = 64 * 1024;

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void nap_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) == -1 && errno == EINTR) {
  }
}

// Waits for `pid` until `deadline_ms`, then kills it; true when it ended by
// itself with status 0.
bool wait_until(pid_t pid, long long deadline_ms) {
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r == -1 && errno != EINTR) return false;  // not ours to wait for any more
    if (now_ms() >= deadline_ms) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
      }
      return false;
    }
    nap_ms(10);
  }
}

std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

bool run_download(const std::string& url, const std::string& file) {
  if (url.empty()) return false;
  // Into a file beside the target first, so that a download cut short
  // leaves no half file behind.
  const std::string part = file + ".part";
  std::vector<std::string> args = {
      "curl",
      "--disable",  // no ~/.curlrc: these arguments are all that count
      "--silent",
      "--fail",  // an error page is no version file
      "--proto", "=http,https",
      "--max-time", std::to_string(kMaxSeconds),
      "--max-filesize", std::to_string(kMaxBytes),
      "--output", part,
      "--url", url,  // an option's value: an address can't pass for an option
  };
  std::vector<char*> argv = argv_of(args);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const long long start = now_ms();
  int err = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);

  bool ok = err == 0 && wait_until(pid, start + kKillAfterMs);
  // curl checks the size only when the server announces it; a longer answer
  // without one is caught here.
  struct stat st {};
  if (ok && (stat(part.c_str(), &st) != 0 || st.st_size > kMaxBytes)) ok = false;
  if (ok && std::rename(part.c_str(), file.c_str()) != 0) ok = false;
  if (!ok) std::remove(part.c_str());
  return ok;
}

void run_open_url(const std::string& url) {
  // An address that begins with "-" would be read as an option by the opener.
  if (url.empty() || url[0] == '-') return;
#ifdef __APPLE__
  std::vector<std::string> args = {"open", url};
#else
  std::vector<std::string> args = {"xdg-open", url};
#endif
  std::vector<char*> argv = argv_of(args);

  // Two forks: the child leaves at once and is reaped here, the grandchild
  // runs the opener and is adopted by init, so the game neither waits for
  // the browser nor leaves a zombie behind. Between fork and exec only
  // async-signal-safe calls.
  pid_t child = fork();
  if (child == -1) return;
  if (child == 0) {
    setsid();  // out of the game's terminal session: Ctrl+C there is not its business
    pid_t grandchild = fork();
    if (grandchild == 0) {
      int null = open("/dev/null", O_RDWR);
      if (null != -1) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (null > 2) close(null);
      }
      execvp(argv[0], argv.data());
      _exit(127);
    }
    _exit(grandchild == -1 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
  }
}

}  // namespace qw
