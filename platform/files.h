// The game's own files through the platform: the data files it reads (the
// notice files) and where an installed game keeps them, and the files it
// writes (the save file, the downloaded version file). Paths are byte
// strings: the file system's own on POSIX systems, UTF-8 on Windows.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace qw {

// The directory the game's data files were installed in, found from where
// the running executable lies, so that an installed tree can be moved as a
// whole: "<executable's directory>/<kDataFromBin>" on POSIX systems (for
// "bin/qiwen", "share/qiwen" beside "bin"), the executable's own directory on
// Windows. Empty when the executable's path cannot be learnt. Called by the
// notice board each time it loads its pages and by --help; no side effects.
std::string installed_data_dir();

// The same, worked out from the executable's path `exe` (absolute, with "/"
// or on Windows "\" between names) and the way from its directory to the data
// directory `from_bin` ("" for the directory itself); ".." steps are taken
// away lexically. Empty when `exe` names no directory. Pure.
std::string data_dir_of(std::string_view exe, std::string_view from_bin);

// The first `max` bytes of the regular file at `path` (a link is followed).
// Nothing when there is no such file, when it cannot be read, or when it is
// not a regular file: a FIFO, a device or a directory counts as missing and
// is never waited on (it is opened without blocking and checked through the
// opened handle, so a file swapped in between cannot make the read block).
std::optional<std::string> read_regular_file(const std::string& path, std::size_t max);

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

// Creates the file at `path` (or empties the one there) and opens it for
// writing bytes as they are; null when it cannot. The caller closes it.
// Called by main for a replay being recorded, and by a replay's playback for
// the version file as it was downloaded when the game was recorded.
std::FILE* create_file(const std::string& path);

// Switches the save off (a replay's playback: the game saves as it did, but
// nothing is written): replace_file then reports success and writes nothing.
// Set once by main before the game starts.
void set_saving(bool on);
bool saving();

}  // namespace qw
