# Shared by the foot_*_test.sh scripts: the real qiwen in foot (the kitty
# keyboard protocol, presses and releases) under a headless sway, with key
# events from wtype. Sourced, not run:
#
#   . "$2/tests/e2e/foot_lib.sh" "$@"   # $1 qiwen, $2 the source dir
#
# The helpers are those of keys_lib.sh; here foot's own:
#   k_start           sway (headless, as another user: it refuses root),
#                     a virtual keyboard kept alive, foot running the game
#                     once its window has its size
#   k_screen          what foot shows (its pipe-visible binding, Ctrl+Shift+
#                     F12, into a file)
#   k_wtype ARGS...   one wtype command (-P KEY press, -p KEY release,
#                     -M / -m a modifier, -s MS a pause)
#   k_press KEY [MS], k_ctrl KEY [MS]   a press, Ctrl+KEY, each one command
#   k_wtype_into_stopped KEY ARGS...   the game stopped (k_stop): the
#                     command started, the game let go on once KEY's press
#                     waits in its input; the command goes on with it
#   k_flight_w M N    the jet-pack's W held from the wait after frame M to
#                     the wait after frame N (see below)
#
# What it takes, found by trying: sway refuses to run as root, so it runs
# as nobody (setpriv), its clients as this user with WAYLAND_DISPLAY an
# absolute path; one virtual keyboard must stay alive for the whole test,
# else the first key of each command is lost; each wtype command brings a
# keyboard focus out and in (foot reports them, and the game releases every
# key at a focus out), so a key stays held only within one command: the
# keys held together, and W held over frames, are each one command here.
# Key repeat is off in sway's configuration. foot cannot record what the
# game writes, so the game runs in pty_relay.py, which passes every byte
# through unchanged and records it (the game's own terminal is then the
# relay's pseudo-terminal: its modes are read there).
set -u

K_QIWEN="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
K_SRC=${2:?source dir}
for tool in sway foot wtype python3 $([ "$(id -u)" = 0 ] && echo setpriv); do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done

F_SWAY_PID=
F_FOOT_PID=
F_KEYBOARD_PID=
F_RUNTIME=
k_stop_terminal() {
  local pid
  for pid in $F_KEYBOARD_PID $F_FOOT_PID $F_SWAY_PID; do kill "$pid" 2>/dev/null; done
  for pid in $F_KEYBOARD_PID $F_FOOT_PID $F_SWAY_PID; do wait "$pid" 2>/dev/null; done
  [ -n "$F_RUNTIME" ] && rm -rf "$F_RUNTIME"
  return 0
}
. "$K_SRC/tests/e2e/keys_lib.sh"
K_RELAY=1
# The kitty keyboard flags popped: foot's stack reads 0 for the next program.
K_RESTORED=$'\e\\[\\?0u'
# foot's window first has the size asked for (80 x 24), then sway's tile:
# the game starts once it has the tile's.
K_FIRST="until [ \"\$(stty size)\" != '24 80' ]; do sleep 0.01; done"

k_start() {
  k_write_run "$@"
  # sway's runtime directory belongs to the user it runs as: nobody when
  # this runs as root (sway refuses root), else this user.
  local as=()
  F_RUNTIME=$(mktemp -d)
  if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$F_RUNTIME"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  chmod 700 "$F_RUNTIME"
  cat >"$F_RUNTIME/config" <<'CFG'
output HEADLESS-1 resolution 1024x768
input * repeat_rate 0
default_border none
CFG
  chmod 644 "$F_RUNTIME/config"
  env -i PATH="$PATH" XDG_RUNTIME_DIR="$F_RUNTIME" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman "${as[@]}" sway -c "$F_RUNTIME/config" >"$K_DIR/sway.log" 2>&1 &
  F_SWAY_PID=$!
  local until=$((SECONDS + 20)) sock
  while :; do
    sock=$(find "$F_RUNTIME" -maxdepth 1 -name 'wayland-*' -type s 2>/dev/null | head -1)
    [ -n "$sock" ] && break
    kill -0 "$F_SWAY_PID" 2>/dev/null || k_fail "sway ended: $(tail -5 "$K_DIR/sway.log")"
    [ "$SECONDS" -lt "$until" ] || k_fail "sway did not start: $(tail -5 "$K_DIR/sway.log")"
    sleep 0.05
  done
  export WAYLAND_DISPLAY=$sock
  export XDG_RUNTIME_DIR="$K_DIR/xdg"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  # The virtual keyboard that stays.
  wtype -s 86400000 &
  F_KEYBOARD_PID=$!
  cat >"$K_DIR/foot.ini" <<INI
[main]
font=monospace:size=8
initial-window-size-chars=80x24
[key-bindings]
pipe-visible=[sh -c "cat > '$K_DIR/screen.new' && mv '$K_DIR/screen.new' '$K_DIR/screen'"] Control+Shift+F12
INI
  LANG=C.UTF-8 LC_ALL=C.UTF-8 QIWEN_SITE= foot -c "$K_DIR/foot.ini" "$K_DIR/run.sh" >"$K_DIR/foot.log" 2>&1 &
  F_FOOT_PID=$!
  until=$((SECONDS + 20))
  while [ ! -s "$K_DIR/pid" ]; do
    kill -0 "$F_FOOT_PID" 2>/dev/null || k_fail "foot ended: $(tail -5 "$K_DIR/foot.log")"
    [ "$SECONDS" -lt "$until" ] || k_fail "foot did not run the game: $(tail -5 "$K_DIR/foot.log")"
    sleep 0.05
  done
}

