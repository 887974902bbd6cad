"""Runs a program in a pseudo-terminal of its own inside the terminal this
runs in, passing every byte through unchanged both ways and recording
what the program writes: for a terminal that cannot record it itself
(foot; kitty has --dump-bytes). The outer terminal is put in raw mode for
the relay's lifetime and back after; its size is passed on, at the start
and on every change.

    python3 pty_relay.py RECORD PIDFILE BEFORE AFTER PROGRAM [ARGS...]

RECORD gets every byte the program writes, as it comes (RECORD.in what
it was sent, for a failed test's log); PIDFILE its
process id; BEFORE and AFTER the modes of its terminal before it ran and
once it has ended (as the test compares `stty -g`). Exits with the
program's status (128 + n for a signal).
"""
import fcntl, os, select, signal, sys, termios, tty

record, pidfile, before, after, program = sys.argv[1:6]
args = sys.argv[5:]

def size_of(fd):
    return fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8)

master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, size_of(0))
open(before, "w").write(repr(termios.tcgetattr(slave)) + "\n")
pid = os.fork()
if pid == 0:
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    os.close(master)
    os.close(slave)
    os.execvp(program, args)
open(pidfile, "w").write(f"{pid}\n")

outer = termios.tcgetattr(0)
tty.setraw(0)
signal.signal(signal.SIGWINCH, lambda *_: fcntl.ioctl(master, termios.TIOCSWINSZ, size_of(0)))
out = open(record, "ab", buffering=0)
sent = open(record + ".in", "ab", buffering=0)
status = None
try:
    while True:
        try:
            ready = select.select([0, master], [], [], 0.05)[0]
        except InterruptedError:
            continue
        if master in ready:
            data = os.read(master, 65536)
            out.write(data)
            os.write(1, data)
        if 0 in ready:
            data = os.read(0, 65536)
            sent.write(data)
            os.write(master, data)
        if status is None:
            done, st = os.waitpid(pid, os.WNOHANG)
            if done:
                status = st
        elif master not in ready:
            break  # ended, and all it wrote passed on
finally:
    termios.tcsetattr(0, termios.TCSADRAIN, outer)
open(after, "w").write(repr(termios.tcgetattr(slave)) + "\n")
sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))
