"""The progress line on a terminal, through a pseudo-terminal as standard
error: drawn at least every second whatever UF says (an odd LB with the
default UF draws none into a pipe), cut to a narrow terminal's width, the
share with the decimals that make it move, the time left only once it
means something."""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import termios
import time

import pytest


def run_on_terminal(quorvel_bin, args, columns=200, until=None, timeout=60):
    """Runs the program with standard error on a pseudo-terminal of the
    given width (COLUMNS unset) and standard output on a pipe; with
    `until`, sends SIGINT once the terminal shows that text.  Returns
    (exit status, standard output, terminal bytes)."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    # Raw: the terminal hands over the bytes as written (no \n -> \r\n).
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "QUORVEL_THREADS")}
    p = subprocess.Popen([quorvel_bin, *args], stdout=subprocess.PIPE, stderr=slave,
                         stdin=subprocess.DEVNULL, env=env)
    os.close(slave)
    seen = b""
    deadline = time.monotonic() + timeout
    sent = False
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:   # the program has closed its side
                break
            if not chunk:
                break
            seen += chunk
        if until and not sent and until.encode() in seen:
            p.send_signal(signal.SIGINT)
            sent = True
        if p.poll() is not None and not ready:
            break
    else:
        p.kill()
    out = p.communicate()[0]
    os.close(master)
    return p.returncode, out, seen.decode()


def lines(terminal):
    """The progress lines drawn, without the line clears between them."""
    return [s for s in terminal.split("\r") if "Pix=" in s]


def seconds(line):
    return float(re.search(r"T=([0-9.]+) sec", line).group(1))


def test_odd_lb_draws_the_line_every_second_on_a_terminal(quorvel_bin):
    # Offsets from an odd LB are odd, never a multiple of the default UF of
    # 10000: into a pipe no progress line at all.
    args = ["--threads=2", "1000000000001", "3000000"]
    piped = subprocess.run([quorvel_bin, *args], capture_output=True, text=True)
    assert piped.returncode == 0 and "Pix=" not in piped.stderr
    status, out, terminal = run_on_terminal(quorvel_bin, args)
    assert status == 0
    drawn = lines(terminal)
    if float(re.search(r"T=([0-9.]+) sec", out.decode()).group(1)) >= 1.5:
        assert drawn, terminal
    for line in drawn:
        assert re.fullmatch(r" LB=1000000000001   UB=\d+   Pix=\d+   T=[0-9.]+ sec   "
                            r"\d+\.\d+%( +\d+:\d\d:\d\d left)?", line.rstrip()), line


def test_line_is_cut_to_a_narrow_terminal(quorvel_bin):
    status, out, terminal = run_on_terminal(
        quorvel_bin, ["1000000000000000", "200000", "100"], columns=50)
    assert status == 0
    drawn = lines(terminal)
    assert len(drawn) > 100
    # A line of 49 columns and the clear of 49 blanks: nothing wraps.
    for piece in terminal.split("\r"):
        assert len(piece) <= 49, repr(piece)
    assert drawn[0] == " LB=1000000000000000   UB=1000000000000000   Pix="
    # Standard output is not cut.
    assert out.startswith(b"\r LB=1000000000000000   UB=1000000000200000   Pix=")


def test_short_run_shows_no_time_left_and_one_decimal(quorvel_bin):
    status, _, terminal = run_on_terminal(quorvel_bin, ["0", "1000000", "1000"])
    assert status == 0
    drawn = lines(terminal)
    assert drawn
    for line in drawn:
        if seconds(line) < 5:   # a loaded machine may take longer
            assert re.search(r"   \d+\.\d%$", line.rstrip()), line


def test_long_run_shows_more_decimals_and_then_the_time_left(quorvel_bin):
    # 10^11 integers above 10^20: two threads judge a few million a second,
    # a percent per second far below 0.01, so the share needs more decimals
    # to move; after five seconds and 10^7 integers the estimate appears.
    status, _, terminal = run_on_terminal(
        quorvel_bin, ["--threads=2", "1e20", "1e11"], until=" left", timeout=60)
    assert status == signal.SIGINT
    drawn = lines(terminal)
    shares = [re.search(r"   (\d+)\.(\d+)%", line) for line in drawn]
    assert all(shares), drawn[:3]
    # After a second the share per second is known well: 0.01% or less.
    assert all(len(m.group(2)) >= 3 for m, line in zip(shares, drawn) if seconds(line) >= 1)
    assert len({m.group(0) for m in shares}) > 2   # the share moves
    first_left = next(i for i, line in enumerate(drawn) if "left" in line)
    assert seconds(drawn[first_left]) >= 5
    assert all("left" not in line for line in drawn[:first_left])
