// The network path for real: curl against an HTTP server on 127.0.0.1
// started here (Python's http.server, or a server of our own that never ends
// its answer), the arguments curl is given, the size limit, the hard stop of
// a download that hangs, the watch that lets Ctrl+C through meanwhile, and
// the web opener that must not block.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "download_answers.h"
#include "platform/download.h"
#include "platform/posix/process_posix.h"
#include "platform/process.h"
#include "platform/scripted/scripted.h"
#include "shell/game.h"
#include "shell/state.h"

extern char** environ;

namespace qw {
namespace {

namespace fs = std::filesystem;

// Seconds on the monotonic clock (<chrono> does not survive this build's
// GBK execution character set).
double now_s() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}
double seconds_since(double t) { return now_s() - t; }

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void put(const fs::path& p, const std::string& bytes) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// A port nothing listens on.
int closed_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

// A working directory of its own for each test, and the environment put
// back afterwards.
class NetTest : public ::testing::Test {
 protected:
  NetTest() {
    reset_state();
    old_dir_ = fs::current_path();
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("qiwen-net-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_ / "game");
    fs::current_path(dir_ / "game");
    if (const char* p = std::getenv("PATH")) path_ = p;
    if (const char* p = std::getenv("QIWEN_SITE")) site_ = p;
  }
  ~NetTest() override {
    setenv("PATH", path_.c_str(), 1);
    if (site_)
      setenv("QIWEN_SITE", site_->c_str(), 1);
    else
      unsetenv("QIWEN_SITE");
    fs::current_path(old_dir_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Puts a stand-in for `name` first on PATH: a shell script with this body.
  void fake(const std::string& name, const std::string& body) {
    const fs::path bin = dir_ / "bin";
    put(bin / name, "#!/bin/sh\n" + body);
    fs::permissions(bin / name, fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + path_).c_str(), 1);
  }

  fs::path dir_;

 private:
  fs::path old_dir_;
  std::string path_;
  std::optional<std::string> site_;
};

// An HTTP server on 127.0.0.1 serving dir_/www, for the tests that talk to
// a real one; they skip when python3 is missing.
class ServerTest : public NetTest {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "www" / "nvx");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> args = server_command();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int err = posix_spawnp(&server_, "python3", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (err != 0) {
      close(out[0]);
      server_ = -1;
      GTEST_SKIP() << "SKIP: python3 is not installed";
    }
    // "Serving HTTP on 127.0.0.1 port N (...)"
    std::string said;
    // The whole number: a read may end in the middle of the line.
    const std::regex port_re("port ([0-9]+) ");
    std::smatch m;
    const auto start = now_s();
    while (!std::regex_search(said, m, port_re) && seconds_since(start) < 20) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[256];
      ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      said.append(buf, static_cast<std::size_t>(n));
    }
    // The pipe stays open until the server is stopped: it writes the rest of
    // its line after the port, and a closed pipe would kill it there.
    said_fd_ = out[0];
    ASSERT_TRUE(std::regex_search(said, m, port_re)) << "the server did not start: " << said;
    base_ = "http://127.0.0.1:" + m[1].str();
    // The line comes once the socket is bound; wait until it also takes a
    // connection, so a loaded machine can't make the first download early.
    const int port = std::stoi(m[1].str());
    bool up = false;
    for (const auto since = now_s(); !up && seconds_since(since) < 10;) {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<std::uint16_t>(port));
      up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      close(fd);
      if (!up) poll(nullptr, 0, 20);
    }
    ASSERT_TRUE(up) << "the server takes no connection on " << base_;
  }
  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    if (said_fd_ >= 0) close(said_fd_);
  }
  void serve(const std::string& path, const std::string& body) { put(dir_ / "www" / path, body); }

  // Started with python3; says "Serving HTTP on 127.0.0.1 port N (...)".
  virtual std::vector<std::string> server_command() {
    const std::string www = (dir_ / "www").string();
    return {"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", www};
  }

  pid_t server_ = -1;
  int said_fd_ = -1;
  std::string base_;
};

// The scripted console, but its downloads go through the real curl.
class NetScript : public Script {
 public:
  bool download(const std::string& url, const std::string& file) override { return run_download(url, file); }
};

