// The download tool and the web opener on POSIX systems, started directly
// with an argument list (no shell), with the terminal kept out of their reach.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "platform/download.h"
#include "platform/posix/io.h"
#include "platform/posix/poll_fds.h"
#include "platform/posix/process_posix.h"
#include "platform/posix/tty.h"
#include "platform/process.h"

extern char** environ;

namespace qw {

namespace {

using posix::now_ms;

void nap_ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) == -1 && errno == EINTR) {
  }
}

// Waits until the child `pid` has ended, or kills it at `deadline` (at once
// with `kill_now`), then reaps it. True when it ended by itself with status
// 0. The child stays noted for the signal handlers until it can no longer
// run: ended but not reaped, its number cannot go to another process.
bool finish(pid_t pid, long long deadline, bool kill_now) {
  bool killed = kill_now;
  while (!killed) {
    siginfo_t info{};
    int r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (r == 0 && info.si_pid == pid) break;
    if (r == -1 && errno != EINTR) break;  // not ours to wait for any more
    if (now_ms() >= deadline) killed = true;
    else nap_ms(5);
  }
  if (killed) kill(pid, SIGKILL);
  term::tty::set_child(0);
  int status = 0;
  while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
  return !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// The child starts with no signal blocked and SIGPIPE at its default (the
// game ignores it; an ignored signal would stay ignored across exec).
void child_signals(posix_spawnattr_t& attr) {
  posix_spawnattr_init(&attr);
  sigset_t none, pipe_sig;
  sigemptyset(&none);
  sigemptyset(&pipe_sig);
  sigaddset(&pipe_sig, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipe_sig);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

bool run_download(const std::string& url, const std::string& file) {
  return run_download(url, file, DownloadLimits{});
}

bool run_download(const std::string& url, const std::string& file, const DownloadLimits& limits,
                  const DownloadWatch& watch) {
  if (!download::is_web_address(url)) return false;
  std::vector<std::string> args = download::curl_args(url, limits);
  args.insert(args.begin(), "curl");
  std::vector<char*> argv = argv_of(args);

  int out[2];
  if (pipe(out) != 0) return false;
  fcntl(out[0], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, out[1]);
  posix_spawnattr_t attr;
  child_signals(attr);
  pid_t pid = 0;
  const long long deadline = now_ms() + limits.kill_after_ms;
  // Blocked while the child is started and noted, so that no ending signal
  // falls between the two and leaves curl behind.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  int err = posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), environ);
  if (err == 0) term::tty::set_child(pid);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  close(out[1]);
  if (err != 0) {
    close(out[0]);
    return false;
  }

  // On every way out of here curl is ended and reaped, also when `ready`
  // throws.
  struct Running {
    pid_t pid;
    int fd;
    long long deadline;
    bool done = false;
    bool finish(bool kill_now) {
      close(fd);
      done = true;
      return qw::finish(pid, deadline, kill_now);
    }
    ~Running() {
      if (!done) finish(true);
    }
  } running{pid, out[0], deadline};

  download::CurlOutput got(limits);
  bool whole = false, too_long = false;
  for (;;) {
    long long left = deadline - now_ms();
    if (left <= 0) break;
    pollfd p[2] = {{out[0], POLLIN, 0}, {watch.fd, POLLIN, 0}};
    // (poll_fds: the watched descriptor is the terminal, which poll() on
    // macOS refuses.)
    int n = posix::poll_fds(p, watch.fd >= 0 && watch.ready ? 2 : 1, static_cast<int>(left));
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    if (p[1].revents) watch.ready();
    if (!p[0].revents) continue;
    char buf[4096];
    ssize_t r = ::read(out[0], buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {  // curl closed its output: it is ending
      whole = r == 0;
      break;
    }
    if (!got.add({buf, static_cast<std::size_t>(r)})) {
      too_long = true;
      break;
    }
  }
  // Curl closed its output when it ends; it has until the deadline to do so.
  const bool ended_well = running.finish(!whole || too_long);
  return ended_well && download::keep(got.answer(), limits, file);
}

void run_open_url(const std::string& url) {
  // Never a path (the opener would start a program) nor an option.
  if (!download::is_web_address(url)) return;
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
      // The opener starts with the signals as a program expects them (the
      // game ignores SIGPIPE, and an ignored signal stays so across exec).
      signal(SIGPIPE, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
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
