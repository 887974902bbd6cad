// The texts of --help and --version, and the arguments read.
#include "shell/usage.h"

#include <cstdlib>
#include <optional>

#include "shell/choose_lang.h"

namespace qw {

const char kVersionText[] = "新·奇纹迷阵录 v1.1-pre1";

const char kUsageText[] =
    "用法: qiwen [-h | --help | --version | --record 文件 | --replay 文件 [--speed 倍数]]\n"
    "  -h, --help     显示本说明并退出\n"
    "  --version      显示版本并退出\n"
    "  --record 文件  照常游戏,同时把这一局录成回放文件 (record the game into FILE)\n"
    "  --replay 文件  在终端里重播回放文件,不存档、不联网 (play FILE back; no save, no download)\n"
    "  --speed 倍数   回放速度,0.1到100 (the playback's speed, 0.1 to 100)\n"
    "在终端里运行,不带参数即开始游戏;按Ctrl+C结束游戏。\n"
    "Usage: qiwen [-h | --help | --version | --record FILE | --replay FILE [--speed N]].\n"
    "Without arguments the game starts in this terminal; Ctrl+C ends it.\n";

const char kLanguageText[] =
    "语言 (Language):\n"
    "  --lang zh-Hans|zh-Hant|en  简体、繁體或英文 (Simplified, Traditional, English)\n"
    "      没有 --lang 时看 QIWEN_LANG,再看 LANGUAGE、LC_ALL、LC_MESSAGES、LANG:\n"
    "      zh_TW、zh_HK、zh_MO 或 Hant 为繁體,其他 zh 为简体,en 为英文,其余为简体\n"
    "      else QIWEN_LANG, then the locale: zh_TW, zh_HK, zh_MO, Hant: Traditional,\n"
    "      other zh: Simplified, en: English, else Simplified; one save code for all\n";

const char kKeysText[] =
    "按键 (Keys):\n"
    "  登录 (login): 输入存档码(新游戏 00000)和回车;联网问题答 0 否 / 1 是\n"
    "      type the save code (00000 for a new game) and Enter; then 0 (no network) or 1\n"
    "  主菜单 (main menu):\n"
    "    1       第一章节 (chapter 1): 4-9、0 进入第1-7关 / keys 4-9, 0 start levels 1-7\n"
    "    2       第二章节 (chapter 2): 4 进入喷气背包关 / 4 starts the jet-pack level\n"
    "    9       成就列表 (achievements)\n"
    "    S       商店 (the shop)\n"
    "    Ctrl+E  控制台 (control panel): 1 2 3 难度, T 重新输入存档码, D 下一页, B 返回\n"
    "            difficulty, T types another code, D next page, B back\n"
    "    Ctrl+Z  公告 (notices): A/D 翻页,其他键返回 / A and D turn the page\n"
    "    G       打开下载页 (opens the download page)\n"
    "    0       存档 (save): 显示存档码并写入 userdata.txt\n"
    "    Ctrl+C  结束游戏 (ends the game; no quit key), 显示当前存档码\n"
    "  关卡里 (in a level):\n"
    "    W A S D          走一格;同时按住的键都会生效 / one step; keys held together all act\n"
    "    Ctrl+W/A/S/D     第五、七关买了能量弹枪后开枪 / levels 5, 7 with the energy gun: fire\n"
    "    Ctrl+Z           退出关卡;播放剧情时跳过剧情 / leaves the level; skips a story\n"
    "    W (喷气背包)     按住上升,松开下降 / jet-pack: hold to rise, let go to sink\n";

namespace {

bool speed_of(std::string_view text, double& speed) {
  const std::string t(text);
  char* end = nullptr;
  const double n = std::strtod(t.c_str(), &end);
  if (t.empty() || end != t.c_str() + t.size() || !(n >= 0.1 && n <= 100)) return false;
  speed = n;
  return true;
}

Args refused(std::string why) {
  Args a;
  a.action = Args::refused;
  a.error = std::move(why);
  return a;
}

}  // namespace

Args parse_args(const std::vector<std::string_view>& args) {
  std::optional<std::string> record, replay;
  std::string lang;
  // A refusal is shown in the language of a --lang before it.
  const auto refuse = [&lang](std::string why) {
    Args r = refused(std::move(why));
    r.lang = lang;
    return r;
  };
  bool speed_given = false;
  double speed = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--lang") {
      // Any action takes it; the last one given counts.
      if (i + 1 == args.size() || !language_named(args[i + 1]))
        return refuse("--lang 只接受 zh-Hans、zh-Hant 或 en (--lang takes zh-Hans, zh-Hant or en)\n");
      lang = std::string(args[++i]);
      continue;
    }
    if (arg == "--record" || arg == "--replay" || arg == "--speed") {
      // Each text whole, so that main can show it in the language chosen.
      if (i + 1 == args.size())
        return refuse(arg == "--speed"    ? "--speed 需要一个倍数 (--speed needs a number)\n"
                       : arg == "--record" ? "--record 需要一个文件名 (--record needs a file name)\n"
                                           : "--replay 需要一个文件名 (--replay needs a file name)\n");
      const std::string_view value = args[++i];
      if (arg == "--speed") {
        if (!speed_of(value, speed)) return refuse("回放速度应在0.1到100之间 (--speed takes a number from 0.1 to 100)\n");
        speed_given = true;
      }
      if (arg == "--record") record = std::string(value);
      if (arg == "--replay") replay = std::string(value);
      continue;
    }
    Args a;
    // --help and --version act at once, in the language of a --lang before them.
    a.lang = lang;
    if (arg == "--help" || arg == "-h") {
      a.action = Args::help;
      return a;
    }
    if (arg == "--version") {
      a.action = Args::version;
      return a;
    }
    a = refuse({});
    a.is_unknown = true;
    a.unknown = std::string(arg);
    return a;
  }
  if (record && replay) return refuse("--record 与 --replay 不能同时使用 (--record and --replay exclude each other)\n");
  if (speed_given && !replay) return refuse("--speed 只用于 --replay (--speed goes with --replay)\n");
  Args a;
  a.lang = lang;
  if (replay) {
    a.action = Args::replay;
    a.file = *replay;
    a.speed = speed;
  } else if (record) {
    a.action = Args::record;
    a.file = *record;
  }
  return a;
}

}  // namespace qw
