/* Reading one screen of the cells play_bench.py writes (the format is in
 * ncurses_frames.c): shared by the ncurses references. */
#ifndef QIWEN_BENCH_SCREEN_CELLS_H
#define QIWEN_BENCH_SCREEN_CELLS_H

#include <stdio.h>
#include <string.h>
#include <wchar.h>

static int hex(int ch) { return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; }

/* Reads ROWS lines of COLS cells from `in`, handing each cell but the second
 * half of a wide one to `put`. 0 when a line is missing or a character is
 * not UTF-8. */
static int read_screen(FILE* in, int rows, int cols, void (*put)(int r, int c, const wchar_t* text, int attr)) {
  static char line[1 << 16];
  for (int r = 0; r < rows; ++r) {
    if (fgets(line, (int)sizeof line, in) == NULL) return 0;
    const char* p = line;
    mbstate_t st;
    memset(&st, 0, sizeof st);
    for (int c = 0; c < cols && p[0] && p[1]; ++c) {
      int attr = hex(p[0]) << 4 | hex(p[1]);
      p += 2;
      if (*p == '\t') {
        ++p;
        continue;
      }
      wchar_t wc[2] = {0, 0};
      size_t n = mbrtowc(wc, p, 4, &st);
      if (n == 0 || n > 4) return 0;
      p += n;
      put(r, c, wc, attr);
    }
  }
  return 1;
}

#endif
