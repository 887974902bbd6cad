// The texts the platform itself shows players: the size line, the message
// box's button, the replay's last lines, the recorder's complaint and the
// lines a console gives up with before the first screen. They
// are the game's to translate, and the platform knows nothing of the game:
// the game hands them over once, as it chooses its language
// (set_platform_texts); until then they are the original's, 简体.
//
// GBK, as every text the console writes. A pattern's {1}, {2}... are the
// numbers or names filled in where it is shown (fill_in), each as often as it
// appears and in any order, so that a translation reads whole.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qw {

struct PlatformTexts {
  // A screen larger than the window (screen_fit.h): {1} columns by {2} rows
  // needed, {3} by {4} there are.
  std::string size_line = "终端窗口太小:这个画面需要 {1} 列 x {2} 行,现在是 {3} 列 x {4} 行.请把窗口调大.";
  // The message box's one button; the box is laid out around it.
  std::string ok_button = "[ 确定 ]";
  // The lines a replay ends with (platform/replay/player.h): played to its
  // end; played to the line {1} where the file is cut short; stopped at the
  // line {1} where the game went another way ({2}: how, in English).
  std::string replay_over = "回放结束 (the replay is over)\n";
  std::string replay_cut =
      "回放结束,回放文件在第{1}行中断 (the replay is over; the file is cut short in line {1})\n";
  std::string replay_diverged = "回放与录制不符 (the game went another way than the replay): line {1}: {2}\n";
  // The recorder's box when the replay cannot be written: its caption, and
  // the file {1} with the reason {2}.
  std::string record_caption = "回放";
  std::string record_failed = "无法写入回放文件 {1}: {2}\n录制已停止,游戏继续。";
  // The terminal's last word on the standard error (platform/posix): there
  // is no terminal to play in; its modes cannot be set; its input ended.
  std::string no_terminal = "没有可用的终端,请在终端窗口里运行本游戏 (no terminal: run the game in a terminal window)\n";
  std::string terminal_modes = "无法设置终端 (the terminal's modes cannot be set)\n";
  std::string input_ended = "输入已结束,游戏退出 (end of input: the game ends)\n";
  // The same on Windows, started without a console.
  std::string no_console = "qiwen: 请在控制台窗口中运行本游戏 (the game needs a console window)\n";
};

// The texts in use (the original's until the game sets them).
const PlatformTexts& platform_texts();
void set_platform_texts(PlatformTexts texts);

// The pattern with {1}... replaced by the values, in one pass: a value is
// never read as a pattern. A mark without its value stays as written.
std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace qw
