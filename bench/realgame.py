#!/usr/bin/env python3
"""Measures the real game binary under a virtual X server (Xvfb).

  realgame.py startup [--runs N] [--sound on|off]
      Start-up: time from exec until the title screen is on the screen, over N
      starts (default 10); prints every run and the median.  Each start quits
      with Escape, as a player would.
  realgame.py window [--screens WxH,...] [--builds DIR,...] [benchmark options]
      Runs zorv_bench_window (presenting frames, sound_update) under a
      virtual X server of each size in turn (default 800x600, 1280x1024 and
      1920x1440: the picture at 1x, 2x and 3x) with a captured sound device;
      with several builds, each build's on each desktop in turn.
  realgame.py phases [--runs N]
      The steps of the start-up, each timed (startup_phases), N times (default
      10), with the median of each step.
  realgame.py pad [benchmark options]
      Runs zorv_bench_pad (reading the gamepad through the library's joystick
      driver, with the tests' fake pad) under a virtual X server.
  realgame.py memory [--seconds S]
      Peak resident memory (VmHWM) of a game that shows the title, then plays
      a level for S seconds (default 30) with keys pressed now and then.
  realgame.py steps [--runs N] [--desktops WxH,...] [--builds DIR,...]
      The steps from setting the display mode to the first picture on the
      screen, at each scale: the game started N times (default 10) on each
      desktop (default 512x384, 1024x768, 1920x1080 and 1920x1440: 1x full
      screen, 2x full screen, a 2x window and a 3x window), with openbox, and
      its calls to the game library and the X library timed (displaytrace,
      preloaded).  With several builds, each start of one is followed by the
      same start of the next, so that they share the machine's moments.
  realgame.py keys [--rounds N] [--presses N] [--desktops WxH,...] [--builds DIR,...]
      Key to picture: on each desktop, with openbox, a level is started and
      Space pressed through the X server (XTest) over and over, until the
      pause overlay is on the screen and until it is gone again (keywatch);
      N rounds (default 3) of a new game each, with PRESSES pauses in each
      (default 12).  Builds are interleaved as for steps.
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
BUILD = os.path.abspath(os.environ.get("ZORV_BENCH_DIR", os.path.join(ROOT, "build-bench")))
GAME = os.path.join(BUILD, "zorv-tivorak")
STARTWATCH = os.path.join(BUILD, "startwatch")
WINDOW_BENCH = os.path.join(BUILD, "zorv_bench_window")
PHASES = os.path.join(BUILD, "startup_phases")
PAD_BENCH = os.path.join(BUILD, "zorv_bench_pad")
KEYWATCH = os.path.join(BUILD, "keywatch")
DISPLAYTRACE = os.path.join(BUILD, "displaytrace.so")

# The end-to-end tests' harness: openbox started and ready, like theirs.
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402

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

    def __init__(self, sound=True, screen="1024x768", window_manager=False):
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
        self.screen = screen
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
        self.wm = None
        if window_manager:
            try:
                self.wm = harness.start_window_manager(self.env["DISPLAY"], self.env)
            except BaseException:
                self.close()
                raise

    def start_game(self, game=GAME, env=None):
        game = subprocess.Popen([game], cwd=self.work, env=env or self.env,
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
        if self.wm is not None:
            harness._end_process_group(self.wm)
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


def watch_title(session, game=GAME, env=None):
    """Starts the game and returns (milliseconds from exec to title on screen,
    how long a grab of the screen takes in ms, the game process, the exec's
    CLOCK_MONOTONIC ns)."""
    watch = subprocess.Popen([STARTWATCH], env=session.env, stdout=subprocess.PIPE, text=True)
    if watch.stdout.readline().strip() != "ready":
        raise RuntimeError("startwatch did not get ready")
    t0 = time.monotonic_ns()
    process = session.start_game(game, env)
    line = watch.stdout.readline().split()
    watch.wait()
    if not line or line[0] != "title":
        raise RuntimeError("no title screen within the time limit")
    return (int(line[1]) - t0) / 1e6, float(line[5]) / 1e3, process, t0


def startup(runs, sound):
    s = Session(sound=sound)
    try:
        times = []
        for i in range(runs):
            ms, grab_ms, game, _ = watch_title(s)
            status = s.quit_game(game)
            times.append(ms)
            print(f"  start {i + 1}: title after {ms:.1f} ms (a grab of the screen takes"
                  f" {grab_ms:.1f} ms), exit status {status}")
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
        _, _, game, _ = watch_title(s)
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


def window(args, screens, builds=(BUILD,)):
    status = 0
    for screen in screens.split(","):
        for build in builds:
            print(f"desktop {screen}, {build}:", flush=True)
            s = Session(sound=True, screen=screen)
            try:
                bench = os.path.join(build, "zorv_bench_window")
                status = status or subprocess.run([bench] + args, env=s.env).returncode
            finally:
                s.close()
    return status


def pad(args):
    s = Session(sound=False)
    try:
        return subprocess.run([PAD_BENCH] + args, env=s.env).returncode
    finally:
        s.close()


# --- The steps to the first picture --------------------------------------------

PUTS = ("XShmPutImage", "XPutImage", "XRenderComposite")
MAPS = ("XMapWindow", "XMapRaised")


def read_trace(path):
    """displaytrace's notes: [(name, start ns, end ns, a, b, thread, connection)]."""
    notes = []
    with open(path) as f:
        for line in f:
            name, *numbers = line.split()
            notes.append((name,) + tuple(int(n) for n in numbers))
    return notes


