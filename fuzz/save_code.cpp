// The save code as the login reads it: typed by the player (any bytes), and
// written by the game itself.
//
// Input: four bytes that make a game state (coins, levels passed in both
// chapters, achievements, items), then the bytes of a typed code.
// Properties:
//  - reading any typed code ends; the game ends, with status 1, exactly when
//    a progress character (position 2 or 5, a missing one counting as "0")
//    is not one of the progress alphabet; otherwise the login goes on;
//  - the code the game writes for a state reads back as that state (coins
//    in tens, at most 250; progress 0-7).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz.h"
#include "platform/scripted/scripted.h"
#include "shell/game.h"
#include "shell/state.h"

namespace {

bool is_blank(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// Logs in with `typed` as the code; the exit status, or -1 when the login
// went on to its end.
int log_in(const std::string& typed) {
  qw::reset_state();
  qw::Script s;
  s.line(typed).line("0");  // the code, then "no network"
  qw::ScriptRun run(s);
  try {
    qw::read(s);
  } catch (const qw::ScriptExit& e) {
    return e.status;
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QIWEN_SITE", "", 1);  // the login asks no server
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::fuzz::Bytes in(data, size);

  // A state, its code, and that code read back.
  const int coins = in.byte() * 2;  // 0-510: past what the code holds
  const int first = in.byte() % 10 - 1;  // -1-8: past the ends of the count
  const int second = in.byte() % 10 - 1;
  const unsigned flags = in.byte();
  const int achievements[3] = {int(flags & 1), int(flags >> 1 & 1), int(flags >> 2 & 1)};
  const int items[2] = {int(flags >> 3 & 1), int(flags >> 4 & 1)};
  qw::reset_state();
  qw::cs[2] = second;
  const std::string code = qw::out(coins, first, achievements, items);
  QW_FUZZ_CHECK(code.size() == 5);
  QW_FUZZ_CHECK(log_in(code) == -1);
  QW_FUZZ_CHECK(qw::coin == std::min(coins / 10, 25) * 10);
  QW_FUZZ_CHECK(qw::cs[1] == std::clamp(first, 0, 7));
  QW_FUZZ_CHECK(qw::cs[2] == std::clamp(second, 0, 7));
  for (int k = 0; k < 3; ++k) QW_FUZZ_CHECK(qw::ac[k] == achievements[k]);
  for (int k = 0; k < 2; ++k) QW_FUZZ_CHECK(qw::shop[k] == items[k]);

  // Any typed word (the login reads one: blanks end it).
  std::string typed;
  for (char ch : in.rest())
    if (!is_blank(ch)) typed += ch;
  if (typed.empty()) return 0;
  auto at = [&typed](std::size_t i) { return i < typed.size() ? typed[i] : '0'; };
  const bool bad = qw::CN1.find(at(1)) == std::string::npos || qw::CN1.find(at(4)) == std::string::npos;
  QW_FUZZ_CHECK(log_in(typed) == (bad ? 1 : -1));
  return 0;
}
