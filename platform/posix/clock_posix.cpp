// steady_ms() (platform/native.h) on POSIX systems: the terminal's own clock.
#include "platform/native.h"
#include "platform/posix/io.h"

namespace qw {

long long steady_ms() { return posix::now_ms(); }

}  // namespace qw
