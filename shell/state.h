// The game state that outlives a screen, and the five-character save code.
//
// Every subsystem reads and writes these globals directly. Nothing reaches
// the disk except through output().
#pragma once

#include <string>

#include "platform/console.h"

namespace qw {

// Settings (not saved): c[1] difficulty 1 easy, 2 normal, 3 hard; c[2] story
// display, 0 shown; c[3] level names, 0 only those reached. c[0] is unused.
extern int c[4];
extern int coin;    // gold coins held
extern int ac[3];   // achievement flags, 1 = unlocked
extern int cs[3];   // cs[1] chapter 1 levels passed (0-7), cs[2] chapter 2
extern int shop[2]; // shop[0] energy gun, shop[1] energy shield, 1 = owned
extern int ly;      // the network answer of the login, 1 = may go online
extern int news;    // 1 when the version file announced a newer version

// Puts every global back to its value at program start.
void reset_state();

// The four alphabets of the save code.
extern const std::string C_O_I_N;   // coin character: index i = 10 x i coins
extern const std::string CN1;       // progress character: index n = n levels
extern const std::string ac_SET;    // achievement character; reads the shop one
extern const std::string shop_SET;  // shop character as written

// The save file, in the working directory.
extern const char* const kSaveFile;

char ac_change(const int* flags);    // three achievement flags -> position 2
char shop_change(const int* flags);  // two item flags -> position 3

// The five-character code; chapter 2 progress is taken from cs[2].
std::string out(int coins, int progress, const int* achievements, const int* items);

// Replaces the save file with `code` (no line break), atomically, through
// h's write_file: an interrupted save leaves the old file whole; a replay's
// playback writes nothing. Returns whether it was written.
bool output(Console& h, std::string code);

// The coins of position 0 of a typed code; 0 when it is not a coin character.
int in_coin(std::string code);

// Reads an achievement (n = 3) or shop (n = 2) character into `flags`; a
// character outside ac_SET shows a one-second error line and clears them.
void char_change(char ch, int* flags, int n, Console& h);

// Awards coins: an empty line, the award line in attribute 6 (left set for
// the caller), and the coins added.
void get_coin(Console& h, int amount);

}  // namespace qw
