// Other programs the game hands work to, started directly with an argument
// list: never through a command interpreter, so no address can change what
// runs.
#pragma once

#include <string>

namespace qw {

// Runs the command-line download tool on `url` (a web address,
// platform/download.h), silent, following a few redirects, with a time limit
// of a few seconds and a size limit (64 KiB: a longer answer is cut off and
// refused), its answer replacing `file` only when it all came with a 2xx
// status (empty included). Returns whether it did. Blocks until it is done
// or the limit strikes; the tool never outlives the game, and no part file
// is left. Called by the console backends' download().
bool run_download(const std::string& url, const std::string& file);

// Hands `url` to the platform's web opener, when it is a web address
// (platform/download.h), and returns at once; the opener's own output is
// kept off the game's screen.
void run_open_url(const std::string& url);

}  // namespace qw
