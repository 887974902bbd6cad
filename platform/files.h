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

// The directory the game's notice files are read from after the working
// directory's, found from where the running executable lies, so that an
// installed tree can be moved as a whole: choose_data_dir() of
// executable_path(), the build's QIWEN_DATA_FROM_BIN ("../share/qiwen" for
// "bin/qiwen"; "" on Windows, the flat unpacked zip) and holds_notices().
// Empty when neither place holds notice files or the executable's path
// cannot be learnt. Called by the notice board each time it loads its pages
// and by --help; reads only.
std::string installed_data_dir();

// The running executable's absolute path, links resolved: /proc/self/exe on
// Linux (and other systems that mount a Linux-like /proc), sysctl
// KERN_PROC_PATHNAME on FreeBSD, _NSGetExecutablePath on macOS,
// GetModuleFileNameW on Windows (as UTF-8). Empty when the system does not
// say. Called by installed_data_dir(); reads only.
std::string executable_path();

// Whether `dir` holds a notice file (strings/notice1.nvx or
// strings/notice2.nvx, a regular file). Reads only.
bool holds_notices(const std::string& dir);

// The data directory of an executable at `exe`: data_dir_of(exe, from_bin)
// when `has_notices` says it holds notices (an installed tree), else the
// executable's own directory when that does (a build directory, which gets
// a copy of strings/ at build time, or a flat unpacked tree), else "".
// Pure but for `has_notices`.
std::string choose_data_dir(std::string_view exe, std::string_view from_bin,
                            bool (*has_notices)(const std::string& dir));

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
//
// On POSIX systems a successful replacement then removes what interrupted
// replacements of the same target left beside it (a game killed while
// saving), by is_leftover_temporary(): regular files of this user only,
// never a link.
bool replace_file(const std::string& path, std::string_view bytes);

#ifndef _WIN32
// How old (by its modification time) a temporary file beside a target must
// be before any game may take it for a leftover: writing one takes far less,
// and the margin covers clocks of machines that share the folder.
inline constexpr double kLeftoverSeconds = 3600;
// How old a temporary of this machine whose process is gone must be: a
// moment, in case the "same machine" is another container with the same
// name and pids of its own, where the writer still runs.
inline constexpr double kLeftoverGraceSeconds = 10;

// This machine's name as temporary files carry it ("<target>.tmp-<host>-
// <pid>-<count>-<clock>"): letters, digits, "." and "_", at most 32.
std::string temporary_host();

// Whether the file `name` beside the target named `base` is a leftover of an
// interrupted replacement that no running game is writing: a temporary name
// of `base` ("<base>.tmp-...") that is older than kLeftoverSeconds
// (`age_seconds`), whoever wrote it; or one of this machine (`host`), older
// than kLeftoverGraceSeconds, whose process is this one (`own_pid`: its own
// earlier attempt) or gone (`pid_gone`). A temporary of another machine, or
// of a process still running (a reused pid included), stays until it is
// old. Pure but for `pid_gone`.
bool is_leftover_temporary(std::string_view name, std::string_view base, std::string_view host, long own_pid,
                           bool (*pid_gone)(long pid), double age_seconds);
#endif

// The regular file at `path` opened for reading bytes as they are (a link
// is followed); null as read_regular_file() finds nothing, never waiting on
// a FIFO or a device. The caller closes it. Called by a replay's playback,
// which reads its file as it goes.
std::FILE* open_regular_file(const std::string& path);

// Creates the file at `path` (or empties the one there) and opens it for
// writing bytes as they are; null when it cannot (errno says why). Never
// waits: a FIFO nobody reads counts as one that cannot be written. The
// caller closes it. Called by main for a replay being recorded.
std::FILE* create_file(const std::string& path);

}  // namespace qw
