// Waiting on descriptors: poll_fds() and the select() form it takes on
// macOS (whose poll() refuses terminals), on pipes and on a terminal.
#include "platform/posix/poll_fds.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace qw::posix {
namespace {

// Pipes and a pseudo-terminal, closed at the end of the test.
struct Fds {
  int pipe_in[2] = {-1, -1};   // nothing written
  int pipe_full[2] = {-1, -1}; // one byte written
  int pipe_ended[2] = {-1, -1}; // its writer closed
  int master = -1, tty = -1;   // the tty has a typed line waiting

  Fds() {
    EXPECT_EQ(pipe(pipe_in), 0);
    EXPECT_EQ(pipe(pipe_full), 0);
    EXPECT_EQ(pipe(pipe_ended), 0);
    EXPECT_EQ(write(pipe_full[1], "x", 1), 1);
    close(pipe_ended[1]);
    pipe_ended[1] = -1;
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    tty = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(tty, 0);
    EXPECT_TRUE(isatty(tty));
    EXPECT_EQ(write(master, "a\n", 2), 2);
  }
  ~Fds() {
    for (int fd : {pipe_in[0], pipe_in[1], pipe_full[0], pipe_full[1], pipe_ended[0], master, tty})
      if (fd >= 0) close(fd);
  }
};

using Poll = int (*)(pollfd*, nfds_t, int);

class PollFds : public ::testing::TestWithParam<Poll> {};

TEST_P(PollFds, ReportsWhatIsReady) {
  Fds f;
  // The terminal's line reaches the reader through the terminal's own
  // processing: wait for it (this returns as soon as it is there).
  {
    pollfd p{f.tty, POLLIN, 0};
    ASSERT_EQ(GetParam()(&p, 1, 10000), 1) << "the typed line never became readable";
    EXPECT_EQ(p.revents, POLLIN);
  }
  struct Case {
    const char* name;
    int fd;
    short events;
    bool ready;
  };
  const Case cases[] = {
      {"an empty pipe", f.pipe_in[0], POLLIN, false},
      {"a pipe with a byte", f.pipe_full[0], POLLIN, true},
      {"a pipe with room to write", f.pipe_in[1], POLLOUT, true},
      {"a pipe whose writer has gone", f.pipe_ended[0], POLLIN, true},
      {"a terminal with a typed line", f.tty, POLLIN, true},
      {"a skipped descriptor", -1, POLLIN, false},
  };
  // Each alone, then all together behind an empty pipe: only the ready ones
  // are marked, and counted.
  std::vector<pollfd> all = {{f.pipe_in[0], POLLIN, 0}};
  int ready = 0;
  for (const Case& k : cases) {
    pollfd p{k.fd, k.events, 0};
    EXPECT_EQ(GetParam()(&p, 1, 0), k.ready ? 1 : 0) << k.name;
    EXPECT_EQ(p.revents != 0, k.ready) << k.name;
    all.push_back({k.fd, k.events, 0});
    ready += k.ready;
  }
  EXPECT_EQ(GetParam()(all.data(), all.size(), 0), ready);
  EXPECT_EQ(all[0].revents, 0) << "the empty pipe";
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(all[i + 1].revents != 0, cases[i].ready) << cases[i].name << ", together";
  // Readable input marks POLLIN, whatever else poll() adds (POLLHUP).
  EXPECT_TRUE(all[2].revents & POLLIN) << "a pipe with a byte";
  EXPECT_TRUE(all[5].revents & POLLIN) << "the terminal";
}

INSTANTIATE_TEST_SUITE_P(Both, PollFds, ::testing::Values(&poll_fds, &poll_by_select),
                         [](const ::testing::TestParamInfo<Poll>& p) {
                           return std::string(p.index == 0 ? "PollFds" : "BySelect");
                         });

TEST(PollBySelect, RefusesADescriptorSelectCannotHold) {
  pollfd p{FD_SETSIZE, POLLIN, 0};
  EXPECT_EQ(poll_by_select(&p, 1, 0), -1);
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace qw::posix
