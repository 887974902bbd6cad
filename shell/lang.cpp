#include "shell/lang.h"

#include <string_view>
#include <utility>
#include <unordered_map>

#include "platform/texts.h"
#include "shell/catalogue.h"

namespace qw {

namespace lang_detail {

Language g_current = Language::zh_Hans;

namespace {

using Index = std::unordered_map<std::string_view, const char*>;

// A catalogue's entries by their original text, made the first time the
// language speaks (once per language, a few hundred entries).
const Index& index_of(const Catalogue& cat) {
  static Index hant, en;
  Index& idx = &cat == &kCatalogueZhHant ? hant : en;
  if (idx.empty())
    for (std::size_t i = 0; i < cat.size; ++i) idx.emplace(cat.entries[i].id, cat.entries[i].text);
  return idx;
}

}  // namespace

const char* translated(const char* gbk) {
  const Catalogue& cat = g_current == Language::zh_Hant ? kCatalogueZhHant : kCatalogueEn;
  const Index& idx = index_of(cat);
  auto it = idx.find(gbk);
  return it == idx.end() ? gbk : it->second;
}

}  // namespace lang_detail

// The platform's own texts in the language (their originals are
// PlatformTexts' defaults, the same literals).
void set_language(Language l) {
  lang_detail::g_current = l;
  PlatformTexts t;
  // The line that stands for a screen larger than the window: {1} columns
  // by {2} rows needed, {3} by {4} there are.
  t.size_line = tr("终端窗口太小:这个画面需要 {1} 列 x {2} 行,现在是 {3} 列 x {4} 行.请把窗口调大.");
  // The message box's button: the box is as wide as it needs.
  t.ok_button = tr("[ 确定 ]");
  // The last line of a replay, played to its end.
  t.replay_over = tr("回放结束 (the replay is over)\n");
  // The same where the file is cut short: {1} is the line.
  t.replay_cut = tr("回放结束,回放文件在第{1}行中断 (the replay is over; the file is cut short in line {1})\n");
  // A replay the game does not follow: {1} the line, {2} what differs (in
  // English, as the file's fields are named).
  t.replay_diverged = tr("回放与录制不符 (the game went another way than the replay): line {1}: {2}\n");
  // The recorder's box when the replay cannot be written: its caption, then
  // {1} the file and {2} the reason (the system's words).
  t.record_caption = tr("回放");
  t.record_failed = tr("无法写入回放文件 {1}: {2}\n录制已停止,游戏继续。");
  // What the terminal says as it gives up before the first screen: no
  // terminal; its modes cannot be set; its input ended (it was closed).
  t.no_terminal = tr("没有可用的终端,请在终端窗口里运行本游戏 (no terminal: run the game in a terminal window)\n");
  t.terminal_modes = tr("无法设置终端 (the terminal's modes cannot be set)\n");
  t.input_ended = tr("输入已结束,游戏退出 (end of input: the game ends)\n");
  // The same on Windows, started without a console window.
  t.no_console = tr("qiwen: 请在控制台窗口中运行本游戏 (the game needs a console window)\n");
  set_platform_texts(std::move(t));
}

Language language() { return lang_detail::g_current; }

}  // namespace qw
