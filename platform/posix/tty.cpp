#include "platform/posix/tty.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qw::term::tty {

namespace {

// Everything a signal handler touches is here, set before the handlers are
// installed and changed only with the signals blocked.
int g_in = -1, g_out = -1;
termios g_saved, g_raw, g_line;
char g_leave[256];
std::size_t g_leave_len = 0;
volatile sig_atomic_t g_taken = 0;    // restore() has work to do
volatile sig_atomic_t g_in_line = 0;  // line mode: SIGINT wakes the reader
volatile sig_atomic_t g_resized = 0;
int g_wake[2] = {-1, -1};

const int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void write_all(int fd, const char* p, std::size_t n) {  // async-signal-safe
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void set_modes(const termios& t) {
  while (tcsetattr(g_in, TCSANOW, &t) < 0 && errno == EINTR) {
  }
}

// Async-signal-safe: only write() and tcsetattr().
void restore_now() {
  if (!g_taken) return;
  write_all(g_out, g_leave, g_leave_len);
  // TCSAFLUSH: what was typed and not read goes, so it does not land on the
  // shell's command line.
  while (tcsetattr(g_in, TCSAFLUSH, &g_saved) < 0 && errno == EINTR) {
  }
  g_taken = 0;
}

void die_of(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);  // delivered, now with the default action, when the handler returns
}

void on_end_signal(int sig) {
  if (sig == SIGINT && g_in_line) {
    int e = errno;
    ssize_t ignored = ::write(g_wake[1], "i", 1);
    (void)ignored;
    errno = e;
    return;
  }
  restore_now();
  die_of(sig);
}

void on_crash(int sig) {
  restore_now();
  die_of(sig);  // a fault happens again on return, now with the default action
}

void on_resize(int) { g_resized = 1; }

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  for (int s : kEndSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

class Blocked {  // the end signals held off while the shared state changes
 public:
  Blocked() {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : kEndSignals) sigaddset(&s, sig);
    sigprocmask(SIG_BLOCK, &s, &old_);
  }
  ~Blocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

void restore_at_exit() { restore(); }

}  // namespace

bool take(int in, int out, bool utf8) {
  if (tcgetattr(in, &g_saved) < 0) return false;
  g_in = in;
  g_out = out;

  g_raw = g_saved;
  g_raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  g_raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // "\n" only moves down: the output sends "\r" itself
  g_raw.c_cflag |= CS8;
  g_raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  g_raw.c_cc[VMIN] = 1;
  g_raw.c_cc[VTIME] = 0;

  g_line = g_saved;
  g_line.c_iflag |= ICRNL;
  g_line.c_iflag &= ~static_cast<tcflag_t>(IXON);
#ifdef IUTF8
  if (utf8) g_line.c_iflag |= IUTF8;
#else
  (void)utf8;
#endif
  g_line.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG;
  g_line.c_cc[VSUSP] = _POSIX_VDISABLE;
  g_line.c_cc[VEOF] = _POSIX_VDISABLE;
#ifdef VDSUSP
  g_line.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif

  if (pipe(g_wake) == 0) {
    for (int fd : g_wake) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }

  // An alternate stack, so that even a stack overflow gets the terminal back.
  static char alt_stack[64 * 1024];
  stack_t st{};
  st.ss_sp = alt_stack;
  st.ss_size = sizeof alt_stack;
  sigaltstack(&st, nullptr);

  g_taken = 1;
  std::atexit(restore_at_exit);
  for (int s : kEndSignals) install(s, on_end_signal, 0);  // no SA_RESTART: a read wakes up
  for (int s : kCrashSignals) install(s, on_crash, SA_ONSTACK);
  install(SIGWINCH, on_resize, SA_RESTART);
  return true;
}

void set_leave(std::string_view bytes) {
  Blocked b;
  g_leave_len = bytes.size() < sizeof g_leave ? bytes.size() : sizeof g_leave;
  std::memcpy(g_leave, bytes.data(), g_leave_len);
}

void raw() {
  g_in_line = 0;
  set_modes(g_raw);
}

void line() {
  read_interrupt();
  set_modes(g_line);
  g_in_line = 1;
}

void restore() {
  Blocked b;
  restore_now();
}

int interrupt_fd() { return g_wake[0]; }

void read_interrupt() {
  char buf[16];
  while (g_wake[0] >= 0 && ::read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

bool resized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

}  // namespace qw::term::tty
