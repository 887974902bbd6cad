// The download behind run_download, with its tool and time limit given, so
// that a test can hand it a stand-in for curl.exe.
#pragma once

#include <string>

namespace qw::win {

// Runs `curl` (a full path) on `url` with curl_args(), its output replacing
// `file` once the tool has exited with 0 and the answer is within the size
// limit; ends the tool after `limit_ms`. When nothing usable arrived (no
// such tool, not a web address, an error, too much, the limit struck) false
// is returned and `file` is not touched.
bool download_with(const std::wstring& curl, const std::string& url, const std::string& file, unsigned long limit_ms);

}  // namespace qw::win
