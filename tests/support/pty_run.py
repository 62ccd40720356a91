#!/usr/bin/env python3
"""Runs a command in a pseudo-terminal, as from an interactive terminal.

    pty_run.py SECONDS KEYS COMMAND...

After SECONDS it types KEYS into the terminal ("^C" stands for Ctrl-C, which
the terminal turns into SIGINT for its foreground job), then waits for the
command. Prints what the command wrote (carriage returns as newlines), then
a last line "status S stop T": the command's exit status (128 + N for a
signal) and the seconds from the keys to its end.
"""
import os
import pty
import select
import sys
import time

seconds, keys, command = float(sys.argv[1]), sys.argv[2].replace("^C", "\x03"), sys.argv[3:]
pid, fd = pty.fork()
if pid == 0:
    os.execvp(command[0], command)
output, start, typed, status = b"", time.time(), None, None
while status is None:
    if typed is None and time.time() - start >= seconds:
        os.write(fd, keys.encode())
        typed = time.time()
    ready, _, _ = select.select([fd], [], [], 0.05)
    if ready:
        try:
            output += os.read(fd, 65536)
        except OSError:
            pass
    done, code = os.waitpid(pid, os.WNOHANG)
    if done:
        status = os.waitstatus_to_exitcode(code)
end = time.time()
# What the command wrote just before it ended may still wait in the terminal.
while select.select([fd], [], [], 0.05)[0]:
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        break
    if not chunk:
        break
    output += chunk
sys.stdout.write(output.decode(errors="replace").replace("\r\n", "\n").replace("\r", "\n"))
status = 128 - status if status < 0 else status
print("\nstatus %d stop %.2f" % (status, end - (typed or end)))
