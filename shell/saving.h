// Writing the save code where the player can count on it: the main menu's
// 0 key and every level's first win.
#pragma once

#include <string>

#include "platform/console.h"

namespace qw {

// Writes `code` into the save file (output()). When the file can't be
// written, says so at the cursor in a bright red line (attribute 12) that
// shows the code to copy by hand, "存档失败,无法写入userdata.txt,请记下存档码:"
// and the code, then puts back the attribute it found. Returns whether the
// file was written; on success it writes nothing on the screen.
bool write_save(Console& h, const std::string& code);

}  // namespace qw
