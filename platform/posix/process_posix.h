// The download on POSIX systems with its limits and its watch made explicit,
// for the terminal console and the tests; run_download() (platform/process.h)
// is this with the defaults.
#pragma once

#include <functional>
#include <string>

#include "platform/download_limits.h"

namespace qw {

// While curl runs: when `fd` is readable, `ready` is called (it may end the
// program: curl is killed on every way out, see tty::set_child). The
// terminal console watches the keyboard so that Ctrl+C ends the game at once.
struct DownloadWatch {
  int fd = -1;
  std::function<void()> ready;
};

// Runs curl on `url` with the arguments, limits and rule for an answer of
// platform/download.h, its answer coming through a pipe, at most the limit
// of it kept in memory (curl is killed the moment more comes); only an
// answer that counts, from a curl that ended well, replaces `file`
// (download::keep: never half written, no part file). Blocks until curl has
// ended or been killed, and reaped.
bool run_download(const std::string& url, const std::string& file, const DownloadLimits& limits,
                  const DownloadWatch& watch = {});

}  // namespace qw
