#!/usr/bin/env python3
"""Measures the real game binary under a virtual X server (Xvfb).

  realgame.py startup [--runs N] [--sound on|off]
      Start-up: time from exec until the title screen is on the screen, over N
      starts (default 10); prints every run and the median.  Each start quits
      with Escape, as a player would.
  realgame.py window [--screens WxH,...] [benchmark options]
      Runs zorv_bench_window (presenting frames, sound_update) under a
      virtual X server of each size in turn (default 800x600, 1280x1024 and
      1920x1440: the picture at 1x, 2x and 3x) with a captured sound device.
  realgame.py phases [--runs N]
      The steps of the start-up, each timed (startup_phases), N times (default
      10), with the median of each step.
  realgame.py pad [benchmark options]
      Runs zorv_bench_pad (reading the gamepad through the library's joystick
      driver, with the tests' fake pad) under a virtual X server.
  realgame.py memory [--seconds S]
      Peak resident memory (VmHWM) of a game that shows the title, then plays
      a level for S seconds (default 30) with keys pressed now and then.
  realgame.py all
      All of them, start-up with and without sound.

The sound device is ALSA writing to a file (an .asoundrc in a scratch HOME);
"--sound off" gives the game no sound device, so it runs silent.
Binaries are taken from build-bench (override with ZORV_BENCH_DIR)."""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("ZORV_BENCH_DIR", os.path.join(ROOT, "build-bench"))
GAME = os.path.join(BUILD, "zorv-tivorak")
STARTWATCH = os.path.join(BUILD, "startwatch")
WINDOW_BENCH = os.path.join(BUILD, "zorv_bench_window")
PHASES = os.path.join(BUILD, "startup_phases")
PAD_BENCH = os.path.join(BUILD, "zorv_bench_pad")

ASOUNDRC = """pcm.!default {{
  type plug
  slave {{ pcm "capture"; format S16_LE; rate 44100; channels 2; }}
}}
pcm.capture {{
  type file
  slave.pcm "null"
  file "{capture}"
  format "raw"
}}
"""


class Session:
    """A virtual X server, a scratch working folder that sees data/, and a
    scratch HOME with or without a sound device.  Cleans up after itself."""

    def __init__(self, sound=True, screen="1024x768"):
        self.tmp = tempfile.mkdtemp(prefix="zorv-realgame-")
        self.work = os.path.join(self.tmp, "work")
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.work)
        os.makedirs(self.home)
        os.symlink(os.path.join(ROOT, "data"), os.path.join(self.work, "data"))
        self.capture = os.path.join(self.tmp, "capture.raw")
        if sound:
            with open(os.path.join(self.home, ".asoundrc"), "w") as f:
                f.write(ASOUNDRC.format(capture=self.capture))
        r, w = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", screen + "x24", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            display = f.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + display, HOME=self.home)
        self.games = []

    def start_game(self):
        game = subprocess.Popen([GAME], cwd=self.work, env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.games.append(game)
        return game

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env, check=True)

    def quit_game(self, game, keys=("Escape",)):
        """Ends the game as a player would; kills it if that does not work."""
        for k in keys:
            self.key(k)
            time.sleep(0.2)
        try:
            return game.wait(timeout=5)
        except subprocess.TimeoutExpired:
            game.kill()
            game.wait()
            return None

    def close(self):
        for g in self.games:
            if g.poll() is None:
                g.kill()
                g.wait()
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


def watch_title(session):
    """Starts the game and returns (milliseconds from exec to title on screen,
    grab interval in ms, the game process)."""
    watch = subprocess.Popen([STARTWATCH], env=session.env, stdout=subprocess.PIPE, text=True)
    if watch.stdout.readline().strip() != "ready":
        raise RuntimeError("startwatch did not get ready")
    t0 = time.monotonic_ns()
    game = session.start_game()
    line = watch.stdout.readline().split()
    watch.wait()
    if not line or line[0] != "title":
        raise RuntimeError("no title screen within the time limit")
    return (int(line[1]) - t0) / 1e6, float(line[5]) / 1e3, game


