# What the CI steps share; sourced by them.

# Installs the Debian packages named (none: nothing), as root or through
# sudo, without recommended extras. $1 names the step for the log.
ci_install() {
  local step=$1
  shift
  [ $# -gt 0 ] || return 0
  echo "$step: installing $*"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

# The CMake option that puts ccache before the compiler, when there is one.
ci_launcher() {
  if command -v ccache >/dev/null; then echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache; fi
}
