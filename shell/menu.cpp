// Not built yet: a placeholder so the game links while this file is written.
#include "shell/game.h"

namespace qw {
[[noreturn]] void main() {
  for (;;) con().quit(0, "");
}
}  // namespace qw
