#!/usr/bin/python3
"""Runs a program in a pseudo-terminal of 80 x 24 and times what it shows there.

  pty_page.py [--keys KEYS --then TEXT] [--for MS] FIRST -- COMMAND...

The program's output is kept with the time each piece came, then played through a terminal
emulator (pyte): FIRST is a text of the first page's last rows, TEXT one of the page that KEYS
(typed once the program's first output has come, in Python's escapes: '\\x1bOF' is End in
xterm's keypad mode) ask for. Prints first=MS (from the start until the screen shows FIRST),
then=MS (from the keys until it shows TEXT; thenFromStart=MS from the start), bytes500=N (written in the first 500 ms) and
bytes=N (in all). The program runs for MS milliseconds (1500 by default), then is hung up on.
"""
import codecs
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

import pyte


def main():
    args = sys.argv[1:]
    keys = then = None
    run_for = 1.5
    while args and args[0].startswith("--"):
        if args[0] == "--keys":
            keys = codecs.decode(args[1], "unicode_escape").encode("latin-1")
        elif args[0] == "--then":
            then = args[1]
        elif args[0] == "--for":
            run_for = float(args[1]) / 1000
        args = args[2:]
    first = args[0]
    command = args[args.index("--") + 1:]
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ["LANG"] = "C.UTF-8"
        os.execvp(command[0], command)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    pieces = []  # (time, bytes)
    keys_at = None
    while time.monotonic() - start < run_for:
        ready, _, _ = select.select([fd], [], [], 0.002)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        pieces.append((time.monotonic(), chunk))
        # Typed once the terminal is set up (its first output): keys typed before that are
        # dropped when it enters raw mode.
        if keys is not None and keys_at is None:
            os.write(fd, keys)
            keys_at = time.monotonic()
    try:
        os.kill(pid, signal.SIGHUP)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    screen = pyte.Screen(80, 24)
    stream = pyte.ByteStream(screen)
    first_at = then_at = None
    for at, chunk in pieces:
        stream.feed(chunk)
        shown = "\n".join(screen.display)
        if first_at is None and first in shown:
            first_at = at
        if then is not None and then_at is None and at >= keys_at and then in shown:
            then_at = at
    if first_at is None or (then is not None and then_at is None):
        print("pty_page.py: the screen never showed what was looked for", file=sys.stderr)
        print("\n".join(screen.display), file=sys.stderr)
        sys.exit(1)
    print("first=%d" % round((first_at - start) * 1000))
    if then_at is not None:
        print("then=%d" % round((then_at - keys_at) * 1000))
        print("thenFromStart=%d" % round((then_at - start) * 1000))
    print("bytes500=%d" % sum(len(c) for at, c in pieces if at - start <= 0.5))
    print("bytes=%d" % sum(len(c) for at, c in pieces))


main()
