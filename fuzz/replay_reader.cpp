// The replay reader, and a replay played back: any bytes as a replay file.
//
// Properties:
//  - reading ends, within the reader's bounds; a refused file gets one
//    error of one line that names a line of the file (or none, for a file
//    too big);
//  - a replay read is written again as the same events, which read back
//    the same (the writer and the reader agree);
//  - playing a replay read through the whole game ends, with "the replay is
//    over" or "the game went another way", never anything else;
//  - the raw input in it plays no part: without it the playback ends the
//    same way, with the same words.
#include <string>

#include "fuzz/fuzz.h"
#include "platform/files.h"
#include "platform/replay/player.h"
#include "platform/scripted/scripted.h"
#include "shell/game.h"
#include "shell/state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QIWEN_SITE", "", 1);  // the login asks no server
  return 0;
}

namespace {

struct Ending {
  int status = -1;
  std::string farewell;
};

// Plays the replay through the whole game on a scripted console.
Ending play(const qw::replay::Replay& r) {
  qw::reset_state();
  qw::Script out;
  qw::replay::Player player(out, r, 1.0, false);
  qw::ScriptRun run(player);
  Ending end;
  try {
    qw::main();
  } catch (const qw::ScriptExit& e) {
    end.status = e.status;
    end.farewell = e.farewell;
  } catch (const qw::ScriptEnd&) {
    end.status = -2;  // the virtual clock's own bound: a week of sleeps
  }
  return end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qw::replay::Parsed p = qw::replay::parse(text);
  if (!p.replay) {
    const std::string m = p.error.message();
    QW_FUZZ_CHECK(m.find('\n') == std::string::npos);
    QW_FUZZ_CHECK(p.error.line >= 1);
    return 0;
  }
  QW_FUZZ_CHECK(p.replay->events.size() <= qw::replay::kMaxEvents);

  std::string again = qw::replay::format_header(p.replay->header);
  for (const auto& e : p.replay->events) again += qw::replay::format_event(e);
  qw::replay::Parsed q = qw::replay::parse(again);
  QW_FUZZ_CHECK(q.replay.has_value());
  QW_FUZZ_CHECK(q.replay->events.size() == p.replay->events.size());
  for (std::size_t i = 0; i < p.replay->events.size(); ++i) {
    const auto &a = p.replay->events[i], &b = q.replay->events[i];
    QW_FUZZ_CHECK(a.ms == b.ms && a.kind == b.kind && a.a == b.a && a.b == b.b && a.text == b.text);
  }

  // The raw input plays no part: the same replay without it ends the same.
  qw::replay::Replay bare = *p.replay;
  std::erase_if(bare.events, [](const qw::replay::Event& e) { return qw::replay::is_raw(e.kind); });
  const bool raw = bare.events.size() != p.replay->events.size();
  const Ending full = play(*p.replay);
  QW_FUZZ_CHECK(full.status == 0 || full.status == qw::replay::kDiverged || full.status == -2);
  if (raw) {
    const Ending without = play(bare);
    QW_FUZZ_CHECK(without.status == full.status && without.farewell == full.farewell);
  }
  return 0;
}
