// steady_ms() (platform/native.h) on Windows: GetTickCount64.
#include <windows.h>

#include "platform/native.h"

namespace qw {

long long steady_ms() { return static_cast<long long>(GetTickCount64()); }

}  // namespace qw
