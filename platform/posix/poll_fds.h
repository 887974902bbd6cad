// Waiting on file descriptors that may be terminals.
//
// poll() on macOS does not support devices: a terminal gives POLLNVAL
// instead of its input. The terminal console (its key and line reads) and
// the download (watching the keyboard while curl runs) wait through
// poll_fds(), which is poll() where poll() works on terminals and select()
// on macOS.
#pragma once

#include <poll.h>

namespace qw::posix {

// As poll(2): waits until one of the descriptors is ready or timeout_ms
// passes (-1: no limit), sets each revents, returns how many are ready, 0
// on the timeout, -1 with errno on an error (EINTR for a signal). Only
// POLLIN and POLLOUT are watched; a descriptor below 0 is skipped.
int poll_fds(pollfd* fds, nfds_t count, int timeout_ms);

// The same through select(2), whatever the system: what poll_fds() is on
// macOS, here so that it is tested everywhere. A descriptor at or above
// FD_SETSIZE fails with EINVAL.
int poll_by_select(pollfd* fds, nfds_t count, int timeout_ms);

}  // namespace qw::posix
