// Files the game writes, through the platform: the save file and the
// downloaded version file.
#pragma once

#include <string>
#include <string_view>

namespace qw {

// Replaces the file at `path` with `bytes`, in one step: a temporary file
// with a name of its own beside the target is created exclusively (never
// through a link, never over a file already there), written, flushed to the
// disk, renamed over the target, and the directory flushed. Whatever
// happens, the target holds either its old content or all of `bytes`; an
// interrupted replacement can leave a temporary file behind, which never
// blocks or redirects a later one. When `path` is a symbolic link, the file
// it leads to is replaced (as a plain write through the link would change
// it) and the link stays. An existing target keeps its permissions. Returns
// whether the file was replaced; on false the target is untouched and no
// temporary file is left.
//
// Called by the save (shell/state.cpp) and the download.
bool replace_file(const std::string& path, std::string_view bytes);

}  // namespace qw
