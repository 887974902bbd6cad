#include "platform/input_log.h"

namespace qw {

namespace {
InputLog* g_log = nullptr;
}

void set_input_log(InputLog* log) { g_log = log; }

void log_input(const RawInput& in) {
  if (g_log) g_log->raw(in);
}

}  // namespace qw
