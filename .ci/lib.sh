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

# The CMake option that puts ccache before the compiler, when there is one.
ci_launcher() {
  if command -v ccache >/dev/null; then echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache; fi
}
