// The levels' random generator: the linear congruential generator of the
// Windows C runtime, so a seed draws the same numbers on every platform.
#include "shell/game.h"

namespace qw {

namespace {
unsigned long g_seed = 1;
}

void srand(unsigned seed) { g_seed = seed; }

int rand() {
  g_seed = (g_seed * 214013UL + 2531011UL) & 0xFFFFFFFFUL;
  return static_cast<int>((g_seed >> 16) & 0x7FFF);
}

}  // namespace qw
