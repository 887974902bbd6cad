/* The floor under the game's CPU per turn: a program that does nothing but
 * the system calls the game makes for one turn of a maze, with a frame of
 * the same size, so that what the game spends above it is its own work.
 *
 * The game's turn, as strace shows it on a legacy and on a kitty terminal:
 * blocked in poll() for a key; read() of the key; poll() for the 20 ms
 * chord window (it times out); five poll()s that find nothing (the drain
 * before each key test and before the wait); one write() of the frame; one
 * poll() more; blocked again. A kitty release is read on its own and ends
 * no wait: read(), blocked again.
 *
 *   syscall_floor BYTES [kitty]
 *
 * BYTES: the frame's size (the game's bytes per turn). kitty: pushes the
 * kitty keyboard flags as the game does, so that the harness sends press
 * and release events. Ctrl+C (either kind) ends it. Run by play_bench.py in
 * a pty; it is no part of the game.
 */
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

enum { kChordMs = 20, kEmptyPolls = 5 };

static struct termios saved;

static void restore(void) { tcsetattr(0, TCSAFLUSH, &saved); }

static int wait_fd(int ms) {
  struct pollfd p = {0, POLLIN, 0};
  return poll(&p, 1, ms);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  size_t bytes = (size_t)atol(argv[1]);
  int kitty = argc > 2 && strcmp(argv[2], "kitty") == 0;
  if (tcgetattr(0, &saved) != 0) return 1;
  struct termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSAFLUSH, &raw);
  atexit(restore);
  /* The frame: home, then filler, on the top row. */
  char* frame = malloc(bytes + 4);
  if (frame == NULL) return 1;
  memset(frame, 'x', bytes + 4);
  if (bytes >= 3) memcpy(frame, "\x1b[H", 3);
  if (kitty && write(1, "\x1b[>27u", 6) != 6) return 1;
  char buf[4096];
  for (;;) {
    if (wait_fd(-1) < 0) return 1;
    ssize_t n = read(0, buf, sizeof buf - 1);
    if (n <= 0) return 0;
    buf[n] = 0;
    if (memchr(buf, 3, (size_t)n) != NULL || strstr(buf, "\x1b[99;5") != NULL) return 0;
    /* A kitty press says event 1; a release (event 3) alone is no key. */
    if (kitty && strstr(buf, ":1") == NULL) continue;
    if (wait_fd(kChordMs) > 0 && read(0, buf, sizeof buf) <= 0) return 0;
    for (int k = 0; k < kEmptyPolls; ++k) wait_fd(0);
    if (write(1, frame, bytes) != (ssize_t)bytes) return 1;
    wait_fd(0);
  }
}
