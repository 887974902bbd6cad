#include "platform/posix/tty.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/io.h"

namespace qw::term::tty {

namespace {

// Everything a signal handler touches is here, set before the handlers are
// installed and changed only with the signals blocked.
int g_in = -1, g_out = -1;
termios g_saved, g_raw;
char g_leave[256];
std::size_t g_leave_len = 0;
char g_enter[256];
std::size_t g_enter_len = 0;
volatile sig_atomic_t g_taken = 0;      // restore() has work to do
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;  // taken again after a stop
volatile sig_atomic_t g_child = 0;      // killed when the game ends

// The signals whose default action ends the program, sent from outside or
// by a timer: restore, then die of the same signal.
const int kEndSignals[] = {
    SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,
    SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef __linux__
    SIGIO,  // ends a program on Linux (elsewhere it is ignored by default)
#endif
};
// The ones a fault raises: the same, on the alternate stack, so that even a
// stack overflow gets the terminal back.
const int kCrashSignals[] = {
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS,
#ifdef SIGEMT
    SIGEMT,
#endif
};

// Every signal above, the real-time ones too (they end a program by default
// as well), and the job-control pair.
template <typename F>
void each_handled(F f) {
  for (int s : kEndSignals) f(s);
  for (int s : kCrashSignals) f(s);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
#endif
  f(SIGTSTP);
  f(SIGCONT);
}

void set_modes(const termios& t) {
  while (tcsetattr(g_in, TCSANOW, &t) < 0 && errno == EINTR) {
  }
}

// Async-signal-safe: only write() and tcsetattr().
void restore_now() {
  if (!g_taken) return;
  posix::write_all(g_out, g_leave, g_leave_len);
  // TCSAFLUSH: what was typed and not read goes, so it does not land on the
  // shell's command line.
  while (tcsetattr(g_in, TCSAFLUSH, &g_saved) < 0 && errno == EINTR) {
  }
  g_taken = 0;
}

// The other half, after a stop. The modes first: continued in the
// background, tcsetattr() stops the game again (SIGTTOU) until it is in the
// foreground, so the screen bytes never land on the shell's screen.
void take_again() {
  set_modes(g_raw);
  posix::write_all(g_out, g_enter, g_enter_len);
  g_taken = 1;
  g_continued = 1;
}

void end_child() {
  pid_t pid = static_cast<pid_t>(g_child);
  if (pid > 0) kill(pid, SIGKILL);
}

void die_of(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);  // delivered, now with the default action, when the handler returns
}

void on_fatal(int sig) {
  end_child();
  restore_now();
  // A fault happens again on return, a sent signal is delivered then: both
  // now with the default action.
  die_of(sig);
}

void on_stop(int) {
  int e = errno;
  const bool ours = g_taken;
  restore_now();
  // Stop as SIGTSTP stops a program: its default action, let through just
  // for this. (In an orphaned process group, where no shell could continue
  // the game, the system discards it and the game goes on.)
  struct sigaction dfl {}, mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t tstp, before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &before);  // stopped here until SIGCONT
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  if (ours) take_again();
  errno = e;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Continued after a stop the game did not see coming (SIGSTOP). If the modes
// are no longer the game's, someone else had the terminal meanwhile (a
// shell: it also wrote on the screen): the game takes it again and the
// screen is drawn anew. Otherwise nothing changed hands and the game goes on
// as if it had not been stopped (what a debugger or a test harness that
// stops it relies on).
void on_continue(int) {
  if (!g_taken) return;
  int e = errno;
  termios now {};
  if (tcgetattr(g_in, &now) == 0 && !same_modes(now, g_raw)) {
    set_modes(g_raw);
    g_continued = 1;
  }
  errno = e;
}

void on_resize(int) { g_resized = 1; }

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  each_handled([&](int s) { sigaddset(&sa.sa_mask, s); });
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

class Blocked {  // the handled signals held off while the shared state changes
 public:
  Blocked() {
    sigset_t s;
    sigemptyset(&s);
    each_handled([&](int sig) { sigaddset(&s, sig); });
    sigprocmask(SIG_BLOCK, &s, &old_);
  }
  ~Blocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

void at_exit() {
  end_child();
  restore();
}

void once_at_exit() {
  static bool registered = false;
  if (!registered) std::atexit(at_exit);
  registered = true;
}

void copy_into(char* to, std::size_t cap, std::size_t& len, const std::string& bytes) {
  len = bytes.size() < cap ? bytes.size() : cap;
  std::memcpy(to, bytes.data(), len);
}

}  // namespace

bool take(int in, int out) {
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

  static char alt_stack[64 * 1024];
  stack_t st{};
  st.ss_sp = alt_stack;
  st.ss_size = sizeof alt_stack;
  sigaltstack(&st, nullptr);

  g_taken = 1;
  once_at_exit();
  // No SA_RESTART: a wait is woken and the console looks at what happened.
  for (int s : kEndSignals) install(s, on_fatal, SA_ONSTACK);
  for (int s : kCrashSignals) install(s, on_fatal, SA_ONSTACK);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, on_fatal, SA_ONSTACK);
#endif
  install(SIGTSTP, on_stop, 0);
  install(SIGCONT, on_continue, 0);
  install(SIGWINCH, on_resize, SA_RESTART);
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit fails the write (EFBIG) that passes it: the save and
  // the recorder say so and the game plays on.
  signal(SIGXFSZ, SIG_IGN);
  return true;
}

std::string keys_on(const Screen& s) {
  std::string b;
  if (s.keys == Screen::kitty) b += "\x1b[>27u";
  if (s.keys == Screen::win32) b += "\x1b[?9001h";
  if (s.focus) b += "\x1b[?1004h";
  return b;
}

std::string enter_bytes(const Screen& s) { return "\x1b[?1049h" + keys_on(s); }

std::string keys_off(const Screen& s) {
  std::string b;
  if (s.focus) b += "\x1b[?1004l";
  if (s.keys == Screen::kitty) b += "\x1b[<u";
  if (s.keys == Screen::win32) b += "\x1b[?9001l";
  return b;
}

std::string leave_bytes(const Screen& s) { return "\x1b[?2026l\x1b[0m\x1b[?25h" + keys_off(s) + "\x1b[?1049l"; }

void set_screen(const Screen& s) {
  const std::string leave = leave_bytes(s), enter = enter_bytes(s);
  Blocked b;
  copy_into(g_leave, sizeof g_leave, g_leave_len, leave);
  copy_into(g_enter, sizeof g_enter, g_enter_len, enter);
}

void raw() {
  Blocked b;
  set_modes(g_raw);
}

void restore() {
  Blocked b;
  restore_now();
}

bool continued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

void set_child(int pid) {
  once_at_exit();
  g_child = pid;
}

bool resized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

}  // namespace qw::term::tty
