// The Windows console backend: the game in the console window it was
// started from, through the console API alone (no "cls", no "pause>nul",
// no process per turn).
//
// - Output: WriteConsoleA of the GBK bytes under code page 936, which the
//   guard sets at start and puts back at the end (Console::write hands over
//   whole characters only). The attribute is SetConsoleTextAttribute.
// - Keys: a wait for a key reads key events with ReadConsoleInput until one
//   key goes down, and consumes it, through the key timeline every backend
//   shares (the queue, the chord window); held() asks GetAsyncKeyState. Ctrl+C,
//   Ctrl+S and Ctrl+Z arrive as keys (no processed input while playing);
//   Ctrl+C read as a key ends the game like Ctrl+C anywhere else.
// - Typed lines: the console's own line editing with echo, only while a
//   line is read.
// - Every way out (the end of main, quit(), Ctrl+C, Ctrl+Break, the window
//   closed, a crash) puts the console back as it was found, once.
//
// Console output is done under one lock: the ending of the game on the
// thread the system runs the Ctrl+C handler on takes it and never gives it
// back, so nothing the game writes afterwards lands after the farewell.

// The platform headers come first: <windows.h> makes VK_CONTROL a macro.
#include "platform/input_log.h"
#include "platform/native.h"
#include "platform/texts.h"
#include "platform/process.h"
#include "platform/windows/code_page.h"
#include "platform/windows/guard.h"
#include "platform/windows/keys.h"
#include "platform/windows/process_win.h"
#include "platform/windows/text_win.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <exception>

static_assert(qw::win::kProcessedInput == ENABLE_PROCESSED_INPUT);
static_assert(qw::win::kLineInput == ENABLE_LINE_INPUT);
static_assert(qw::win::kEchoInput == ENABLE_ECHO_INPUT);
static_assert(VK_CONTROL == qw::kVkControl && VK_LEFT == qw::kVkLeft && VK_DELETE == qw::kVkDelete);

namespace qw {

namespace {

// The guard's view of the console: the real calls.
class RealApi final : public win::ConsoleApi {
 public:
  RealApi(HANDLE in, HANDLE out) : in_(in), out_(out) {}
  bool output_cp(unsigned* cp) override { return (*cp = GetConsoleOutputCP()) != 0; }
  bool set_output_cp(unsigned cp) override { return SetConsoleOutputCP(cp); }
  bool input_cp(unsigned* cp) override { return (*cp = GetConsoleCP()) != 0; }
  bool set_input_cp(unsigned cp) override { return SetConsoleCP(cp); }
  bool input_mode(unsigned long* mode) override {
    DWORD m = 0;
    if (!GetConsoleMode(in_, &m)) return false;
    *mode = m;
    return true;
  }
  bool set_input_mode(unsigned long mode) override { return SetConsoleMode(in_, mode); }
  bool attr(int* attr) override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return false;
    *attr = info.wAttributes;
    return true;
  }
  bool set_attr(int attr) override { return SetConsoleTextAttribute(out_, static_cast<WORD>(attr)); }
  bool cursor(win::Cursor* c) override {
    CONSOLE_CURSOR_INFO ci;
    if (!GetConsoleCursorInfo(out_, &ci)) return false;
    *c = {ci.dwSize, ci.bVisible != FALSE};
    return true;
  }
  bool set_cursor(const win::Cursor& c) override {
    CONSOLE_CURSOR_INFO ci{static_cast<DWORD>(c.size), c.visible};
    return SetConsoleCursorInfo(out_, &ci);
  }

