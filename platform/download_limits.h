// The limits of the version download, the same on every platform; the rules
// that use them are platform/download.h. run_download() (platform/process.h)
// takes the defaults; the tests give their own (a short deadline instead of a
// real wait).
#pragma once

namespace qw {

struct DownloadLimits {
  // More than this from the server and the transfer is stopped, nothing kept.
  long max_bytes = 64 * 1024;
  // curl's own time limit for the whole transfer (the page's too).
  int max_seconds = 4;
  // curl's limit for making the connection.
  int connect_seconds = 3;
  // Redirects followed, at most, and only to http or https (a site moved
  // from http to https, say).
  int max_redirects = 3;
  // curl is killed if it has not ended this long after it started.
  long kill_after_ms = (4 + 2) * 1000;
};

}  // namespace qw
