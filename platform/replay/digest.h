// The frame digest of a replay (docs/replays.md).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qw::replay {

// The digest of what the game drew: a 64-bit FNV-1a over the drawing calls
// as Console passes them to a backend (the text's bytes; the attribute where
// it changes; a clear; the cursor shown or hidden; a message box), so equal
// digests mean the same screens on every backend. Running: a frame's digest
// covers everything drawn up to it.
class Digest {
 public:
  void text(std::string_view gbk);
  void attr(int attr);
  void clear() { tag('C'); }
  void cursor(bool visible) { tag(visible ? 'V' : 'v'); }
  void box(std::string_view caption, std::string_view text);
  std::uint64_t value() const { return h_; }
  std::string hex() const;

 private:
  void tag(char t);
  void byte(unsigned char b) { h_ = (h_ ^ b) * 0x100000001b3ULL; }
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
  int attr_ = 7;
};

}  // namespace qw::replay