def first_frame_puts(notes, after):
    """The main thread's image puts of the first frame presented after a time:
    from the first one on, those that follow one another closely."""
    puts = [n for n in notes if n[0] in PUTS and n[5] == 0 and n[1] >= after]
    frame = puts[:1]
    for p in puts[1:]:
        if p[1] - frame[-1][2] > 5e6:
            break
        frame.append(p)
    return frame


def start_steps(notes, t0, seen_ms):
    """The steps of one start, in ms: [(name, ms)], each step from where the
    one before ended.  t0: the exec (ns); seen_ms: the title seen on the
    screen."""
    def ms(t):
        return (t - t0) / 1e6

    def first(name, after=0, thread=None):
        return next(n for n in notes if n[0] == name and n[1] >= after
                    and (thread is None or n[5] == thread))

    init = first("_install_allegro_version_check")
    keyboard = first("install_keyboard")
    modes = [n for n in notes if n[0] == "set_gfx_mode" and init[2] <= n[1] < keyboard[1]]
    mode_start, mode_end = modes[0][1], modes[-1][2]
    maps = [n for n in notes if n[0] in MAPS and mode_start <= n[1] < mode_end]
    mapped = [n for n in notes if n[0] == "MapNotify" and mode_start <= n[1] < mode_end]
    vsyncs = [n for n in notes if n[0] == "vsync" and n[1] >= keyboard[2]]
    present_from = vsyncs[0][2] if vsyncs else keyboard[2]
    frame = first_frame_puts(notes, present_from)

    steps = [("exec to allegro_init done", ms(init[2]))]
    steps.append(("to the mode set start", ms(mode_start) - ms(init[2])))
    if maps and mapped:
        steps.append(("mode: to the window's map request", ms(maps[-1][1]) - ms(mode_start)))
        steps.append(("mode: map request to MapNotify", ms(mapped[-1][2]) - ms(maps[-1][1])))
        shm = [n for n in notes if n[0] == "shmget" and mapped[-1][2] <= n[1] < mode_end]
        image = shm[-1][1] if shm else mapped[-1][2]
        steps.append(("mode: MapNotify to the screen's image made", ms(image) - ms(mapped[-1][2])))
        steps.append(("mode: the image made to the mode set (clearing)", ms(mode_end) - ms(image)))
    else:
        steps.append(("mode: set_gfx_mode", ms(mode_end) - ms(mode_start)))
    steps.append(("after the mode, to install_keyboard", ms(keyboard[1]) - ms(mode_end)))
    waits = [n for n in notes if n[0] == "XSync" and n[5] == 1 and mode_start <= n[1] < keyboard[2]]
    steps.append(("  the library's thread waiting in XSync meanwhile",
                  sum(n[2] - n[1] for n in waits) / 1e6))
    steps.append(("install_keyboard", ms(keyboard[2]) - ms(keyboard[1])))
    if vsyncs:
        steps.append(("timer, sprites, sound, first frame painted", ms(vsyncs[0][1]) - ms(keyboard[2])))
        steps.append(("first vsync", ms(vsyncs[0][2]) - ms(vsyncs[0][1])))
        present_start = vsyncs[0][2]
    else:
        present_start = frame[0][1]
        steps.append(("timer, sprites, sound, first frame painted", ms(present_start) - ms(keyboard[2])))
    steps.append(("first present (%d image puts)" % len(frame), ms(frame[-1][2]) - ms(present_start)))
    steps.append(("present to the title seen", seen_ms - ms(frame[-1][2])))
    steps.append(("exec to the title seen", seen_ms))
    steps.append(("mode set start to the title seen", seen_ms - ms(mode_start)))
    late = [n for n in notes if n[0] in PUTS and n[5] == 1 and mode_start <= n[1]
            and ms(n[1]) <= seen_ms]
    steps.append(("redraws by the library's thread (count)", len(late)))
    return steps


