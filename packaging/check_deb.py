"""Builds the .deb of a build folder with cpack and checks it: it holds the
game, the launcher, the data, the desktop entry, the icons, the metainfo,
the man page, the changelog, the copyright file and the lintian overrides;
it depends on the package of every shared library the game links and
recommends x11-utils, for the message boxes; and its version is the newest
one of the changelog and of the metainfo's releases.  With dpkg-shlibdeps
out of cpack's reach, cpack makes no package at all, where it used to make
one that depends on nothing.  Skipped (status 77) where dpkg-deb is
missing.

    check_deb.py BUILD-DIR SOURCE-DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
ICON_SIZES = (16, 32, 48, 64, 128, 256)
TIMEOUT = 600


def run(*args):
    r = subprocess.run(list(args), capture_output=True, text=True, timeout=TIMEOUT)
    if r.returncode != 0:
        raise SystemExit("%s failed:\n%s%s" % (" ".join(args), r.stdout, r.stderr))
    return r.stdout


def expected_paths(source):
    paths = ["usr/games/zorv-tivorak",
             "usr/lib/games/zorv-tivorak/zorv-tivorak",
             "usr/share/applications/zorv-tivorak.desktop",
             "usr/share/man/man6/zorv-tivorak.6.gz",
             "usr/share/doc/zorv-tivorak/changelog.gz",
             "usr/share/doc/zorv-tivorak/copyright",
             "usr/share/lintian/overrides/zorv-tivorak"]
    paths += ["usr/share/icons/hicolor/%dx%d/apps/zorv-tivorak.png" % (n, n) for n in ICON_SIZES]
    paths += ["usr/share/games/zorv-tivorak/data/" + name
              for name in sorted(os.listdir(os.path.join(source, "data"))) if name != "README.md"]
    return paths


def newest_versions(source):
    """The newest version named by the changelog and by the metainfo."""
    with open(os.path.join(source, "packaging", "changelog")) as f:
        changelog = re.match(r"zorv-tivorak \(([^)]+)\)", f.read()).group(1)
    with open(os.path.join(source, "packaging", "metainfo.xml.in")) as f:
        metainfo = re.search(r'<release version="([^"]+)"', f.read()).group(1)
    return changelog, metainfo


def linked_packages(binary):
    """The Debian packages of the shared libraries the binary links, as the
    system's own package database names them: each library where the loader
    finds it (ldd), under either of its names on a merged /usr."""
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", run("readelf", "-d", binary))
    found = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", binary), re.M))
    packages = set()
    for soname in needed:
        if soname not in found:
            raise SystemExit("ldd does not find %s" % soname)
        path = found[soname]
        names = set()
        for candidate in {path, os.path.join(os.path.realpath(os.path.dirname(path)), soname)}:
            owners = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True,
                                    timeout=TIMEOUT).stdout
            names |= {line.split(":")[0] for line in owners.splitlines() if line.strip()}
        if not names:
            raise SystemExit("no package holds %s" % path)
        packages |= names
    return packages


def hidden_shlibdeps_path(work):
    """A PATH that has every program of the usual one but dpkg-shlibdeps."""
    hidden = os.path.join(work, "bin")
    os.mkdir(hidden)
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            if name != "dpkg-shlibdeps" and not os.path.lexists(os.path.join(hidden, name)):
                os.symlink(os.path.join(folder, name), os.path.join(hidden, name))
    return hidden


def check_refused_without_shlibdeps(build, work):
    """cpack looks for dpkg-shlibdeps on the PATH and under the system's
    prefixes (/usr, /usr/local, ...): with neither to search it cannot find
    it, as on a system without dpkg-dev."""
    env = dict(os.environ, PATH=hidden_shlibdeps_path(work))
    config = os.path.join(build, "CPackConfig.cmake")
    hide = ["-D", "CMAKE_SYSTEM_PREFIX_PATH=" + os.path.join(work, "no-prefix")]

    def cpack(out, *extra):
        return subprocess.run(["cpack", "-G", "DEB", "--config", config, "-B", out, *hide,
                               *extra], env=env, capture_output=True, text=True,
                              timeout=TIMEOUT)

    # Without the project's check, this is the package nobody notices: no Depends.
    unchecked = os.path.join(work, "unchecked")
    r = cpack(unchecked, "-D", "CPACK_PROJECT_CONFIG_FILE=")
    debs = [f for f in os.listdir(unchecked) if f.endswith(".deb")] if r.returncode == 0 else []
    if len(debs) != 1 or run("dpkg-deb", "-f", os.path.join(unchecked, debs[0]), "Depends").strip():
        raise SystemExit("dpkg-shlibdeps was not hidden from cpack:\n" + r.stdout + r.stderr)

    refused = os.path.join(work, "refused")
    r = cpack(refused)
    made = [f for _, _, names in os.walk(refused) for f in names if f.endswith(".deb")]
    if r.returncode == 0 or made:
        raise SystemExit("cpack made %s without dpkg-shlibdeps:\n%s%s" % (made, r.stdout, r.stderr))
    if "dpkg-shlibdeps is missing" not in r.stderr or "dpkg-dev" not in r.stderr:
        raise SystemExit("cpack's refusal does not say why:\n" + r.stdout + r.stderr)
    print("without dpkg-shlibdeps: refused, status %d" % r.returncode)


def main():
    build, source = sys.argv[1], sys.argv[2]
    if not shutil.which("dpkg-deb"):
        print("SKIP: dpkg-deb is missing (Debian package dpkg), so no .deb can be checked")
        return SKIP
    out = tempfile.mkdtemp(prefix="zorv-deb-")
    try:
        run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out)
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        if len(debs) != 1:
            raise SystemExit("cpack made %s" % debs)
        deb = os.path.join(out, debs[0])
        print("built", debs[0])

        listing = run("dpkg-deb", "-c", deb)
        listed = {line.split()[-1].lstrip("./") for line in listing.splitlines()}
        missing = [p for p in expected_paths(source) if p not in listed]
        if not [p for p in listed if re.fullmatch(r"usr/share/metainfo/[^/]+\.metainfo\.xml", p)]:
            missing.append("usr/share/metainfo/*.metainfo.xml")
        if missing:
            raise SystemExit("the .deb lacks %s\nlisting:\n%s" % (missing, listing))

        fields = {f: run("dpkg-deb", "-f", deb, f).strip()
                  for f in ("Package", "Section", "Version", "Depends", "Recommends")}
        if newest_versions(source) != (fields["Version"],) * 2:
            raise SystemExit("version %s, changelog and metainfo: %s" % (
                fields["Version"], newest_versions(source)))
        print("Depends:", fields["Depends"])
        if (fields["Package"], fields["Section"]) != ("zorv-tivorak", "games"):
            raise SystemExit("package %(Package)s in section %(Section)s" % fields)
        depends = {re.split(r"[\s(]", d.strip())[0] for d in fields["Depends"].split(",")}
        linked = linked_packages(os.path.join(build, "zorv-tivorak"))
        if not linked <= depends:
            raise SystemExit("Depends lacks %s" % sorted(linked - depends))
        print("%d files listed; depends on the packages of %s" % (len(listed), sorted(linked)))
        if "x11-utils" not in {r.strip() for r in fields["Recommends"].split(",")}:
            raise SystemExit("Recommends lacks x11-utils: %s" % fields["Recommends"])
        check_refused_without_shlibdeps(build, out)
        return 0
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