def startup(runs, sound):
    s = Session(sound=sound)
    try:
        times = []
        for i in range(runs):
            ms, grab_ms, game = watch_title(s)
            status = s.quit_game(game)
            times.append(ms)
            print(f"  start {i + 1}: title after {ms:.1f} ms (screen grabbed every {grab_ms:.1f} ms),"
                  f" exit status {status}")
        med = statistics.median(times)
        print(f"start-up, sound {'on' if sound else 'off'}: median {med:.1f} ms over {runs}"
              f" starts (min {min(times):.1f}, max {max(times):.1f})")
        return med
    finally:
        s.close()


def vm_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def memory(seconds):
    s = Session(sound=True)
    try:
        _, _, game = watch_title(s)
        time.sleep(1)
        title_hwm = vm_kib(game.pid, "VmHWM")
        s.key("space")
        keys = ["Left", "Right", "a", "d", "w", "s"]
        rng = random.Random(1)
        end = time.monotonic() + seconds
        while time.monotonic() < end and game.poll() is None:
            s.key(rng.choice(keys))
            time.sleep(0.25)
        if game.poll() is not None:
            raise RuntimeError(f"the game ended during play, status {game.returncode}")
        hwm = vm_kib(game.pid, "VmHWM")
        rss = vm_kib(game.pid, "VmRSS")
        with open(os.path.join(s.work, "log.txt")) as f:
            levels = f.read().count("Making a new level")
        status = s.quit_game(game, keys=("Escape", "Escape"))
        heard = os.path.getsize(s.capture) if os.path.exists(s.capture) else 0
        print(f"memory: peak resident {hwm / 1024:.1f} MiB after {seconds} s of play"
              f" ({levels} level(s) started; {title_hwm / 1024:.1f} MiB on the title screen;"
              f" {rss / 1024:.1f} MiB resident at the end; {heard / 1e6:.1f} MB of sound"
              f" captured); exit status {status}")
        return hwm / 1024
    finally:
        s.close()


def phases(runs, sound):
    s = Session(sound=sound)
    try:
        steps = {}
        for _ in range(runs):
            out = subprocess.run([PHASES], cwd=s.work, env=s.env, capture_output=True, text=True,
                                 check=True).stdout
            for line in out.splitlines():
                name, ms = line.rsplit(None, 2)[0], float(line.split()[-2])
                steps.setdefault(name, []).append(ms)
        print(f"start-up steps, sound {'on' if sound else 'off'}, median of {runs} runs:")
        for name, times in steps.items():
            print(f"  {name:<40} {statistics.median(times):7.1f} ms")
        print(f"  {'sum of the medians':<40} {sum(statistics.median(t) for t in steps.values()):7.1f} ms")
    finally:
        s.close()


def window(args, screens):
    status = 0
    for screen in screens.split(","):
        print(f"desktop {screen}:", flush=True)
        s = Session(sound=True, screen=screen)
        try:
            status = status or subprocess.run([WINDOW_BENCH] + args, env=s.env).returncode
        finally:
            s.close()
    return status


def pad(args):
    s = Session(sound=False)
    try:
        return subprocess.run([PAD_BENCH] + args, env=s.env).returncode
    finally:
        s.close()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("what", choices=["startup", "phases", "window", "pad", "memory", "all"])
    p.add_argument("--runs", type=int, default=10)
    p.add_argument("--sound", choices=["on", "off"], default="on")
    p.add_argument("--seconds", type=int, default=30)
    p.add_argument("--screens", default="800x600,1280x1024,1920x1440")
    args, rest = p.parse_known_args()
    for exe in (GAME, STARTWATCH, WINDOW_BENCH, PHASES, PAD_BENCH):
        if not os.path.exists(exe):
            sys.exit(f"{exe} is missing: build the bench targets first (see docs/performance.md)")
    if args.what == "startup":
        startup(args.runs, args.sound == "on")
    elif args.what == "phases":
        phases(args.runs, args.sound == "on")
    elif args.what == "window":
        sys.exit(window(rest, args.screens))
    elif args.what == "pad":
        sys.exit(pad(rest))
    elif args.what == "memory":
        memory(args.seconds)
    else:
        startup(args.runs, True)
        startup(args.runs, False)
        phases(args.runs, True)
        window(rest, args.screens)
        pad(rest)
        memory(args.seconds)


if __name__ == "__main__":
    main()
