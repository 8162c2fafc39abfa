#!/usr/bin/env python3
"""Start-up cost of k2cfg through a pseudo-terminal, against /bin/echo.

Each pair starts k2cfg on a data directory that already holds GAME.DAT and
ITEMS.DAT and times it from the fork to the first main-menu frame on the
pty, then times /bin/echo from the fork to its line on the same kind of
pty. The figure is the median of the pairs' ratios (k2cfg / echo), so that
a busy moment of the machine touches both sides of a pair alike. Peak RSS
is k2cfg's high-water resident set (VmHWM) once the menu is up.

    python3 bench/startup.py build-release/k2cfg [--pairs 41]
"""
import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import tempfile
import termios
import time

MENU_MARK = b"uit & Save"  # the last entry of the main menu (its Q is another colour)
ECHO_TEXT = b"ready"
ENVIRONMENT = {"TERM": "xterm-256color", "LC_ALL": "C", "PATH": "/usr/bin:/bin"}


def game_file():
    """GAME.DAT as a first start writes it."""
    data = bytearray(2222)
    data[8] = 15
    path = b"C:\\WINDOWS\\COMMAND\\EDIT.COM"
    data[162] = len(path)
    data[163:163 + len(path)] = path
    data[223] = 100
    data[227] = 100
    data[231] = 1
    return bytes(data)


def run_once(argv, mark, deadline_s=10.0):
    """Forks argv on a new 80x25 pty; seconds until mark shows, and the
    program's peak RSS in KiB so far (0 when it has ended already)."""
    start = time.perf_counter()
    pid, master = pty.fork()
    if pid == 0:
        # The terminal is 80 x 25 before the program looks.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execve(argv[0], argv, ENVIRONMENT)
    seen = b""
    elapsed = None
    end = start + deadline_s
    while elapsed is None and time.perf_counter() < end:
        ready, _, _ = select.select([master], [], [], max(0.0, end - time.perf_counter()))
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
        if mark in seen:
            elapsed = time.perf_counter() - start
    # The peak resident set of the program itself (VmHWM starts afresh at
    # exec; the rusage of the child would still count the forking Python).
    peak_kib = 0
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    peak_kib = int(line.split()[1])
    except OSError:
        pass
    # Closing the terminal ends k2cfg as a hang-up does; echo has ended.
    os.close(master)
    try:
        os.kill(pid, signal.SIGHUP)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    if elapsed is None:
        raise RuntimeError(f"{argv[0]} never showed {mark!r}: {seen[-200:]!r}")
    return elapsed, peak_kib


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the k2cfg binary")
    parser.add_argument("--pairs", type=int, default=41)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    echo = shutil.which("echo", path="/bin:/usr/bin")

    with tempfile.TemporaryDirectory() as data:
        with open(os.path.join(data, "GAME.DAT"), "wb") as f:
            f.write(game_file())
        with open(os.path.join(data, "ITEMS.DAT"), "wb") as f:
            f.write(bytes(20196))
        k2cfg = [program, data]
        echo_argv = [echo, ECHO_TEXT.decode()]
        # Warm the page cache for both.
        run_once(k2cfg, MENU_MARK)
        run_once(echo_argv, ECHO_TEXT)

        ratios, k2_times, echo_times, rss = [], [], [], []
        for i in range(args.pairs):
            # Alternate which goes first.
            if i % 2 == 0:
                t_k2, kib = run_once(k2cfg, MENU_MARK)
                t_echo, _ = run_once(echo_argv, ECHO_TEXT)
            else:
                t_echo, _ = run_once(echo_argv, ECHO_TEXT)
                t_k2, kib = run_once(k2cfg, MENU_MARK)
            ratios.append(t_k2 / t_echo)
            k2_times.append(t_k2)
            echo_times.append(t_echo)
            rss.append(kib)

    print(f"pairs: {args.pairs}")
    print(f"k2cfg to first menu frame: median {statistics.median(k2_times) * 1e3:.3f} ms")
    print(f"/bin/echo to its line:     median {statistics.median(echo_times) * 1e3:.3f} ms")
    print(f"ratio k2cfg / echo:        median {statistics.median(ratios):.3f} "
          f"(quartiles {statistics.quantiles(ratios, n=4)[0]:.3f}"
          f"-{statistics.quantiles(ratios, n=4)[2]:.3f})")
    print(f"k2cfg peak RSS:            {max(rss) / 1024:.2f} MiB "
          f"(median {statistics.median(rss) / 1024:.2f} MiB)")


if __name__ == "__main__":
    main()
