"""The end-to-end tests' view of the game in a real terminal (keys_lib.sh):
the screens it drew, read off the record of every byte it wrote, waits for
them, and key events timed against the game's own waits (the game stopped
with SIGSTOP inside a wait, the event's bytes in its input before it goes
on). The terminal's key event command is K_KEY_CMD (%e keydown or keyup, %k
the key)."""
import fcntl, os, re, shlex, signal, struct, subprocess, sys, termios, time, unicodedata

from screen_record import Screen as Model, frames as record_frames, piece_ends

# An empty synchronized update: no effect on the screen, and never written
# by the game, which sends a frame only when it changes something.
MARK = b"\x1b[?2026h\x1b[?2026l"
FRAME_END = b"\x1b[?2026l"
SIZE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "size")

def Screen():
    """The terminal the game runs in (the size noted before it started)."""
    rows, cols = (int(n) for n in open(SIZE).read().split())
    return Model(rows, cols)

def frames(path, mark):
    with open(path, "rb") as f:
        return record_frames(f.read(), mark, Screen())

def screens(path, mark):
    return [s for _, s in frames(path, mark)[1:]]

def width(s):
    return sum(2 if unicodedata.east_asian_width(ch) in "WF" else 1 for ch in s)

def where(screen):
    """Row and column of the player: the grid starts under two lines (the
    hint and an empty line in a maze, the hint and the distance in the
    jet-pack), and each cell is two columns wide."""
    for row, line in enumerate(screen.split("\n")[2:]):
        if "我" in line:
            return row, width(line[: line.index("我")]) // 2
    return None

def distance(screen):
    m = re.search(r"累计里程:(\d+)", screen)
    return int(m.group(1)) if m else None

def wait(path, seconds, ready, since):
    """Until the screen as it was at `since` (a place in the record), or
    after a piece of it since (screen_record.piece_ends), is ready(text).
    Reads only what the terminal has added since the last look, every 2 ms."""
    until = time.monotonic() + seconds
    screen = Screen()
    with open(path, "rb") as f:
        head = f.read(since)
        ends = piece_ends(head)
        done = ends[-1] if ends else 0
        screen.feed(head[:done])
        pending = head[done:]
        if ready(screen.text()):
            return 0
        while True:
            pending += f.read()
            at = 0
            for end in piece_ends(pending):
                screen.feed(pending[at:end])
                at = end
                if ready(screen.text()):
                    return 0
            pending = pending[at:]
            if time.monotonic() > until:
                return 1
            time.sleep(0.002)

def in_wait(pid):
    """Blocked in poll() with a timeout: the game waiting for a key or
    sleeping. (Its other polls, with none, only read what has come.)"""
    call = open(f"/proc/{pid}/syscall").read().split()
    if call[0] == "7":  # x86-64 poll(fds, count, timeout)
        return int(call[3], 16) != 0
    return call[0] in ("271", "73")  # ppoll on x86-64, on arm64

def in_key_wait(pid):
    """Blocked in poll() with no time limit: the game waiting for a key.
    (After the press that ends a wait the game reads on for the chord
    window, a poll with a short limit: the keys are not tested yet.)"""
    call = open(f"/proc/{pid}/syscall").read().split()
    if call[0] == "7":  # x86-64 poll(fds, count, timeout)
        return int(call[3], 16) & 0xFFFFFFFF == 0xFFFFFFFF
    return call[0] in ("271", "73") and int(call[3], 16) == 0  # ppoll with no timeout

def stopped(pid):
    return open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0] in "tT"

def stop(pid):
    while True:
        os.kill(pid, signal.SIGSTOP)
        while not stopped(pid):
            time.sleep(0.0005)
        if in_wait(pid):
            break
        os.kill(pid, signal.SIGCONT)  # a few microseconds from a wait
        time.sleep(0.001)
    tty = os.open(f"/proc/{pid}/fd/1", os.O_WRONLY | os.O_NOCTTY)
    os.write(tty, MARK)
    os.close(tty)

def queued(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]

