"""A shell's job control, for one command: the command runs in a process
group of its own, in the terminal's foreground, its parent (this) in the
shell's group of the same session, so a SIGTSTP really stops it (that of an
orphaned group is discarded). When it stops of SIGTSTP, a line goes into
the notes file and it is continued at once, as `fg` would; a SIGSTOP (the
test harness timing key events) is left to whoever sent it. The exit
status is the command's.

Usage: job_control.py NOTES COMMAND [ARG...]"""
import os
import signal
import sys

notes, command = sys.argv[1], sys.argv[2:]
tty = os.open("/dev/tty", os.O_RDWR)
signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # taking the terminal from the background
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(tty, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.close(tty)
    os.execvp(command[0], command)
try:
    os.setpgid(pid, pid)
except OSError:
    pass  # (the child did it first, or has already run the command)
while True:
    _, status = os.waitpid(pid, os.WUNTRACED)
    if os.WIFSTOPPED(status):
        if os.WSTOPSIG(status) == signal.SIGTSTP:
            with open(notes, "a") as f:
                f.write("stopped\n")
            os.tcsetpgrp(tty, pid)
            os.killpg(pid, signal.SIGCONT)
        continue
    break
os.tcsetpgrp(tty, os.getpgrp())
sys.exit(os.waitstatus_to_exitcode(status) if not os.WIFSIGNALED(status) else 128 + os.WTERMSIG(status))
