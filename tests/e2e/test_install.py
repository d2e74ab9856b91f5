"""The installed game, as a player and a packager meet it.

cmake --install into a staging folder (DESTDIR, prefix /usr, as a package
build does it) puts every file in its place, and the desktop entry, the
metainfo and the man page pass their validators.  Installed under a prefix
of its own, the launcher starts the game in the player's folder under
$XDG_DATA_HOME (by default ~/.local/share), with a link to the installed
data; log.txt grows there and is never cut.  A launcher that cannot make
that folder says so and exits with status 1, as it does for a data that is
neither a folder nor a link to one, in a message box too when there is a
display.  Two first starts at once both start the game and write nothing
into the installed data; the folders the launcher makes are the player's
alone; --help and --version are answered and any other argument refused.

The launcher names the installed game by its final path, so the game is
started from a plain install into a temporary prefix; the staged install
shows that the staging folder leaks into no installed file.
"""

import gzip
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import logcheck  # noqa: E402
from harness import COMMAND_TIMEOUT, TITLE, WAIT, Game, wait_until  # noqa: E402

SOURCE = os.environ.get("ZORV_SOURCE_DIR") or os.getcwd()
BUILD = os.environ.get("ZORV_BUILD_DIR") or os.path.join(SOURCE, "build")
ICON_SIZES = (16, 32, 48, 64, 128, 256)
EXIT_TIMEOUT = 20
LAUNCHER_TIMEOUT = 60  # for a launcher run with no display: it ends at once
USAGE = "usage: zorv-tivorak [--help | --version]"
# The old launcher lost about half of such pairs; twenty pairs all passing
# by luck would be one chance in a million.
RACING_PAIRS = 20


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=COMMAND_TIMEOUT * 6,
                          **kwargs)


