// steady_ms() (platform/native.h) on POSIX systems: CLOCK_MONOTONIC.
#include <time.h>

#include "platform/native.h"

namespace qw {

long long steady_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace qw