def deliver(pid, command):
    """Runs the key event's command; returns once its bytes wait in the
    game's input (the game is stopped, so nothing else reads them)."""
    tty = os.open(f"/proc/{pid}/fd/0", os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    before = queued(tty)
    subprocess.run(command, check=True)
    until = time.monotonic() + 10
    while queued(tty) <= before:
        if time.monotonic() > until:
            return 1
        time.sleep(0.002)
    os.close(tty)
    return 0

def key_event(event, key):
    """The command that makes a key event (keydown / keyup KEY) in the
    terminal: K_KEY_CMD with %e and %k in it."""
    return [w.replace("%e", event).replace("%k", key) for w in shlex.split(os.environ["K_KEY_CMD"])]

def hold(path, pid, key, first, last, held):
    """In the jet-pack, the game stopped: lets it go on, then in the wait of
    the first frame seen at distance `first` or more lets the keys `held`
    come up and `key` go down, and `key` up in the wait of the first frame
    seen at `last` or more after it, the game stopped for the events. One
    process from start to end: no start-up time anywhere while the game
    runs."""
    far = lambda n: lambda s: (distance(s) if distance(s) is not None else -1) >= n
    since = os.path.getsize(path)
    os.kill(pid, signal.SIGCONT)
    if wait(path, 10, far(first), since):
        return 1
    stop(pid)
    since = os.path.getsize(path)  # every frame after it is past the stop
    for k in held:
        if deliver(pid, key_event("keyup", k)):
            return 1
    if deliver(pid, key_event("keydown", key)):
        return 1
    os.kill(pid, signal.SIGCONT)
    if wait(path, 10, far(last), since):
        return 1
    stop(pid)
    if deliver(pid, key_event("keyup", key)):
        return 1
    os.kill(pid, signal.SIGCONT)
    return 0

cmd, args = sys.argv[1], sys.argv[2:]
if cmd == "wait":
    sys.exit(wait(args[0], float(args[2]), lambda s: args[1] in s, int(args[3])))
elif cmd == "wait-at":
    at = (int(args[1]), int(args[2]))
    sys.exit(wait(args[0], float(args[3]), lambda s: where(s) == at, int(args[4])))
elif cmd == "hold":
    sys.exit(hold(args[0], int(args[1]), args[2], int(args[3]), int(args[4]), args[5:]))
elif cmd == "stop":
    stop(int(args[0]))
elif cmd == "stop-at":
    # In the jet-pack: the game stopped in the wait of the first frame seen
    # at distance N or more (since the place in the record).
    n = int(args[2])
    if wait(args[0], 10, lambda s: (distance(s) if distance(s) is not None else -1) >= n, int(args[3])):
        sys.exit(1)
    stop(int(args[1]))
elif cmd == "deliver":
    sys.exit(deliver(int(args[0]), key_event(args[1], args[2])))
elif cmd == "turn":
    # The game stopped, the key event delivered, the game on until it has
    # taken the key and waits again (its turn drawn, if it changed anything).
    pid = int(args[0])
    stop(pid)
    if deliver(pid, key_event(args[1], args[2])):
        sys.exit(1)
    os.kill(pid, signal.SIGCONT)
    tty = os.open(f"/proc/{pid}/fd/0", os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    until = time.monotonic() + 10
    while queued(tty) > 0 or stopped(pid) or not in_key_wait(pid):
        if time.monotonic() > until:
            sys.exit(1)
        time.sleep(0.002)
elif cmd == "key-wait":
    # Until the game waits for a key (a poll with no time limit).
    pid = int(args[0])
    until = time.monotonic() + float(args[1])
    while stopped(pid) or not in_key_wait(pid):
        if time.monotonic() > until:
            sys.exit(1)
        time.sleep(0.002)
elif cmd == "screens":
    print("\n\f".join(screens(args[0], int(args[1]))))
elif cmd == "last":
    print(frames(args[0], 0)[-1][1])
elif cmd == "where":
    at = where(sys.stdin.read())
    print(*(at or ("-", "-")))
elif cmd == "trail":
    last = None  # a frame that moved nothing, or a stop's mark, is no new place
    for s in screens(args[0], int(args[1])):
        if where(s) and where(s) != last:
            print(*where(s))
        last = where(s) or last
elif cmd == "flight":
    # A line "|" where the game was stopped.
    for raw, s in frames(args[0], int(args[1]))[1:]:
        if raw.endswith(MARK):
            print("|")
        elif distance(s) is not None:
            at = where(s)
            print(distance(s), at[0] if at else "-")
