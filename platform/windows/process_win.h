// The download behind run_download, with its tool, limits and watch given,
// so that a test can hand it a stand-in for curl.exe and a short deadline.
#pragma once

#include <functional>
#include <string>

#include "platform/download_limits.h"

namespace qw::win {

// While curl runs: when `handle` (a waitable handle, such as the console
// input) is signalled, `ready` is called. It must take what signalled the
// handle (read the console's pending input), and it may end the program
// (quit, or a throw): curl is ended on every way out.
struct DownloadWatch {
  void* handle = nullptr;  // a HANDLE
  std::function<void()> ready;
};

// Runs `curl` (a full path) on `url` with the arguments, limits and rule for
// an answer of platform/download.h, its standard output through a pipe of
// which at most the limit is kept in memory: the tool is ended as soon as
// more comes, or when it has not ended `limits.kill_after_ms` after it
// started. Only an answer that counts, from a tool that exited with 0,
// replaces `file` (download::keep). The tool runs in a job object that ends
// it when the game's handle to the job closes, so it never outlives the
// game, whichever way the game ends. When nothing usable arrived (no such
// tool, not a web address, an error, too much, the deadline struck) false is
// returned and `file` is not touched. Blocks until the tool has ended.
// Called by run_download() with the default limits; the tests call it with
// a stand-in.
bool download_with(const std::wstring& curl, const std::string& url, const std::string& file,
                   const DownloadLimits& limits, const DownloadWatch& watch = {});

// run_download() (platform/process.h) with a watch: the console hands its
// input handle and the read of its pending input, so that Ctrl+C typed
// during the download ends the game at once.
bool run_download(const std::string& url, const std::string& file, const DownloadWatch& watch);

}  // namespace qw::win
