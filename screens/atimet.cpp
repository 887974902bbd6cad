// Not built yet: a placeholder so the game links while this file is written.
#include "shell/game.h"

namespace qw {
void atimet(Console&) {}
}  // namespace qw