TEST_F(ServerTest, DownloadsTheVersionFile) {
  serve("nvx/data.txt", "3\n");
  put("data.txt", "old");
  EXPECT_TRUE(run_download(base_ + "/nvx/data.txt", "data.txt"));
  EXPECT_EQ(slurp("data.txt"), "3\n");
  EXPECT_FALSE(fs::exists("data.txt.part"));
}

TEST_F(ServerTest, FailedDownloadsLeaveNothingHalfDone) {
  serve("nvx/big.txt", std::string(200 * 1024, '3'));
  for (const char* path : {"/nvx/missing.txt", "/nvx/big.txt"}) {
    put("data.txt", "old");
    EXPECT_FALSE(run_download(base_ + path, "data.txt")) << path;
    EXPECT_EQ(slurp("data.txt"), "old") << path;
    EXPECT_FALSE(fs::exists("data.txt.part")) << path;
  }
}

// A server that answers as the table of tests/download_answers.inc says,
// without announcing a size (so the size limit is the game's to hold).
class TableServerTest : public ServerTest {
 protected:
  std::vector<std::string> server_command() override {
    std::string routes;
    for (const auto& a : download_table::served_answers()) {
      std::string hex;
      for (unsigned char c : std::string(a.body)) {
        const char* digits = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
      }
      const std::string location = a.location[0] ? a.location_on("") : "";
      routes += "  '/nvx/" + std::string(a.path) + "': (" + std::to_string(a.status) + ", '" + location +
                "', bytes.fromhex('" + hex + "') * " + std::to_string(a.times) + "),\n";
    }
    put(dir_ / "table.py",
        "import http.server\n"
        "routes = {\n" + routes + "}\n"
        "class H(http.server.BaseHTTPRequestHandler):\n"
        "    def do_GET(self):\n"
        "        status, location, body = routes.get(self.path, (404, '', b''))\n"
        "        self.send_response(status)\n"
        "        if location:\n"
        "            self.send_header('Location', location)\n"
        "        self.end_headers()\n"
        "        if status != 204:\n"
        "            self.wfile.write(body)\n"
        "    def log_message(self, *args):\n"
        "        pass\n"
        "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)\n"
        "print('Serving HTTP on 127.0.0.1 port %d (table)' % s.server_address[1], flush=True)\n"
        "s.serve_forever()\n");
    return {"python3", "-u", (dir_ / "table.py").string()};
  }
};

TEST_F(TableServerTest, EveryAnswerGivesWhatTheTableSays) {
  for (const auto& a : download_table::served_answers()) {
    put("data.txt", "old");
    EXPECT_EQ(run_download(base_ + "/nvx/" + a.path, "data.txt"), a.kept) << a.what;
    EXPECT_EQ(slurp("data.txt"), a.kept ? a.end().bytes() : "old") << a.what;
    for (const auto& e : fs::directory_iterator(dir_ / "game"))
      EXPECT_EQ(e.path().filename(), "data.txt") << a.what << ": nothing else is left";
  }
}

TEST_F(ServerTest, LoginAnnouncesANewerVersion) {
  struct Case {
    const char* served;  // nullptr: no server at the address
    int news;
  } cases[] = {{"3", 1}, {"3\r\n", 1}, {"2", 0}, {"v1.1.1", 0}, {nullptr, 0}};
  for (const Case& k : cases) {
    reset_state();
    fs::remove("data.txt");
    const std::string site = k.served ? base_ : "http://127.0.0.1:" + std::to_string(closed_port());
    if (k.served) serve("nvx/data.txt", k.served);
    setenv("QIWEN_SITE", site.c_str(), 1);
    NetScript s;
    ScriptRun r(s);
    s.line("00000").line("1");
    const auto start = now_s();
    read(s);
    EXPECT_EQ(news, k.news) << (k.served ? k.served : "no server");
    EXPECT_LT(seconds_since(start), 10) << "within the download's time limit";
  }
}

TEST_F(NetTest, NoServerFailsAtOnce) {
  put("data.txt", "3");
  EXPECT_FALSE(run_download("http://127.0.0.1:" + std::to_string(closed_port()) + "/nvx/data.txt", "data.txt"));
  EXPECT_EQ(slurp("data.txt"), "3");
}