def cpu_ms(pid):
    """Processor time a process has used so far, in ms."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


KEY_ENTER = 67  # the game library's scancode


def toggle_steps(notes, after_ns):
    """Alt+Enter, from the game's side, in ms: from reading the key to the
    new display's first picture handed to the X server, and its parts."""
    key = next(n for n in notes if n[0] == "readkey" and n[3] == KEY_ENTER and n[1] >= after_ns)
    # The quit comes a second later and sets a mode of its own.
    modes = [n for n in notes if n[0] == "set_gfx_mode" and key[2] <= n[1] < key[2] + 5e8]
    # A display of the frame's own size shows a page without a vsync call.
    vsync = next((n for n in notes if n[0] == "vsync" and n[1] >= modes[-1][2]), None)
    frame = first_frame_puts(notes, vsync[2] if vsync else modes[-1][2])
    present = vsync[1] if vsync else frame[0][1]
    return [("Alt+Enter: the key read to the mode set start", (modes[0][1] - key[2]) / 1e6),
            ("Alt+Enter: setting the mode", (modes[-1][2] - modes[0][1]) / 1e6),
            ("Alt+Enter: after the mode to the present", (present - modes[-1][2]) / 1e6),
            ("Alt+Enter: the present", (frame[-1][2] - present) / 1e6),
            ("Alt+Enter: the key read to the picture handed over",
             (frame[-1][2] - key[2]) / 1e6)]


def traced_start(session, build):
    """One start of a build's game, then Alt+Enter, then quit: the steps."""
    trace = os.path.join(session.tmp, "trace.txt")
    env = dict(session.env, LD_PRELOAD=DISPLAYTRACE, ZORV_DISPLAYTRACE=trace)
    server0, wm0 = cpu_ms(session.xvfb.pid), cpu_ms(session.wm.pid)
    seen, _, game, t0 = watch_title(session, os.path.join(build, "zorv-tivorak"), env)
    server, wm = cpu_ms(session.xvfb.pid) - server0, cpu_ms(session.wm.pid) - wm0
    time.sleep(0.3)
    toggled = time.monotonic_ns()
    for args in (("keydown", "alt"), ("key", "Return")):
        subprocess.run(["xdotool", *args], env=session.env, check=True)
    time.sleep(0.3)  # Alt held while the game gets round to the key
    subprocess.run(["xdotool", "keyup", "alt"], env=session.env, check=True)
    time.sleep(0.7)
    status = session.quit_game(game)
    if status != 0:
        raise RuntimeError(f"the game ended with status {status}")
    notes = read_trace(trace)
    return start_steps(notes, t0, seen) + [
        ("X server's processor time, exec to seen", server),
        ("window manager's processor time, exec to seen", wm)] + toggle_steps(notes, toggled)


