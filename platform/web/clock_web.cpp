// steady_ms() (platform/native.h) in a web page: the page's performance clock.
#include <emscripten.h>

#include "platform/native.h"

namespace qw {

long long steady_ms() { return static_cast<long long>(emscripten_get_now()); }

}  // namespace qw