TEST_F(NetTest, CurlIsGivenTheAddressAsOneArgument) {
  fake("curl", "printf '%s\\0' \"$@\" > \"$(dirname \"$0\")/args\"\nexit 22\n");
  // No blank (an address with one is never run, tests/download_test.cpp),
  // but every other thing a shell would act on.
  const std::string url = "http://127.0.0.1:1/nvx/data.txt?a=1;touch${IFS}pwned&b=$(touch${IFS}pwned2)`touch${IFS}pwned3`|{x,y}[1-2]";
  EXPECT_FALSE(run_download(url, "data.txt")) << "curl failed (as --fail does on an error page)";
  EXPECT_FALSE(fs::exists("data.txt"));
  std::vector<std::string> args;
  std::ifstream f(dir_ / "bin" / "args");
  for (std::string a; std::getline(f, a, '\0');) args.push_back(a);
  ASSERT_FALSE(args.empty()) << "curl was not run";
  // Exactly the shared list (tests/download_test.cpp says what it holds).
  EXPECT_EQ(args, download::curl_args(url, DownloadLimits{}));
  for (const char* p : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(fs::exists(p)) << p;
}

TEST_F(NetTest, AnAnswerPastTheSizeLimitIsRefused) {
  // curl's own limit holds only for a size the server announces; what comes
  // is counted as it comes.
  struct Case {
    long bytes;
    bool kept;
  } cases[] = {{64 * 1024, true}, {64 * 1024 + 1, false}, {300000, false}};
  for (const Case& k : cases) {
    fs::remove("data.txt");
    fake("curl", "head -c " + std::to_string(k.bytes) + " /dev/zero | tr '\\0' 3\nprintf '\\n200'\n");
    EXPECT_EQ(run_download("http://127.0.0.1:1/nvx/data.txt", "data.txt"), k.kept) << k.bytes;
    EXPECT_EQ(fs::exists("data.txt") ? static_cast<long>(fs::file_size("data.txt")) : -1, k.kept ? k.bytes : -1)
        << k.bytes;
    for (const auto& e : fs::directory_iterator(dir_ / "game"))
      EXPECT_EQ(e.path().filename(), "data.txt") << k.bytes << ": nothing else is left";
  }
}

// The curl stand-in notes its process number in "curl.pid" and then hangs,
// ignoring its own time limit.
constexpr const char* kHangingCurl = "echo $$ > \"$(dirname \"$0\")/curl.pid\"\nexec sleep 60\n";

// Whether the process `pid` is gone (reaped, not a zombie of ours).
bool gone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

TEST_F(NetTest, AHangingDownloadIsStopped) {
  fake("curl", kHangingCurl);
  DownloadLimits limits;
  limits.kill_after_ms = 100;
  EXPECT_FALSE(run_download("http://127.0.0.1:1/nvx/data.txt", "data.txt", limits));
  const pid_t curl = std::atoi(slurp(dir_ / "bin" / "curl.pid").c_str());
  ASSERT_GT(curl, 0) << "curl was not run";
  EXPECT_TRUE(gone(curl)) << "killed and reaped";
  EXPECT_TRUE(fs::is_empty(dir_ / "game"));
}

TEST_F(NetTest, TheWatchIsHeardWhileCurlRunsAndLeavingEndsCurl) {
  // Ctrl+C comes as a key: the console is called when the keyboard is
  // readable, and ends the game from there (here: throws).
  fake("curl", kHangingCurl);
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  int calls = 0;
  DownloadWatch watch{keys[0], [&] {
                        ++calls;
                        throw std::runtime_error("Ctrl+C");
                      }};
  DownloadLimits limits;
  limits.kill_after_ms = 600 * 1000;  // the watch, not the deadline, ends this
  // The key is typed once curl runs.
  std::thread typist([&] {
    for (const auto since = now_s(); !fs::exists(dir_ / "bin" / "curl.pid") && seconds_since(since) < 30;)
      usleep(10000);
    ssize_t w = ::write(keys[1], "\x03", 1);
    (void)w;
  });
  EXPECT_THROW(run_download("http://127.0.0.1:1/nvx/data.txt", "data.txt", limits, watch), std::runtime_error);
  typist.join();
  close(keys[0]);
  close(keys[1]);
  EXPECT_EQ(calls, 1);
  const pid_t curl = std::atoi(slurp(dir_ / "bin" / "curl.pid").c_str());
  ASSERT_GT(curl, 0) << "curl was not run";
  EXPECT_TRUE(gone(curl)) << "killed and reaped on the way out";
  EXPECT_TRUE(fs::is_empty(dir_ / "game"));
}

// A server whose answer announces no size and never ends.
class EndlessServerTest : public ServerTest {
 protected:
  std::vector<std::string> server_command() override {
    put(dir_ / "endless.py",
        "import http.server\n"
        "class H(http.server.BaseHTTPRequestHandler):\n"
        "    def do_GET(self):\n"
        "        self.send_response(200)\n"
        "        self.end_headers()\n"
        "        try:\n"
        "            while True:\n"
        "                self.wfile.write(b'3' * 65536)\n"
        "        except OSError:\n"
        "            open('" + (dir_ / "hung-up").string() + "', 'w').close()\n"
        "    def log_message(self, *args):\n"
        "        pass\n"
        "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)\n"
        "print('Serving HTTP on 127.0.0.1 port %d (endless)' % s.server_address[1], flush=True)\n"
        "s.serve_forever()\n");
    return {"python3", "-u", (dir_ / "endless.py").string()};
  }
};

TEST_F(EndlessServerTest, AnEndlessAnswerIsCutOffAtTheLimit) {
  DownloadLimits limits;
  limits.max_seconds = 600;  // neither curl's time limit nor the deadline ends this
  limits.kill_after_ms = 600 * 1000;
  EXPECT_FALSE(run_download(base_ + "/nvx/data.txt", "data.txt", limits));
  EXPECT_TRUE(fs::is_empty(dir_ / "game"));
  // The transfer was stopped: the server's writes fail.
  for (const auto since = now_s(); !fs::exists(dir_ / "hung-up") && seconds_since(since) < 30;)
    usleep(10000);
  EXPECT_TRUE(fs::exists(dir_ / "hung-up"));
}

TEST_F(NetTest, TheOpenerRunsWithoutBlockingOrLeavingAZombie) {
#ifdef __APPLE__
  const char* opener = "open";
#else
  const char* opener = "xdg-open";
#endif
  // It says something (which must not reach the game's screen), records its
  // argument, and then takes its time, as a browser does.
  fake(opener,
       "echo noise\necho noise >&2\nd=$(dirname \"$0\")\necho $$ > \"$d/pid.tmp\"\nmv \"$d/pid.tmp\" \"$d/pid\"\n"
       "printf '%s\\n' \"$@\" > \"$d/args.tmp\"\nmv \"$d/args.tmp\" \"$d/args\"\nexec sleep 30\n");
  const std::string url = "http://127.0.0.1:1/nvx/down.html?x=1&y=$(id)";
  // The game's screen, here a file: the opener must write nothing there.
  const fs::path screen = dir_ / "screen";
  fflush(stdout);
  fflush(stderr);
  const int saved_out = dup(1), saved_err = dup(2);
  const int captured = open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(captured, 1);
  dup2(captured, 2);
  const auto start = now_s();
  run_open_url(url);
  const double took = seconds_since(start);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  close(captured);
  EXPECT_LT(took, 5) << "the game does not wait for the browser";
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "no child of ours left to reap";

  const fs::path bin = dir_ / "bin";
  while (!(fs::exists(bin / "args") && fs::exists(bin / "pid")) && seconds_since(start) < 10)
    usleep(20000);
  ASSERT_TRUE(fs::exists(bin / "args")) << "the opener did not run";
  EXPECT_EQ(slurp(bin / "args"), url + "\n");
  EXPECT_EQ(slurp(screen), "") << "the opener's output stays off the screen";
  const pid_t opener_pid = std::atoi(slurp(bin / "pid").c_str());
  if (opener_pid > 0) kill(opener_pid, SIGKILL);
}

}  // namespace
}  // namespace qw
