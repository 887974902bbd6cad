// Two small system helpers every POSIX piece uses: a write that writes all,
// and the steady clock.
#pragma once

#include <cstddef>
#include <string_view>

namespace qw::posix {

// Writes all of the bytes to fd, going on after a signal (EINTR) or a full
// non-blocking descriptor (EAGAIN). False when a write fails (the bytes may
// be partly written). Async-signal-safe (only write()): the signal handlers
// restore the terminal with it.
bool write_all(int fd, const char* bytes, std::size_t n);
inline bool write_all(int fd, std::string_view bytes) { return write_all(fd, bytes.data(), bytes.size()); }

// Whole milliseconds of CLOCK_MONOTONIC: the clock of the terminal's key
// timeline and of the download's time limit.
long long now_ms();

}  // namespace qw::posix
