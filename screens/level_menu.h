// What the two chapter menus share: their head and hint lines, and the
// screen shown before a level starts.
#pragma once

#include "platform/console.h"

namespace qw::level_menu {

// c[1] as a row of the difficulty tables. The control panel only ever sets
// 1 to 3; anything else reads as normal, the start value, rather than past
// the end of the tables.
int difficulty_row();

// "开始冒险吧!" in grey, then plain.
void head(Console& h);

// The texts handed to hints and prelevel are the original's; they are shown
// in the language chosen (shell/lang.h).
//
// The two hint lines under the level lines; `key_rule` is the line that
// tells which digit starts a level.
void hints(Console& h, const char* key_rule);

// The screen before a level: banner, title, difficulty name and line (one
// per difficulty), the start notice in cyan, then three seconds.
void prelevel(Console& h, const char* title, const char* const (&ratings)[3], const char* notice);

}  // namespace qw::level_menu
