/* The reference for the game's bytes per frame: ncurses (ncursesw) drawing
 * the same screens, one after the other, on an xterm-256color terminal of
 * the same size, and the bytes each doupdate() sends.
 *
 *   ncurses_frames SCREENS default|leaveok
 *
 * SCREENS (written by play_bench.py from the screens the game showed in a
 * pty): a line "ROWS COLS", then per screen a line "F ROW COL" (where a
 * program that wrote the screen's text top to bottom leaves its cursor) and
 * ROWS lines of COLS cells, each two hex digits of the console attribute
 * (foreground bits 1 2 4 8, background bits 0x10 0x20 0x40 0x80) and the
 * cell's character in UTF-8, or a tab for the second cell of a wide one.
 * Prints the bytes of each screen's update, one line each (the first is the
 * whole screen on a blank terminal). The cursor is hidden, as in the game;
 * "default" moves it to the screen's cursor after each update, as ncurses
 * does unless told otherwise; "leaveok" leaves it where the update ended.
 * Foreground 7 and background 0 are the terminal's own colours
 * (use_default_colors), as the game sends them. No part of the game.
 */
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wchar.h>

#include "screen_cells.h"

static short pairs[256];
static short next_pair = 1;

/* Console colour bits (blue 1, green 2, red 4, bright 8) as a curses colour;
 * `plain` stands for the terminal's own. */
static short colour(int bits, int plain) {
  if (bits == plain) return -1;
  short c = (short)(((bits & 1) ? COLOR_BLUE : 0) | ((bits & 2) ? COLOR_GREEN : 0) | ((bits & 4) ? COLOR_RED : 0));
  return (short)(bits & 8 ? c + 8 : c);
}

static short pair_of(int attr) {
  if (attr == 7) return 0;
  if (pairs[attr] == 0) {
    init_pair(next_pair, colour(attr & 0x0F, 7), colour(attr >> 4, 0));
    pairs[attr] = next_pair++;
  }
  return pairs[attr];
}

static void put(int r, int c, const wchar_t* text, int attr) {
  cchar_t cc;
  setcchar(&cc, text, A_NORMAL, pair_of(attr), NULL);
  mvwadd_wch(stdscr, r, c, &cc);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  int leave = strcmp(argv[2], "leaveok") == 0;
  setlocale(LC_ALL, "C.UTF-8");
  FILE* in = fopen(argv[1], "r");
  if (in == NULL) return 1;
  int rows, cols;
  if (fscanf(in, "%d %d\n", &rows, &cols) != 2) return 1;
  char size[16];
  snprintf(size, sizeof size, "%d", rows);
  setenv("LINES", size, 1);
  snprintf(size, sizeof size, "%d", cols);
  setenv("COLUMNS", size, 1);
  FILE* out = tmpfile();
  FILE* keys = fopen("/dev/null", "r");
  if (out == NULL || keys == NULL) return 1;
  SCREEN* scr = newterm("xterm-256color", out, keys);
  if (scr == NULL) return 1;
  start_color();
  use_default_colors();
  curs_set(0);
  leaveok(stdscr, leave ? TRUE : FALSE);
  long at = 0;
  int cur_r, cur_c;
  while (fscanf(in, "F %d %d\n", &cur_r, &cur_c) == 2) {
    if (!read_screen(in, rows, cols, put)) return 1;
    wmove(stdscr, cur_r < rows ? cur_r : rows - 1, cur_c);
    wnoutrefresh(stdscr);
    doupdate();
    fflush(out);
    long now = lseek(fileno(out), 0, SEEK_CUR);
    printf("%ld\n", now - at);
    at = now;
  }
  endwin();
  delscreen(scr);
  return 0;
}
