"""The package as it is released, checked as Debian would check it.

scripts/check-reproducible.sh builds it from the last commit twice, in two
fresh clones of the repository, and finds the two packages the same bytes.
Then lintian, with every tag shown, finds nothing to say of it but what the
overrides the package ships answer, each with its reason; and
hardening-check finds the installed game hardened.  Skipped (status 77)
where the source is no git checkout or dpkg-deb is missing.

    check_release_deb.py SOURCE-DIR
"""

import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
TIMEOUT = 3600
GAME = "usr/lib/games/zorv-tivorak/zorv-tivorak"
OVERRIDES = "usr/share/lintian/overrides/zorv-tivorak"
# hardening-check's items that must say yes of the game.
MUST_BE_YES = ("Position Independent Executable", "Stack protected",
               "Fortify Source functions", "Read-only relocations", "Immediate binding")


def run(*args, ok=(0,)):
    r = subprocess.run(list(args), capture_output=True, text=True, timeout=TIMEOUT)
    if r.returncode not in ok:
        raise SystemExit("%s failed (%d):\n%s%s" % (" ".join(args), r.returncode, r.stdout,
                                                     r.stderr))
    return r


def need(*tools):
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        raise SystemExit("%s missing: run scripts/install-deps.sh test" % ", ".join(missing))


def check_lintian(deb, unpacked):
    """No tag at all, of any level, but those overridden; and every
    override is there for a reason, said on the comment line above it."""
    r = run("lintian", "--pedantic", "--display-info", "--display-experimental",
            "--fail-on", "none", deb)
    tags = [l for l in r.stdout.splitlines() if re.match(r"[EWIXPC]: ", l)]
    if tags:
        raise SystemExit("lintian:\n" + "\n".join(tags))
    with open(os.path.join(unpacked, OVERRIDES)) as f:
        lines = f.read().splitlines()
    for i, line in enumerate(lines):
        if line and not line.startswith("#"):
            if i == 0 or not lines[i - 1].startswith("# "):
                raise SystemExit("lintian override without its reason: " + line)
    print("lintian: no tag (overridden: %d)" % sum(1 for l in lines
                                                   if l and not l.startswith("#")))


def toolchain_marks_cet():
    """Whether this toolchain can mark any program as built for control-flow
    enforcement: it takes the C runtime's start files to carry the mark too,
    and Debian 12's do not."""
    work = tempfile.mkdtemp(prefix="zorv-cet-")
    try:
        program = os.path.join(work, "empty")
        r = subprocess.run(["c++", "-fcf-protection", "-x", "c++", "-", "-o", program],
                           input="int main() { return 0; }\n", capture_output=True, text=True,
                           timeout=TIMEOUT)
        if r.returncode != 0:
            return False
        return "x86 feature: IBT, SHSTK" in run("readelf", "-n", program).stdout
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_hardening(game):
    report = run("hardening-check", game, ok=(0, 1)).stdout
    print(report.rstrip())
    answers = dict(re.findall(r"^ (\S[^:]*): (.*)$", report, re.M))
    for item in MUST_BE_YES:
        if not answers.get(item, "").startswith("yes"):
            raise SystemExit("hardening-check: %s: %s" % (item, answers.get(item)))
    # The stack-clash probes hardening-check looks for are loops, which only
    # frames larger than a page get; the game has none, so "unknown" is all
    # it can say.  "no" would mean the flag is gone.
    if answers.get("Stack clash protection", "").startswith("no"):
        raise SystemExit("hardening-check: no stack clash protection")
    if platform.machine() in ("x86_64", "i686"):
        cfi = answers.get("Control flow integrity", "")
        if toolchain_marks_cet():
            if not cfi.startswith("yes"):
                raise SystemExit("hardening-check: Control flow integrity: " + cfi)
        elif "endbr64" not in run("objdump", "-d", game).stdout:
            # The mark cannot be had here; the code must still be built for it.
            raise SystemExit("the game's code has no endbr64: built without -fcf-protection")


def main():
    source = sys.argv[1]
    if not shutil.which("dpkg-deb"):
        print("SKIP: dpkg-deb is missing (Debian package dpkg)")
        return SKIP
    need("lintian", "hardening-check", "readelf", "objdump")
    out = tempfile.mkdtemp(prefix="zorv-release-deb-")
    try:
        r = subprocess.run([os.path.join(source, "scripts", "check-reproducible.sh"),
                            "--keep", out], timeout=TIMEOUT)
        if r.returncode != 0:
            return r.returncode
        deb = os.path.join(out, [f for f in os.listdir(out) if f.endswith(".deb")][0])
        unpacked = os.path.join(out, "unpacked")
        run("dpkg-deb", "-x", deb, unpacked)
        check_lintian(deb, unpacked)
        check_hardening(os.path.join(unpacked, GAME))
        return 0
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