 private:
  HANDLE in_, out_;
};

class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
  ~Locked() { LeaveCriticalSection(&cs_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION& cs_;
};

// Wine in a terminal gives the program a console whose keys never reach the
// desktop's key state, so GetAsyncKeyState stays blank there; the presses
// read from the console stand in for it (platform/windows/keys.h).
bool async_key_state_is_blank() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class WinConsole;
std::atomic<WinConsole*> g_live{nullptr};

class WinConsole final : public Console {
 public:
  WinConsole(HANDLE in, HANDLE out)
      : in_(in), out_(out), window_(GetConsoleWindow()), api_(in, out), guard_(api_),
        emulated_(async_key_state_is_blank()) {
    InitializeCriticalSection(&lock_);
    g_live.store(this);
    SetConsoleCtrlHandler(&WinConsole::on_ctrl, TRUE);
    SetUnhandledExceptionFilter(&WinConsole::on_crash);
    std::set_terminate(&WinConsole::on_terminate);
  }

  ~WinConsole() override {
    {
      Locked l(lock_);
      guard_.restore();
    }
    SetConsoleCtrlHandler(&WinConsole::on_ctrl, FALSE);
    g_live.store(nullptr);
    DeleteCriticalSection(&lock_);
  }

  // For a replay's header: the console's key state and input records
  // report every press and release; the window's size.
  std::string key_reports() const override { return "exact"; }
  int screen_rows() const override { return window_size().Y; }
  int screen_cols() const override { return window_size().X; }
  COORD window_size() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return COORD{0, 0};
    return COORD{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                 static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
  }

  void clear_screen() override {
    Locked l(lock_);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD home{0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterA(out_, ' ', cells, home, &done);
    FillConsoleOutputAttribute(out_, info.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(out_, home);
  }

  // Takes the oldest press, then reads on through the chord window: the
  // other keys of a chord go down a few milliseconds after the first, and
  // the key tests come next (term::wait_press).
  void wait_key() override {
    term::wait_press(keys_, now_ms, [this](int ms) { pump(ms); });
  }

  bool held(int vk) override {
    read_input(0);  // a press during timed work, Ctrl+C above all
    return (GetAsyncKeyState(vk) & 0x8000) != 0 || (emulated_ && keys_.held(now_ms(), vk));
  }

  void sleep_ms(long ms) override {
    // Sleeps on the console input, so that a Ctrl+C typed meanwhile ends
    // the game at once rather than after the pause.
    keys_.sleep_begins(now_ms());
    const long long end = now_ms() + (ms > 0 ? ms : 0);
    read_input(0);
    term::pump_until(end, now_ms, [this](int left) { pump(left); });
  }

  long long time_s() override { return static_cast<long long>(std::time(nullptr)); }

  void show_cursor(bool visible) override {
    Locked l(lock_);
    CONSOLE_CURSOR_INFO ci{1, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(out_, &ci);
  }

  void message_box(std::string_view caption, std::string_view text) override {
    // The wide call shows the GBK text right whatever the machine's code
    // page (the narrow one reads it in the machine's code page).
    MessageBoxW(window_, win::widen(text).c_str(), win::widen(caption).c_str(), MB_OK | MB_ICONERROR);
  }

  // The keys are read meanwhile: Ctrl+C ends the game (and curl) at once.
  bool download(const std::string& url, const std::string& file) override {
    return win::run_download(url, file, win::DownloadWatch{in_, [this] { read_input(0); }});
  }

  void open_url(const std::string& url) override { run_open_url(url); }

  [[noreturn]] void quit(int status, std::string_view farewell) override {
    EnterCriticalSection(&lock_);  // kept: nothing is written after this
    guard_.restore();
    // The farewell goes out in UTF-16: the console's code page is the
    // player's own again.
    if (!farewell.empty()) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      std::wstring text = win::widen(farewell);
      if (GetConsoleScreenBufferInfo(out_, &info) && info.dwCursorPosition.X != 0) text.insert(0, L"\n");
      if (text.back() != L'\n') text += L'\n';
      DWORD done = 0;
      WriteConsoleW(out_, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    }
    ExitProcess(static_cast<UINT>(status));
  }

 protected:
  void apply_attr(int attr) override {
    Locked l(lock_);
    SetConsoleTextAttribute(out_, static_cast<WORD>(attr & 0xFF));
  }

  void write_text(std::string_view gbk) override {
    Locked l(lock_);
    put(gbk);
  }

  std::string read_line() override {
    guard_.line();
    std::string line;
    char buf[256];
    int aborted = 0;
    for (;;) {
      DWORD got = 0;
      if (!ReadConsoleA(in_, buf, sizeof buf, &got, nullptr) || got == 0) {
        // Ctrl+C interrupts the read and the handler thread ends the game;
        // give it the time to. Anything else is a console that is gone.
        if (GetLastError() == ERROR_OPERATION_ABORTED && ++aborted < 50) {
          Sleep(100);
          continue;
        }
        quit(1, "");
      }
      line.append(buf, got);
      if (line.find('\n') != std::string::npos) break;
    }
    guard_.play();
    line.erase(line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

 private:
  static long long now_ms() { return static_cast<long long>(GetTickCount64()); }

  void put(std::string_view bytes) {
    const char* p = bytes.data();
    DWORD left = static_cast<DWORD>(bytes.size());
    while (left > 0) {
      DWORD done = 0;
      if (!WriteConsoleA(out_, p, left, &done, nullptr) || done == 0) return;
      p += done;
      left -= done;
    }
  }

  // Reads the console input into the key timeline, waiting up to `ms` for
  // it (negative: until something comes).
  void pump(int ms) {
    if (ms < 0) return read_input(INFINITE);
    const DWORD r = WaitForSingleObject(in_, static_cast<DWORD>(ms));
    if (r == WAIT_TIMEOUT) return;
    if (r != WAIT_OBJECT_0 || !pending()) {  // no input to wait on after all
      Sleep(static_cast<DWORD>(ms));
      return;
    }
    read_input(0);
  }

  bool pending() {
    DWORD n = 0;
    return GetNumberOfConsoleInputEvents(in_, &n) && n > 0;
  }

  // Reads what the console input holds into the key timeline, waiting for
  // something when it is empty only with INFINITE. Mouse and window events
  // are read and dropped.
  void read_input(DWORD wait_ms) {
    if (wait_ms != INFINITE && !pending()) return;
    INPUT_RECORD rec[32];
    DWORD got = 0;
    if (!ReadConsoleInputW(in_, rec, 32, &got)) quit(1, "");  // the console is gone
    const long long now = now_ms();
    for (DWORD i = 0; i < got; ++i) {
      if (rec[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& k = rec[i].Event.KeyEvent;
      win::KeyEvent e{k.bKeyDown != FALSE, k.wVirtualKeyCode,
                      (k.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0, k.uChar.UnicodeChar};
      log_input(RawInput::key(e.down ? RawInput::down : RawInput::up, e.vk, e.ctrl, true));  // for a replay to read
      if (win::is_ctrl_c(e)) interrupt();
      win::feed(keys_, e, k.wRepeatCount, now, emulated_);
    }
  }

  static BOOL WINAPI on_ctrl(DWORD type) {
    WinConsole* c = g_live.load();
    if (!c) return FALSE;
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) c->interrupt();
    // The window is closing, or the session ends: nothing left to show.
    c->quit(0, "");
  }

  static LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    if (WinConsole* c = g_live.load()) c->guard_.restore();
    return EXCEPTION_CONTINUE_SEARCH;
  }

  [[noreturn]] static void on_terminate() {
    if (WinConsole* c = g_live.load()) c->guard_.restore();
    std::abort();
  }

  HANDLE in_, out_;
  HWND window_;
  RealApi api_;
  win::ConsoleGuard guard_;
  // Wine in a terminal: presses stand in for held keys (see above).
  const bool emulated_;
  term::KeyTimeline keys_;
  CRITICAL_SECTION lock_;
};

}  // namespace

std::unique_ptr<Console> open_native_console() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !in || !out || !GetConsoleMode(in, &mode) ||
      !GetConsoleMode(out, &mode)) {
    print_text(true, platform_texts().no_console);
    std::exit(kNoTerminalStatus);
  }
  return std::make_unique<WinConsole>(in, out);
}

}  // namespace qw