def steps(runs, desktops, builds):
    sessions = [Session(sound=True, screen=d, window_manager=True) for d in desktops.split(",")]
    try:
        # A first start on each new X server touches its whole screen memory
        # for the first time, which costs there (and never on a desktop that
        # has been in use): not counted.
        for s in sessions:
            traced_start(s, builds[0])
        results = {}  # (build, desktop) -> [steps of each start]
        for round_ in range(runs):
            for s in sessions:
                for build in builds:
                    results.setdefault((build, s.screen), []).append(traced_start(s, build))
        for (build, desktop), starts in results.items():
            print(f"{desktop}, {build}: median of {len(starts)} starts (ms)")
            for i, (name, _) in enumerate(starts[0]):
                values = [st[i][1] for st in starts]
                print(f"  {name:<48} {statistics.median(values):7.1f}"
                      f"   ({min(values):.1f} .. {max(values):.1f})")
    finally:
        for s in sessions:
            s.close()


# --- Key to picture -------------------------------------------------------------

def overlay_rect(session):
    """The pause overlay's rectangle on the root (x, y, w, h) and the
    picture's scale, from where the game's picture is."""
    with harness.XConnection(session.env["DISPLAY"]) as x:
        w, h = (int(v) for v in session.screen.split("x"))
        found = harness.picture_places(x.viewable_windows(), (w, h))
    place = found[-1][1]
    k = place.scale
    x0, y0, x1, y1 = harness.PAUSED_BOX
    return (place[0] + k * x0, place[1] + k * y0, k * (x1 - x0), k * (y1 - y0)), k


def key_round(session, game_path, presses):
    """One game: title, a level started, then the presses.  Returns
    ({"pause": [ms], "resume": [ms]}, the pictures's scale, the trace, the
    key times)."""
    trace = os.path.join(session.tmp, "trace.txt")
    env = dict(session.env, LD_PRELOAD=DISPLAYTRACE, ZORV_DISPLAYTRACE=trace)
    _, _, game, _ = watch_title(session, game_path, env)
    harness.wait_until(lambda: overlay_rect(session), 10, "the game's picture", interval=0.05)
    rect, k = overlay_rect(session)
    session.key("space")
    time.sleep(1.0)  # the level is on
    watch = subprocess.run([KEYWATCH] + [str(v) for v in rect] + [str(k), str(2 * presses)],
                           env=session.env, capture_output=True, text=True, timeout=300)
    if watch.returncode != 0:
        raise RuntimeError("keywatch: " + watch.stderr)
    times = {"pause": [], "resume": []}
    keys = []
    for line in watch.stdout.splitlines()[1:]:
        what, ms, ns = line.split()
        times[what].append(float(ms))
        keys.append((what, float(ms), int(ns)))
    status = session.quit_game(game, keys=("Escape", "Escape"))
    if status != 0:
        raise RuntimeError(f"the game ended with status {status}")
    return times, k, read_trace(trace), keys


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100 * (len(v) - 1))))]


def explain_key(notes, key_ns, ms):
    """What the game did between a key and the picture: its main thread's
    library calls and the longer X waits, as lines of text."""
    end = key_ns + ms * 1e6
    lines = []
    for n in notes:
        if n[1] < key_ns - 2e6 or n[1] > end:
            continue
        if n[0] in PUTS and n[5] == 0:
            continue
        if n[0] in ("XSync", "_xwin_handle_input") and n[2] - n[1] < 2e6:
            continue
        lines.append(f"      {(n[1] - key_ns) / 1e6:8.2f} ms {n[0]} took {(n[2] - n[1]) / 1e6:.2f} ms"
                     f" ({'main' if n[5] == 0 else 'library'} thread)")
    puts = [n for n in notes if n[0] in PUTS and key_ns <= n[1] <= end]
    if puts:
        lines.append(f"      {len(puts)} image puts, the first at {(puts[0][1] - key_ns) / 1e6:.2f} ms,"
                     f" the last at {(puts[-1][1] - key_ns) / 1e6:.2f} ms")
    return lines


