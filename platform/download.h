// The version download's rules, in one place for every backend: the address
// fetched from (or handed to the web opener), curl's arguments, what curl
// hands back, and what counts as an answer. The backends only start the
// transfer and carry its bytes here: POSIX with posix_spawn
// (platform/posix/process_posix.cpp), Windows with CreateProcessW in a job
// (platform/windows/process_win.cpp), the page with fetch (web/pre.js, for
// platform/web/console_web.cpp). The limits are platform/download_limits.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/download_limits.h"

namespace qw::download {

// An http:// or https:// address (the scheme in any case, something after
// it) of printable ASCII without blanks: the only kind the game downloads
// from or hands to the web opener. So it never begins with "-", is one word
// wherever it goes and holds no control byte; given as the value of curl's
// --url with --globoff, nothing in it is read as an option or a pattern.
// Pure; called by every backend's download and web opener.
bool is_web_address(std::string_view url);

// Why `url` is no web address as above: none, a scheme other than http://
// or https:// (a leading "-" included), or a blank, control or non-ASCII
// byte in it. Pure; the shell tells a refused site by it.
enum class Fault { none, scheme, byte };
Fault address_fault(std::string_view url);

// curl's arguments after the program's name, for `url` (a web address):
// no settings file of the user's, silent, no URL patterns, failing on an
// HTTP error, http and https only, redirects followed up to
// limits.max_redirects and only to http or https, the limits' connect, time
// and size limits, the body on the standard output (never into a file of
// curl's) followed by the status line below, and the address last, as the
// value of --url.
std::vector<std::string> curl_args(const std::string& url, const DownloadLimits& limits);

// What curl writes after the body (its --write-out): a line break and the
// final HTTP status, after any redirects, in three digits.
inline constexpr std::string_view kStatusFormat = "\n%{http_code}";
inline constexpr std::size_t kStatusBytes = 4;

// A finished transfer: the final HTTP status and the body.
struct Answer {
  int status = 0;
  std::string body;
};

// Whether an answer is the version file: a final status 2xx (a 3xx is a
// redirect that was not followed, a 4xx or 5xx an error page: never a
// version file) and a body of at most limits.max_bytes. An empty body
// counts: it announces nothing, as curl's empty output file did.
bool counts(const Answer& answer, const DownloadLimits& limits);

// When `answer` is there and counts, it replaces `file` in one step
// (replace_file() of platform/files.h: never half written, no part file)
// and true is returned; otherwise `file` is not touched. Every backend ends
// its download here.
bool keep(const std::optional<Answer>& answer, const DownloadLimits& limits, const std::string& file);

// curl's standard output, gathered as it comes, in memory only.
class CurlOutput {
 public:
  explicit CurlOutput(const DownloadLimits& limits);
  // Takes the next bytes. False once more has come than a body within the
  // limits and the status line can be: the backend ends curl at once, and
  // nothing counts.
  bool add(std::string_view bytes);
  // What curl answered, for an output that ended and a curl that exited
  // with 0: the body and the status written after it. Nothing when the
  // output was too long or the status line is missing or malformed.
  std::optional<Answer> answer() const;

 private:
  std::string got_;
  std::size_t cap_;
  bool over_ = false;
};

}  // namespace qw::download
