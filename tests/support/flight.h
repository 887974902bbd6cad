// Scripting the jet-pack flight (level 8) on the scripted console's clock.
#pragma once

#include <functional>
#include <vector>

#include "platform/scripted/scripted.h"

namespace qw::testing {

// The story takes 194 bytes x 30 ms; the first frame is up by then and its
// wait is ended by the first queued press, which goes down here. The step of
// frame k (frame 0 the first) is then tested at kStart + 100 k.
constexpr long long kStart = 10000;

// The player's rows as the W key dictates, frame after frame from row 6:
// three up when `lift(row)` says so, one down otherwise; enough for the
// whole course.
std::vector<bool> plan(const std::function<bool(int)>& lift);

// Queues the key that ends the first frame's wait (S means nothing here) at
// kStart, and W held around the step of every frame that lifts.
void script_flight(Script& t, const std::vector<bool>& up);

}  // namespace qw::testing