def key_parts(notes, key_ns, ms):
    """Where the time from a key to the picture went, in ms: until the game
    read the key, then until it began to present the new frame (the rest of
    the logic step and the painting), the hand-over, and until the picture
    was seen on the screen."""
    seen = key_ns + ms * 1e6
    main = [n for n in notes if n[5] == 0 and key_ns <= n[1] <= seen]
    read = next((n for n in main if n[0] == "readkey"), None)
    if read is None:
        return {}
    vsync = next((n for n in main if n[0] == "vsync" and n[1] >= read[2]), None)
    if vsync is None:
        return {}
    handed = [n for n in main if n[0] in PUTS and n[1] >= vsync[1]]
    end = handed[-1][2] if handed else vsync[2]
    return {"the key read by the game": (read[2] - key_ns) / 1e6,
            "then the frame painted, to the present": (vsync[1] - read[2]) / 1e6,
            "the present (retrace wait and hand-over)": (end - vsync[1]) / 1e6,
            "then on the screen and seen": (seen - end) / 1e6}


def keys(rounds, presses, desktops, builds):
    sessions = [Session(sound=True, screen=d, window_manager=True) for d in desktops.split(",")]
    try:
        results = {}  # (desktop, build) -> {"pause": [...], "resume": [...]}, scale, outliers
        for _ in range(rounds):
            for s in sessions:
                for build in builds:
                    times, k, notes, pressed = key_round(s, os.path.join(build, "zorv-tivorak"),
                                                         presses)
                    r = results.setdefault((s.screen, build), (
                        {"pause": [], "resume": []}, k, [],
                        {"pause": {}, "resume": {}}))
                    for what in times:
                        r[0][what] += times[what]
                    for what, ms, ns in pressed:
                        if ms > 50:
                            r[2].append((what, ms, explain_key(notes, ns, ms)))
                        for name, part in key_parts(notes, ns, ms).items():
                            r[3][what].setdefault(name, []).append(part)
        for (desktop, build), (times, k, outliers, parts) in results.items():
            print(f"{desktop} ({k}x), {build}:")
            for what, v in times.items():
                print(f"  Space to {what:<7} {len(v)} presses: median {statistics.median(v):6.1f} ms,"
                      f" 90th percentile {percentile(v, 90):6.1f} ms, worst {max(v):6.1f} ms")
                for name, ms in parts[what].items():
                    if ms:
                        print(f"    {name:<44} median {statistics.median(ms):6.1f} ms,"
                              f" 90th percentile {percentile(ms, 90):6.1f} ms")
            for what, ms, lines in outliers:
                print(f"    outlier: {what} after {ms:.1f} ms")
                print("\n".join(lines))
    finally:
        for s in sessions:
            s.close()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("what", choices=["startup", "phases", "window", "pad", "memory", "steps",
                                    "keys", "all"])
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--presses", type=int, default=12)
    p.add_argument("--runs", type=int, default=10)
    p.add_argument("--sound", choices=["on", "off"], default="on")
    p.add_argument("--seconds", type=int, default=30)
    p.add_argument("--screens", default="800x600,1280x1024,1920x1440")
    p.add_argument("--desktops", default="512x384,1024x768,1920x1080,1920x1440")
    p.add_argument("--builds", default=BUILD)
    args, rest = p.parse_known_args()
    for exe in (GAME, STARTWATCH, WINDOW_BENCH, PHASES, PAD_BENCH):
        if not os.path.exists(exe):
            sys.exit(f"{exe} is missing: build the bench targets first (see docs/performance.md)")
    if args.what == "startup":
        startup(args.runs, args.sound == "on")
    elif args.what == "phases":
        phases(args.runs, args.sound == "on")
    elif args.what == "window":
        sys.exit(window(rest, args.screens, [os.path.abspath(b) for b in args.builds.split(",")]))
    elif args.what == "pad":
        sys.exit(pad(rest))
    elif args.what == "memory":
        memory(args.seconds)
    elif args.what == "steps":
        steps(args.runs, args.desktops, [os.path.abspath(b) for b in args.builds.split(",")])
    elif args.what == "keys":
        keys(args.rounds, args.presses, args.desktops,
             [os.path.abspath(b) for b in args.builds.split(",")])
    else:
        startup(args.runs, True)
        startup(args.runs, False)
        phases(args.runs, True)
        window(rest, args.screens)
        pad(rest)
        memory(args.seconds)


if __name__ == "__main__":
    main()
