// Not built yet: a placeholder so the game links while this file is written.
#include "platform/process.h"

namespace qw {
bool run_download(const std::string&, const std::string&) { return false; }
void run_open_url(const std::string&) {}
}  // namespace qw