k_wtype() { wtype "$@" || k_fail "wtype $* failed"; }

k_screen() {
  rm -f "$K_DIR/screen"
  wtype -M ctrl -M shift -k F12 -m shift -m ctrl 2>/dev/null || return 0
  local i
  for i in $(seq 200); do
    [ -e "$K_DIR/screen" ] && break
    sleep 0.01
  done
  cat "$K_DIR/screen" 2>/dev/null
}

k_key() { k_fail "a key held across wtype commands is released at the next one's focus change: use one command"; }

k_press() {
  local ms=${2:-150}
  k_event
  k_wtype -P "$1" -s "$ms" -p "$1"
}
k_ctrl() {
  local ms=${2:-150}
  k_event
  k_wtype -M ctrl -P "$1" -s "$ms" -p "$1" -m ctrl
}
k_type() { k_event; k_wtype -d 30 "$1"; }
k_enter() { k_event; k_wtype -k Return; }
k_ctrl_c() { k_wtype -M ctrl -k c -m ctrl; }

# The game stopped: the command starts, and once the bytes of the key
# KEY's first press (its kitty code: w 119, s 115...) wait in the game's
# input the game goes on, the command with it. (A command's first bytes are
# the focus reports of its start, and the key comes some time after: the
# relay's record of the input says when it has come.)
k_wtype_into_stopped() {
  local code
  code=$(printf '%d' "'$1")
  shift
  k_event
  python3 - "$(cat "$K_DIR/pid")" "$K_DUMP.in" "$code" "$@" <<'PY' || k_fail "wtype $* never reached the game"
import fcntl, os, signal, struct, subprocess, sys, termios, time
pid, record, code, args = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
press = f"\x1b[{code};".encode()
tty = os.open(f"/proc/{pid}/fd/0", os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
queued = lambda: struct.unpack("i", fcntl.ioctl(tty, termios.FIONREAD, b"\0" * 4))[0]
before, start = queued(), os.path.getsize(record)
subprocess.Popen(["wtype"] + args)
until = time.monotonic() + 10
while True:
    with open(record, "rb") as f:
        f.seek(start)
        sent = f.read()
    at = sent.find(press)
    if at >= 0 and queued() - before >= at + len(press):
        break
    if time.monotonic() > until:
        sys.exit(1)
    time.sleep(0.001)
os.kill(pid, signal.SIGCONT)
PY
}

# The jet-pack's W, the game stopped in the story's sleep: Ctrl+Z (one
# command) cuts the story and its press ends the first frame's wait; the
# game is stopped in the wait of the first frame at distance M or more, W
# goes down (a command that holds it), the game goes on once the press is
# in its input; stopped again at distance N or more, W comes up (its wtype
# is ended: the compositor releases what its keyboard held) and the game
# goes on once the release is in its input. One process from the first
# event to the last: no start-up time anywhere while the game runs.
k_flight_w() {
  k_event
  python3 - "$(cat "$K_DIR/pid")" "$K_DUMP" "$1" "$2" "$K_DIR" <<'PY' || k_fail "W could not be held in the flight from distance $1 to $2"
import fcntl, os, signal, struct, subprocess, sys, termios, time
sys.path.insert(0, sys.argv[5])
from helper import wait, stop, distance

pid, record, first, last = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
tty = os.open(f"/proc/{pid}/fd/0", os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
queued = lambda: struct.unpack("i", fcntl.ioctl(tty, termios.FIONREAD, b"\0" * 4))[0]

def arrived(what, make):
    """Makes the event, and returns once its bytes wait in the game's input
    (the game stopped: nothing else reads them)."""
    before, start = queued(), os.path.getsize(record + ".in")
    made = make()
    until = time.monotonic() + 10
    while True:
        with open(record + ".in", "rb") as f:
            f.seek(start)
            sent = f.read()
        at = sent.find(what)
        if at >= 0 and queued() - before >= at + len(what):
            return made
        if time.monotonic() > until:
            sys.exit(f"{what!r} never reached the game")
        time.sleep(0.001)

far = lambda n: lambda s: (distance(s) if distance(s) is not None else -1) >= n
arrived(b"\x1b[122;", lambda: subprocess.Popen(["wtype", "-M", "ctrl", "-P", "z", "-s", "100", "-p", "z", "-m", "ctrl"]))
since = os.path.getsize(record)
os.kill(pid, signal.SIGCONT)
if wait(record, 10, far(first), since):
    sys.exit("no frame at distance %d" % first)
stop(pid)
w = arrived(b"\x1b[119;1:1", lambda: subprocess.Popen(["wtype", "-P", "w", "-s", "60000", "-p", "w"]))
since = os.path.getsize(record)
os.kill(pid, signal.SIGCONT)
if wait(record, 10, far(last), since):
    sys.exit("no frame at distance %d" % last)
stop(pid)
arrived(b"\x1b[119;1:3", lambda: w.terminate())
w.wait()
os.kill(pid, signal.SIGCONT)
PY
}
