"""Reads the game's log.txt back and refuses anything that is not a whole
record.

Two kinds of record make up the log:

- a level: the header line, four lines each holding the number of a
  segment (one per quarter: top left, top right, bottom left, bottom right),
  then 32 lines of 32 tile characters, the assembled field;
- a wreck: "crashed at y: N, x: N, vdir: 0, hdir: 0", the tile of a train
  that ran off its track (the wreck has stopped, hence the zero direction).

Given the segment files, a level record is also checked against them: each
quarter of the logged field must be the chosen segment's first 256 tile
characters.  Python 3 standard library only.
"""

import os
import re

HEADER = "Making a new level with the following segments:"
TILES = "-|/\\*+xv^><$#@."
SIZE = 32
SEGMENT = 16
CRASH = re.compile(r"crashed at y: (\d+), x: (\d+), vdir: 0, hdir: 0\Z")
NUMBER = re.compile(r"[1-9][0-9]*\Z")
# Where each quarter's top-left tile is, in the order the numbers are logged.
QUARTERS = ((0, 0), (0, SEGMENT), (SEGMENT, 0), (SEGMENT, SEGMENT))


class LogError(ValueError):
    pass


def segment_tiles(path):
    """The 256 tile characters a segment file gives, row by row; None when
    the file holds fewer.  Every other byte is padding."""
    with open(path, "rb") as f:
        tiles = [chr(b) for b in f.read() if chr(b) in TILES]
    return "".join(tiles[:SEGMENT * SEGMENT]) if len(tiles) >= SEGMENT * SEGMENT else None


def read_segments(data_dir):
    """{number: tiles} of data/Seg-1, Seg-2, ... up to the first missing one."""
    found = {}
    n = 1
    while os.path.isfile(os.path.join(data_dir, "Seg-%d" % n)):
        found[n] = segment_tiles(os.path.join(data_dir, "Seg-%d" % n))
        n += 1
    return found


def parse(text, segments=None):
    """The records of a log as a list of ("level", [four numbers], [32 rows])
    and ("crash", y, x).  Raises LogError naming the first line that does
    not belong to a whole record.  segments: {number: tiles} to check the
    logged fields against (numbers outside it are then refused)."""
    if text and not text.endswith("\n"):
        raise LogError("the log ends inside a line")
    lines = text.split("\n")[:-1] if text else []
    records = []
    i = 0
    while i < len(lines):
        line = lines[i]
        crash = CRASH.match(line)
        if crash:
            y, x = int(crash.group(1)), int(crash.group(2))
            if not (1 <= y <= SIZE and 1 <= x <= SIZE):
                raise LogError("line %d: a wreck off the field: %r" % (i + 1, line))
            records.append(("crash", y, x))
            i += 1
            continue
        if line != HEADER:
            raise LogError("line %d: neither a header nor a wreck: %r" % (i + 1, line))
        body = lines[i + 1:i + 1 + 4 + SIZE]
        if len(body) < 4 + SIZE:
            raise LogError("line %d: a level record cut short" % (i + 1))
        numbers = []
        for k, n in enumerate(body[:4]):
            if not NUMBER.match(n):
                raise LogError("line %d: not a segment number: %r" % (i + 2 + k, n))
            numbers.append(int(n))
        rows = body[4:]
        for k, row in enumerate(rows):
            if len(row) != SIZE or any(c not in TILES for c in row):
                raise LogError("line %d: not a row of 32 tiles: %r" % (i + 6 + k, row))
        if segments is not None:
            check_against_segments(i + 1, numbers, rows, segments)
        records.append(("level", numbers, rows))
        i += 1 + 4 + SIZE
    return records


def check_against_segments(line, numbers, rows, segments):
    for q, n in enumerate(numbers):
        tiles = segments.get(n)
        if tiles is None:
            raise LogError("line %d: segment %d is not one of the %d" % (line, n, len(segments)))
        top, left = QUARTERS[q]
        for r in range(SEGMENT):
            logged = rows[top + r][left:left + SEGMENT]
            if logged != tiles[r * SEGMENT:(r + 1) * SEGMENT]:
                raise LogError("line %d: quarter %d, row %d is %r, not segment %d's %r" % (
                    line, q + 1, r + 1, logged, n, tiles[r * SEGMENT:(r + 1) * SEGMENT]))


def levels(records):
    return [r for r in records if r[0] == "level"]


def crashes(records):
    return [r for r in records if r[0] == "crash"]
