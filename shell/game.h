// Every screen and level of the game, and the shell that runs them.
//
// Control is a plain call tree on one thread: main() runs the login once and
// then the main menu for ever; the menu opens the screens, the chapter menus
// open the levels. Each takes the console ("handle") it draws through.
#pragma once

#include <string>

#include "platform/console.h"

namespace qw {

// --- shell/ ------------------------------------------------------------------
// The login: reads and decodes a save code, asks the network question and
// checks the version file when allowed. Ends the program (status 1) on a
// code with a bad progress character.
void read(Console& h);
// Start-up and the main menu; never returns.
[[noreturn]] void main();
// The notice board and its two pages. notice_in loads page 1 from
// "strings/notice1.nvx", any other page from "strings/notice2.nvx": under the
// working directory when a regular file is there, else under installed_dir
// (installed_data_dir() of platform/files.h unless given); at most 256 KiB
// of it. In 繁體 and English the same names under "strings/zh_Hant/" or
// "strings/en/" are looked for first, in both places. Missing, unreadable or not a regular file: empty text. notice runs
// the board until the player leaves it (its pages from installed_dir too,
// installed_data_dir() unless given).
std::string notice_in(int page);
std::string notice_in(int page, const std::string& installed_dir);
void notice(Console& h);
void notice(Console& h, const std::string& installed_dir);

// The site the version file and the download page live on: QIWEN_SITE over
// the build's default; empty when none is configured.
std::string site();
// Why the game will not use the site `base` (its address is no http:// or
// https:// address of printable ASCII), as a GBK line for the player; empty
// when it is usable or there is none. Pure.
std::string site_refusal(const std::string& base);
// Tells a refused site (site_refusal) in red for a second where the cursor
// is; whether it was refused. Called at the network question and by G.
bool tell_refused_site(Console& h, const std::string& base);

// The random generator the levels draw from; the main menu reseeds it.
void srand(unsigned seed);
int rand();

// --- screens/ ------------------------------------------------------------------
void ch_case1(Console& h);            // chapter 1 level menu
void ch_case2(Console& h);            // chapter 2 level menu
void ctrl(Console& h, Console& w);    // control panel (w owns its message box)
void shop_list(Console& h);           // the shop
void atimet(Console& h);              // achievement list

// --- levels/ -------------------------------------------------------------------
void case1(Console& h);
void case2(Console& h);
void case3(Console& h);
void case4(Console& h);
void case5(Console& h);
void case6(Console& h);
void case7(Console& h);
void case8(Console& h);  // chapter 2: the jet-pack flight

}  // namespace qw
