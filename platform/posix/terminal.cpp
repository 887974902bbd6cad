// Not built yet: a placeholder so the game links while this file is written.
#include "platform/native.h"

namespace qw {
std::unique_ptr<Console> open_native_console() { return nullptr; }
}  // namespace qw
