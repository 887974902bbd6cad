#include "platform/download.h"

#include "platform/files.h"

namespace qw::download {

bool is_web_address(std::string_view url) { return address_fault(url) == Fault::none; }

Fault address_fault(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != scheme[i]) return false;
    }
    return true;
  };
  if (!starts("http://") && !starts("https://")) return Fault::scheme;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return Fault::byte;
  return Fault::none;
}

std::vector<std::string> curl_args(const std::string& url, const DownloadLimits& limits) {
  return {
      "--disable",  // no ~/.curlrc or _curlrc: these arguments are all that count
      "--silent",
      "--globoff",  // [ ] { } in the address are characters, not a list of addresses
      "--fail",     // an error page is no version file
      "--proto", "=http,https",
      "--location",
      "--max-redirs", std::to_string(limits.max_redirects),
      "--proto-redir", "=http,https",
      "--connect-timeout", std::to_string(limits.connect_seconds),
      "--max-time", std::to_string(limits.max_seconds),
      // Stops at once a transfer whose announced size is too big; one that
      // announces none is stopped by the backend as it passes the limit.
      "--max-filesize", std::to_string(limits.max_bytes),
      // --fail lets a 3xx through: the final status decides (counts()).
      "--write-out", std::string(kStatusFormat),
      "--url", url,  // an option's value: an address can't pass for an option
  };
}

bool counts(const Answer& answer, const DownloadLimits& limits) {
  return answer.status >= 200 && answer.status <= 299 &&
         answer.body.size() <= static_cast<std::size_t>(limits.max_bytes);
}

bool keep(const std::optional<Answer>& answer, const DownloadLimits& limits, const std::string& file) {
  return answer && counts(*answer, limits) && replace_file(file, answer->body);
}

CurlOutput::CurlOutput(const DownloadLimits& limits)
    : cap_(static_cast<std::size_t>(limits.max_bytes > 0 ? limits.max_bytes : 0) + kStatusBytes) {}

bool CurlOutput::add(std::string_view bytes) {
  if (over_ || bytes.size() > cap_ - got_.size()) {
    over_ = true;
    return false;
  }
  got_.append(bytes);
  return true;
}

std::optional<Answer> CurlOutput::answer() const {
  if (over_ || got_.size() < kStatusBytes) return std::nullopt;
  const std::size_t at = got_.size() - kStatusBytes;
  if (got_[at] != '\n') return std::nullopt;
  int status = 0;
  for (std::size_t i = at + 1; i < got_.size(); ++i) {
    if (got_[i] < '0' || got_[i] > '9') return std::nullopt;
    status = status * 10 + (got_[i] - '0');
  }
  return Answer{status, got_.substr(0, at)};
}

}  // namespace qw::download
