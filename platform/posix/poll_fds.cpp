#include "platform/posix/poll_fds.h"

#include <sys/select.h>

#include <cerrno>

namespace qw::posix {

int poll_fds(pollfd* fds, nfds_t count, int timeout_ms) {
#ifdef __APPLE__
  return poll_by_select(fds, count, timeout_ms);
#else
  return ::poll(fds, count, timeout_ms);
#endif
}

int poll_by_select(pollfd* fds, nfds_t count, int timeout_ms) {
  fd_set in, out;
  FD_ZERO(&in);
  FD_ZERO(&out);
  int top = -1;
  for (nfds_t k = 0; k < count; ++k) {
    fds[k].revents = 0;
    const int fd = fds[k].fd;
    if (fd < 0) continue;
    if (fd >= FD_SETSIZE) {
      errno = EINVAL;
      return -1;
    }
    if (fds[k].events & POLLIN) FD_SET(fd, &in);
    if (fds[k].events & POLLOUT) FD_SET(fd, &out);
    if (fd > top) top = fd;
  }
  timeval limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  const int r = ::select(top + 1, &in, &out, nullptr, timeout_ms < 0 ? nullptr : &limit);
  if (r <= 0) return r;
  int ready = 0;
  for (nfds_t k = 0; k < count; ++k) {
    const int fd = fds[k].fd;
    if (fd < 0) continue;
    if (FD_ISSET(fd, &in)) fds[k].revents |= POLLIN;
    if (FD_ISSET(fd, &out)) fds[k].revents |= POLLOUT;
    if (fds[k].revents) ++ready;
  }
  return ready;
}

}  // namespace qw::posix
