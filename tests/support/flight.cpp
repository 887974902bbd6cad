#include "support/flight.h"

namespace qw::testing {

std::vector<bool> plan(const std::function<bool(int)>& lift) {
  std::vector<bool> up;
  int row = 6;
  for (int k = 0; k < 120; ++k) {
    up.push_back(lift(row));
    row += up.back() ? -3 : 1;
  }
  return up;
}

void script_flight(Script& t, const std::vector<bool>& up) {
  t.hold({'S'}, kStart, 1);
  for (std::size_t k = 0; k < up.size(); ++k)
    if (up[k]) t.hold({'W'}, kStart + 100 * static_cast<long long>(k) - 50, 100);
}

}  // namespace qw::testing