def install(prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    r = run(["cmake", "--install", BUILD, "--prefix", prefix], env=env)
    if r.returncode != 0:
        raise RuntimeError("cmake --install failed:\n" + r.stdout + r.stderr)


def shipped_data():
    """The names of the files in data/ that the game reads."""
    return sorted(n for n in os.listdir(os.path.join(SOURCE, "data")) if n != "README.md")


def packaged_version():
    """The newest version of the changelog, the one the package carries."""
    with open(os.path.join(SOURCE, "packaging", "changelog")) as f:
        return re.match(r"zorv-tivorak \(([^)]+)\)", f.read()).group(1)


def tree(folder):
    """Every path under folder, with what it is: a link's target, or the
    kind of file."""
    found = {}
    for top, dirs, names in os.walk(folder):
        for name in dirs + names:
            path = os.path.join(top, name)
            found[os.path.relpath(path, folder)] = (
                "-> " + os.readlink(path) if os.path.islink(path)
                else "folder" if os.path.isdir(path) else "file")
    return found


def parse_paragraph(text):
    """One paragraph of a Debian control-style file: its fields, with the
    continuation lines of each joined by newlines and unindented."""
    fields = {}
    name = None
    for line in text.splitlines():
        if line.startswith((" ", "\t")):
            fields[name] += "\n" + line.strip()
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


class StagedInstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zorv-install-")
        cls.stage = os.path.join(cls.tmp, "stage")
        install("/usr", destdir=cls.stage)
        cls.usr = os.path.join(cls.stage, "usr")
        with open(os.path.join(BUILD, "install_manifest.txt")) as f:
            cls.manifest = f.read().splitlines()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.usr, relative)

    def metainfo(self):
        """The one metainfo file, named by the game's AppStream id."""
        names = os.listdir(self.path("share/metainfo"))
        self.assertEqual(len(names), 1, names)
        self.assertTrue(names[0].endswith(".metainfo.xml"), names)
        return "share/metainfo/" + names[0]

    def test_every_file_is_in_its_place(self):
        executables = ["games/zorv-tivorak", "lib/games/zorv-tivorak/zorv-tivorak"]
        files = (["share/applications/zorv-tivorak.desktop", self.metainfo(),
                  "share/man/man6/zorv-tivorak.6.gz", "share/doc/zorv-tivorak/changelog.gz",
                  "share/doc/zorv-tivorak/copyright", "share/lintian/overrides/zorv-tivorak"]
                 + ["share/icons/hicolor/%dx%d/apps/zorv-tivorak.png" % (n, n) for n in ICON_SIZES])
        for name in executables:
            mode = os.stat(self.path(name)).st_mode
            self.assertTrue(stat.S_ISREG(mode) and mode & 0o111 == 0o111, name)
        for name in files:
            mode = os.stat(self.path(name)).st_mode
            self.assertTrue(stat.S_ISREG(mode) and mode & 0o777 == 0o644, "%s: %o" % (name, mode))
        data = self.path("share/games/zorv-tivorak/data")
        self.assertEqual(sorted(os.listdir(data)), shipped_data())
        for name in shipped_data():
            with open(os.path.join(data, name), "rb") as a, \
                    open(os.path.join(SOURCE, "data", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
            # Read-only for everyone but the owner (root, in a package).
            self.assertEqual(os.stat(os.path.join(data, name)).st_mode & 0o777, 0o644, name)
        for n in ICON_SIZES:
            icon = self.path("share/icons/hicolor/%dx%d/apps/zorv-tivorak.png" % (n, n))
            self.assertEqual(png_size(icon), (n, n), icon)

    def test_manifest_lists_every_installed_file(self):
        # What `xargs rm < install_manifest.txt` relies on to remove it all.
        # The manifest names the files where they are meant to be, without DESTDIR.
        installed = {"/" + os.path.relpath(os.path.join(d, n), self.stage)
                     for d, _, names in os.walk(self.stage) for n in names}
        self.assertEqual(set(self.manifest), installed)

    def test_launcher_and_man_page_name_the_final_paths(self):
        game = "/usr/lib/games/zorv-tivorak/zorv-tivorak"
        data = "/usr/share/games/zorv-tivorak/data"
        with open(self.path("games/zorv-tivorak")) as f:
            launcher = f.read()
        with gzip.open(self.path("share/man/man6/zorv-tivorak.6.gz"), "rt") as f:
            man = f.read()
        for text in (launcher, man):
            self.assertIn(game, text)
            self.assertIn(data, text)
            self.assertNotIn(self.stage, text)
            self.assertNotIn("@ZORV_", text)
        self.assertTrue(launcher.startswith("#!/bin/sh\n"))
        r = run(["sh", "-n", self.path("games/zorv-tivorak")])
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_desktop_entry_is_valid(self):
        entry = self.path("share/applications/zorv-tivorak.desktop")
        r = run(["desktop-file-validate", entry])
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        with open(entry) as f:
            lines = f.read().splitlines()
        self.assertIn("Exec=zorv-tivorak", lines)
        self.assertIn("Icon=zorv-tivorak", lines)
        categories = [l for l in lines if l.startswith("Categories=")][0]
        self.assertTrue({"Game", "ArcadeGame"} <= set(categories[11:].split(";")), categories)

    def test_metainfo_is_valid(self):
        metainfo = self.path(self.metainfo())
        r = run(["appstreamcli", "validate", "--no-net", metainfo])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        # The installed tree as a whole: the launchable desktop entry is there.
        r = run(["appstreamcli", "validate-tree", "--no-net", self.stage])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_copyright_is_machine_readable_and_names_the_licence(self):
        with open(self.path("share/doc/zorv-tivorak/copyright")) as f:
            paragraphs = [parse_paragraph(p) for p in f.read().split("\n\n") if p.strip()]
        header, *rest = paragraphs
        self.assertEqual(header["Format"],
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        self.assertEqual(header["Upstream-Name"], "Zorv Tivorak")
        files = [p for p in rest if "Files" in p]
        licences = {p["License"].split("\n")[0]: p["License"] for p in rest if "Files" not in p}
        self.assertEqual(files[0]["Files"], "*")
        for p in files:
            self.assertEqual(p["Copyright"], "2026 The Zorv Tivorak developers")
            self.assertEqual(p["License"], "MIT")
        # The licence's terms follow in full: those of LICENSE, word for word.
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            terms = f.read()
        terms = terms[terms.index("Permission is hereby granted"):].split()
        self.assertEqual([w for w in licences["MIT"].split()[1:] if w != "."], terms)

    def test_metainfo_names_the_licences(self):
        with open(self.path(self.metainfo())) as f:
            text = f.read()
        self.assertIn("<project_license>MIT</project_license>", text)
        self.assertIn("<metadata_license>MIT</metadata_license>", text)

    def test_man_page_is_well_formed(self):
        with gzip.open(self.path("share/man/man6/zorv-tivorak.6.gz"), "rb") as f:
            source = f.read()
        r = subprocess.run(["groff", "-man", "-ww", "-z"], input=source, capture_output=True,
                           timeout=COMMAND_TIMEOUT)
        self.assertEqual((r.returncode, r.stderr.decode()), (0, ""))
        text = source.decode()
        self.assertIn(".TH ZORV-TIVORAK 6 ", text)
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "FILES",
                        "EXIT STATUS", "ENVIRONMENT", "COPYRIGHT", "SEE ALSO"):
            self.assertIn("\n.SH %s\n" % section, text)


class LauncherTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zorv-install-")
        cls.prefix = os.path.join(cls.tmp, "prefix")
        install(cls.prefix)
        cls.launcher = os.path.join(cls.prefix, "games", "zorv-tivorak")
        cls.data = os.path.join(cls.prefix, "share", "games", "zorv-tivorak", "data")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def folder(self, name):
        return tempfile.mkdtemp(prefix=name + "-", dir=self.tmp)

    def play_one_level(self, env):
        """Starts the launcher on a desktop, waits for the title, starts a
        level, goes back to the title and quits: Escape, Escape.  Returns
        the log's text once the level's record is in it."""
        game = Game(binary=self.launcher, copy_data=False, window_manager=True, env=env)
        self.addCleanup(game.stop)
        game.start()
        game.wait_for_picture()
        title = game.steady_frame(lambda f: len(f.colors()) > 1)
        log = os.path.join(self.workdir_of(env), "log.txt")
        before = self.read(log)

        def level_logged():
            text = self.read(log)
            if text is None or not text.startswith(before or ""):
                return None
            try:
                new = logcheck.parse(text[len(before or ""):])
            except logcheck.LogError:
                return None  # a record being written
            return text if logcheck.levels(new) else None

        # The first Space may come before the game reads its keyboard; a
        # second one after the title has gone would pause the level.
        for _ in range(5):
            game.key("space")
            try:
                wait_until(lambda: level_logged() or game.frame().rgb != title.rgb, 5,
                           "the title screen to go", interval=0.2)
                break
            except TimeoutError:
                pass
        text = wait_until(level_logged, WAIT, "a level record in " + log, interval=0.2)
        game.key("Escape")
        game.wait_for_frame(lambda f: f.rgb == title.rgb, what="the title screen again")
        game.key("Escape")
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())
        self.assertEqual(game.fatal_lines(), [])
        return text

    @staticmethod
    def workdir_of(env):
        base = env.get("XDG_DATA_HOME") or os.path.join(env["HOME"], ".local", "share")
        return os.path.join(base, "zorv-tivorak")

    @staticmethod
    def read(path):
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def test_plays_in_the_players_folder_and_keeps_its_log(self):
        # A player's first start: no XDG_DATA_HOME, a home with nothing in it.
        env = {"HOME": self.folder("home"), "XDG_DATA_HOME": None}
        workdir = self.workdir_of(env)
        first = self.play_one_level(env)
        self.assertEqual(os.readlink(os.path.join(workdir, "data")), self.data)
        segments = logcheck.read_segments(self.data)
        self.assertEqual(len(logcheck.levels(logcheck.parse(first, segments))), 1)

        # Meanwhile the game was installed elsewhere: the old link is mended,
        # and the log of the first start stays as it was, with the new level
        # after it.
        os.remove(os.path.join(workdir, "data"))
        os.symlink(os.path.join(self.tmp, "older-install", "data"), os.path.join(workdir, "data"))
        second = self.play_one_level(env)
        self.assertEqual(os.readlink(os.path.join(workdir, "data")), self.data)
        self.assertTrue(second.startswith(first), "the log of the first start was changed")
        self.assertEqual(len(logcheck.levels(logcheck.parse(second, segments))), 2)

    def environment(self, env):
        full = dict(os.environ)
        full.pop("DISPLAY", None)
        full.pop("XDG_DATA_HOME", None)
        full.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        full.update(env)
        for name in [n for n, v in full.items() if v is None]:
            del full[name]
        return full

    def launch_without_display(self, env, args=(), output=False):
        """Runs the launcher where the game cannot open a window; returns
        (status, stderr), or (status, stdout, stderr) with output=True."""
        r = subprocess.run([self.launcher, *args], env=self.environment(env),
                           capture_output=True, text=True, timeout=LAUNCHER_TIMEOUT, cwd=self.tmp)
        return (r.returncode, r.stdout, r.stderr) if output else (r.returncode, r.stderr)

    def assert_game_started(self, status, err):
        """The launcher got as far as starting the game, which then ended for
        want of a display; the launcher itself said nothing."""
        self.assertEqual(status, 1, err)
        self.assertIn("Zorv Tivorak:", err)
        self.assertNotIn("zorv-tivorak:", err)

    def test_a_folder_that_cannot_be_made_is_reported(self):
        in_the_way = os.path.join(self.folder("blocked"), "a-file")
        with open(in_the_way, "w") as f:
            f.write("not a folder\n")
        read_only = os.path.join(self.folder("read-only"), "share")
        os.mkdir(read_only, 0o555)
        cases = [("a file where the folder should be", {"XDG_DATA_HOME": in_the_way}),
                 ("no XDG_DATA_HOME and no HOME", {"XDG_DATA_HOME": None, "HOME": None})]
        if os.geteuid() != 0:  # root writes into read-only folders
            cases.append(("a read-only folder", {"XDG_DATA_HOME": read_only}))
        for what, env in cases:
            with self.subTest(what):
                status, err = self.launch_without_display(env)
                self.assertEqual(status, 1, err)
                lines = err.splitlines()
                self.assertTrue(lines and lines[-1].startswith("zorv-tivorak: "), err)
                self.assertRegex(lines[-1], "folder|HOME")
                # The game was not started: it would have said why it failed.
                self.assertNotIn("Zorv Tivorak:", err)

    def test_a_data_folder_of_the_players_own_is_kept(self):
        xdg = self.folder("xdg")
        own = os.path.join(xdg, "zorv-tivorak", "data")
        os.makedirs(own)
        with open(os.path.join(own, "Seg-1"), "w") as f:
            f.write("my own segment\n")
        status, err = self.launch_without_display({"XDG_DATA_HOME": xdg})
        self.assertEqual(os.listdir(own), ["Seg-1"])
        self.assertFalse(os.path.islink(own))
        self.assertIn("zorv-tivorak: using %s" % own, err)
        # The game itself was started there, and ended for want of a display.
        self.assertEqual(status, 1)
        self.assertIn("Zorv Tivorak:", err)

    def test_first_starts_at_the_same_moment_both_start_the_game(self):
        older = self.folder("older-install")
        os.mkdir(os.path.join(older, "data"))
        cases = [("first start", None),
                 ("a link to an older install", os.path.join(older, "data"))]
        installed = tree(self.data)
        for what, old_link in cases:
            with self.subTest(what):
                for _ in range(RACING_PAIRS):
                    xdg = self.folder("xdg")
                    workdir = os.path.join(xdg, "zorv-tivorak")
                    if old_link:
                        os.mkdir(workdir)
                        os.symlink(old_link, os.path.join(workdir, "data"))
                    env = self.environment({"XDG_DATA_HOME": xdg})
                    pair = [subprocess.Popen([self.launcher], env=env, cwd=self.tmp, text=True,
                                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                            for _ in range(2)]
                    for p in pair:
                        _, err = p.communicate(timeout=LAUNCHER_TIMEOUT)
                        self.assert_game_started(p.returncode, err)
                    # One link to the installed data, and nothing else: no
                    # link made inside what the old link pointed to, no
                    # temporary link left behind.
                    self.assertEqual(tree(workdir), {"data": "-> " + self.data})
                    self.assertEqual(tree(self.data), installed)
                    self.assertEqual(tree(older), {"data": "folder"})

    def test_a_data_that_is_not_a_folder_is_refused(self):
        def regular_file(path):
            with open(path, "w") as f:
                f.write("not the game's data\n")

        for what, make in [("a file", regular_file), ("a named pipe", os.mkfifo)]:
            with self.subTest(what):
                xdg = self.folder("xdg")
                os.makedirs(os.path.join(xdg, "zorv-tivorak"))
                path = os.path.join(xdg, "zorv-tivorak", "data")
                make(path)
                before = os.lstat(path)
                status, err = self.launch_without_display({"XDG_DATA_HOME": xdg})
                self.assertEqual(status, 1, err)
                self.assertEqual(err.splitlines(), [
                    "zorv-tivorak: %s is neither a folder nor a link to one, so the game has no "
                    "data there; move it away and start the game again" % path])
                after = os.lstat(path)
                self.assertEqual((after.st_mode, after.st_size, after.st_mtime_ns),
                                 (before.st_mode, before.st_size, before.st_mtime_ns))

    def test_a_data_that_is_not_a_folder_is_shown_in_a_message_box(self):
        # Started from the menu, nobody reads stderr: the player sees a box.
        xdg = self.folder("xdg")
        os.makedirs(os.path.join(xdg, "zorv-tivorak"))
        with open(os.path.join(xdg, "zorv-tivorak", "data"), "w") as f:
            f.write("not the game's data\n")
        game = Game(binary=self.launcher, copy_data=False, window_manager=True,
                    env={"XDG_DATA_HOME": xdg})
        self.addCleanup(game.stop)
        game.start()
        self.assertEqual(game.message_box_title(), TITLE)
        text = game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 1)
        # The reason on stderr, in lines that fit the screen (a long path may
        # be cut anywhere, so only the characters are compared).
        lines = game.stderr_text().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("neither a folder nor a link to one", lines[0])
        self.assertEqual("".join(text.split()), "".join(lines[0].split())[len("zorv-tivorak:"):])
        self.assertTrue(all(len(line) <= 60 for line in text.splitlines()), text)

    def test_folders_it_makes_are_the_players_alone(self):
        made_home = self.folder("home")
        kept = os.path.join(self.folder("xdg"), "share")
        os.mkdir(kept)
        os.chmod(kept, 0o755)
        cases = [
            ("a home with nothing in it", {"HOME": made_home},
             [(".local", 0o700), (".local/share", 0o700), (".local/share/zorv-tivorak", 0o700)],
             made_home),
            ("a base folder that is there already", {"XDG_DATA_HOME": kept},
             [("", 0o755), ("zorv-tivorak", 0o700)], kept),
        ]
        for what, env, modes, top in cases:
            with self.subTest(what):
                self.assert_game_started(*self.launch_without_display(env))
                for relative, mode in modes:
                    path = os.path.join(top, relative)
                    self.assertEqual(oct(os.stat(path).st_mode & 0o777), oct(mode), path)

    def test_options(self):
        xdg = self.folder("xdg")
        version = packaged_version()
        answered = [("--help", lambda out: out.startswith(USAGE + "\n")
                     and "man 6 zorv-tivorak" in out and "--version" in out),
                    ("--version", lambda out: out == "zorv-tivorak %s\n" % version)]
        for arg, good in answered:
            with self.subTest(arg):
                status, out, err = self.launch_without_display(
                    {"XDG_DATA_HOME": xdg}, [arg], output=True)
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(good(out), out)
        refused = [["-h"], ["--fullscreen"], ["play"], [""], ["--"], ["--help", "--version"],
                   ["--version", "extra"]]
        for args in refused:
            with self.subTest(args=args):
                status, out, err = self.launch_without_display(
                    {"XDG_DATA_HOME": xdg}, args, output=True)
                self.assertEqual((status, out, err), (2, "", USAGE + "\n"))
        # Neither answering nor refusing starts the game or makes its folder.
        self.assertEqual(os.listdir(xdg), [])


if __name__ == "__main__":
    unittest.main()
