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

// Runs curl on `url` with its answer coming through a pipe, at most
// `limits.max_bytes` of it kept in memory; only a whole answer within the
// limits, from a curl that ended well, replaces `file` (replace_file(), so
// the file is never half written and no part file exists). Blocks until curl
// has ended or been killed, and reaped.
bool run_download(const std::string& url, const std::string& file, const DownloadLimits& limits,
                  const DownloadWatch& watch = {});

}  // namespace qw
