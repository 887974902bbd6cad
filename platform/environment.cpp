#include "platform/environment.h"

#include <cstdlib>

namespace qw {

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace qw
