// Not built yet: a placeholder so the game links while this file is written.
#include "shell/game.h"

namespace qw {
std::string notice_in(int) { return {}; }
void notice(Console&) {}
}  // namespace qw
