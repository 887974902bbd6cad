/* The careful ncurses program beside the game's turns: the screen of a
 * maze drawn once, then, for each key, only the two cells that change (the
 * player leaves one and enters the other), one refresh() each. Real colours:
 * grey on black is colour pair 37;40 as the game sends it, not the
 * terminal's default (no use_default_colors).
 *
 *   ncurses_turns SCREEN ROW LEFT RIGHT
 *
 * SCREEN: the level's first screen in ncurses_frames' format (only the first
 * screen is read). The player "我" steps between the cells at (ROW, LEFT)
 * and (ROW, RIGHT): D to the right, A to the left. Ctrl+C ends it. Run by
 * play_bench.py in a pty, turn by turn beside the game, for its CPU per
 * turn; it is no part of the game.
 */
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "screen_cells.h"

static short pairs[256];
static short next_pair = 1;

/* Console colour bits (blue 1, green 2, red 4, bright 8) as a curses colour. */
static short colour(int bits) {
  short c = (short)(((bits & 1) ? COLOR_BLUE : 0) | ((bits & 2) ? COLOR_GREEN : 0) | ((bits & 4) ? COLOR_RED : 0));
  return (short)(bits & 8 ? c + 8 : c);
}

static short pair_of(int attr) {
  if (pairs[attr] == 0) {
    init_pair(next_pair, colour(attr & 0x0F), colour(attr >> 4));
    pairs[attr] = next_pair++;
  }
  return pairs[attr];
}

static void put(int r, int c, const wchar_t* text, int attr) {
  cchar_t cc;
  setcchar(&cc, text, A_NORMAL, pair_of(attr), NULL);
  mvadd_wch(r, c, &cc);
}

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  int row = atoi(argv[2]), left = atoi(argv[3]), right = atoi(argv[4]);
  setlocale(LC_ALL, "C.UTF-8");
  FILE* in = fopen(argv[1], "r");
  if (in == NULL) return 1;
  int rows, cols, cur_r, cur_c;
  if (fscanf(in, "%d %d\nF %d %d\n", &rows, &cols, &cur_r, &cur_c) != 4) return 1;
  initscr();
  raw();
  noecho();
  start_color();
  curs_set(0);
  leaveok(stdscr, TRUE);
  if (!read_screen(in, rows, cols, put)) return 1;
  fclose(in);
  refresh();
  for (;;) {
    int key = getch();
    if (key == ERR || key == 3) break;
    int to = key == 'd' ? right : key == 'a' ? left : -1;
    if (to < 0) continue;
    put(row, to == right ? left : right, L" ", 7);
    put(row, (to == right ? left : right) + 1, L" ", 7);
    put(row, to, L"我", 7);
    refresh();
  }
  endwin();
  return 0;
}
