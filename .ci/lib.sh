# What the CI steps share; sourced by them.

# Installs the Debian packages named (none: nothing), as root or through
# sudo, without recommended extras. $1 names the step for the log. Steps run
# side by side (.ci/run), so installs take turns: one at a time under a lock,
# and the package lists are fetched once per run (CI_STATE, set by .ci/run).
# `ci_install STEP --recommends PKG...` takes the recommended extras too.
ci_install() {
  local step=$1
  shift
  local extras=--no-install-recommends
  if [ "${1:-}" = --recommends ]; then
    extras=
    shift
  fi
  [ $# -gt 0 ] || return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  local state=${CI_STATE:-${TMPDIR:-/tmp}}
  mkdir -p "$state"
  (
    flock 9
    echo "$step: installing $*"
    if [ ! -e "$state/apt-updated" ] || [ -z "${CI_STATE:-}" ]; then
      "${sudo[@]}" apt-get update -qq
      : >"$state/apt-updated"
    fi
    # Another apt outside this run (the system's own timers) may hold dpkg's
    # lock for a while: wait for it instead of failing.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $extras \
      -o DPkg::Lock::Timeout=300 "$@"
  ) 9>"$state/apt.lock"
}

# dpkg with the arguments given, as root or through sudo, taking turns with
# ci_install: dpkg run while another step installs finds dpkg's lock taken
# and fails at once (only apt waits for it).
ci_dpkg() {
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  local state=${CI_STATE:-${TMPDIR:-/tmp}}
  mkdir -p "$state"
  (
    flock 9
    "${sudo[@]}" dpkg "$@"
  ) 9>"$state/apt.lock"
}

# The npm packages of package-lock.json (the page's xterm.js, the browser
# drivers, the terminal tests' xterm.js and pty), installed once per CI run
# (under .ci/run the steps share one node_modules: a second npm ci while
# another reads it would pull it away under them). Never a browser download.
ci_npm() {
  local state=${CI_STATE:-${TMPDIR:-/tmp}}
  mkdir -p "$state"
  (
    flock 9
    if [ -z "${CI_STATE:-}" ] || [ ! -e "$state/npm-done" ]; then
      echo "npm ci"
      PUPPETEER_SKIP_DOWNLOAD=1 PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund
      [ -z "${CI_STATE:-}" ] || : >"$state/npm-done"
    fi
  ) 9>"$state/npm.lock"
}

# The CMake option that puts ccache before the compiler, when there is one.
ci_launcher() {
  if command -v ccache >/dev/null; then echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache; fi
}

# The end-to-end tests (ctest label e2e) of the build in directory $1: they
# hold keys for measured spans in real terminals, so under .ci/run they wait
# until nothing else runs (the directory is noted in CI_STATE); a step run by
# hand runs them at once.
ci_e2e_later() {
  if [ -n "${CI_STATE:-}" ]; then
    echo "$(cd "$1" && pwd)" >>"$CI_STATE/e2e-later"
    echo "e2e: the end-to-end tests of $1 run when the other steps are done"
  else
    ctest --test-dir "$1" --output-on-failure -L e2e
  fi
}

# Fails unless the Windows executable $1 needs only the DLLs every Windows
# has (objdump -p of mingw's binutils); prints them.
ci_windows_dlls() {
  local dlls dll
  dlls=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for dll in $dlls; do
    case "$dll" in
      kernel32.dll | user32.dll | shell32.dll | ole32.dll | msvcrt.dll | advapi32.dll) ;;
      *) echo "$(basename "$1") needs $dll, which a bare Windows lacks" >&2; return 1 ;;
    esac
  done
  echo "  $(basename "$1"): $(echo $dlls)"
}
