#!/usr/bin/env python3
"""Hostile task names through every format of the companions.

One task set holds a name of each kind (formulas for a spreadsheet, control
bytes, controls of U+0080 to U+009F, ill-formed UTF-8); each format must hold the rule of
the README: CSV quotes a would-be formula behind a single quote, which the
README's pandas line takes off again; JSON (of tickplan-analyze and of
tickplan-trace alike) holds the name as valid UTF-8, ill-formed sequences as
U+FFFD, so that a join by name works; the text report shows control bytes
and ill-formed ones as \\xNN; tickplan's own report keeps the bytes.

Usage: names_test.py TICKPLAN ANALYZE TRACE README
"""

import io
import json
import pathlib
import re
import subprocess
import sys
import tempfile

try:
    import pandas
except ImportError:
    print("pandas is not installed: the CSV read-back is skipped (apt-get install python3-pandas)")
    sys.exit(77)

TICKPLAN, ANALYZE, TRACE, README = sys.argv[1:5]

# name bytes, its CSV field, its text form
NAMES = [
    (b"=1+2", b"\"'=1+2\"", b"=1+2"),
    (b"+SUM(A1:A9)", b"\"'+SUM(A1:A9)\"", b"+SUM(A1:A9)"),
    (b"-2 V rail", b"\"'-2 V rail\"", b"-2 V rail"),
    (b"@cmd|' /C calc'!A0", b"\"'@cmd|' /C calc'!A0\"", b"@cmd|' /C calc'!A0"),
    (b"'=quoted", b"\"''=quoted\"", b"'=quoted"),
    (b"'plain", b"'plain", b"'plain"),
    (b"\tTabbed", b"\"'\tTabbed\"", b"\\x09Tabbed"),
    (b'say "=hi"', b'"say ""=hi"""', b'say "=hi"'),
    (b"\x1b[31mred\x1b[0m", b"\x1b[31mred\x1b[0m", b"\\x1b[31mred\\x1b[0m"),
    (b"bell\x07 del\x7f", b"bell\x07 del\x7f", b"bell\\x07 del\\x7f"),
    (b"\xc2\x9b2J csi", b"\xc2\x9b2J csi", b"\\xc2\\x9b2J csi"),
    (b"Caf\xe9", b"Caf\xef\xbf\xbd", b"Caf\\xe9"),
    (b"cut \xe2\x82 short", b"cut \xef\xbf\xbd short", b"cut \\xe2\\x82 short"),
    (b"surrogate \xed\xa0\x80", b"surrogate " + b"\xef\xbf\xbd" * 3, b"surrogate \\xed\\xa0\\x80"),
    (b"caf\xc3\xa9 \xe2\x82\xac", b"caf\xc3\xa9 \xe2\x82\xac", b"caf\xc3\xa9 \xe2\x82\xac"),
]
SET_NAME = b"\x1b]0;title\x07set"

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}:\n  got      {got!r}\n  expected {expected!r}")


def run(*args):
    done = subprocess.run([str(a) for a in args], capture_output=True, check=False)
    if done.returncode != 0:
        failures.append(f"{args}: status {done.returncode}: {done.stderr!r}")
    return done.stdout


def task_set():
    lines = [b"CONFIGURATION FILE:", b"start:", b"test set: " + SET_NAME, b"MAXTIME: 20",
             b"Number of Application Tasks: %d" % len(NAMES), b"application tasks description:",
             b"Name Criticality Period Execution_time"]
    lines += [name + b", low, 20, 1." for name, _, _ in NAMES]
    return b"\n".join(lines + [b"end.", b""])


def pandas_line():
    """The README's line that takes the CSV quote off again."""
    text = pathlib.Path(README).read_text(encoding="utf-8")
    found = re.findall(r'^jobs\["name"\] = .*$', text, re.M)
    if len(found) != 1:
        failures.append(f"the README has {len(found)} pandas lines for the CSV names")
        return "pass"
    return found[0]


with tempfile.TemporaryDirectory() as tmp:
    path = pathlib.Path(tmp) / "names.tp"
    path.write_bytes(task_set())
    decoded = [name.decode("utf-8", "replace") for name, _, _ in NAMES]

    # CSV: the fields as written, then the names read back with pandas.
    csv = run(TRACE, "-r", path, "--format", "csv")
    rows = csv.split(b"\n")[1:1 + len(NAMES)]
    for row, (name, field, _) in zip(rows, NAMES):
        check(f"CSV field of {name!r}", row[2:2 + len(field) + 1], field + b",")
    jobs = pandas.read_csv(io.BytesIO(csv), keep_default_na=False)
    exec(pandas_line())  # pylint: disable=exec-used
    check("names read back from the CSV", list(jobs["name"])[:len(NAMES)], decoded)

    # JSON: the same names in both companions, as Python decodes the bytes.
    analysis = json.loads(run(ANALYZE, "--json", path))
    trace = json.loads(run(TRACE, "-r", path, "--format", "json"))
    check("tickplan-analyze's JSON names", [t["name"] for t in analysis["tasks"]], decoded)
    check("tickplan-trace's JSON names", [t["name"] for t in trace["tasks"]], decoded)
    check("tickplan-trace's job names", [j["name"] for j in trace["jobs"]][:len(NAMES)], decoded)
    check("the set's name in both", (analysis["set"], trace["set"]), (SET_NAME.decode(),) * 2)

    # Text: no byte a terminal acts on; each name shown as \xNN.
    text = run(ANALYZE, path)
    check("the set's name in the text", text.split(b"\n")[0], b"Task set: \\x1b]0;title\\x07set")
    for name, _, shown in NAMES:
        check(f"text line of {name!r}", any(shown in line for line in text.split(b"\n")), True)
    acted_on = re.findall(rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]", text)
    check("control bytes in the text report", acted_on, [])

    # tickplan's own report keeps the bytes as they are.
    report = run(TICKPLAN, "-r", path)
    for name, _, _ in NAMES:
        check(f"tickplan's report holds {name!r}", name in report, True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(NAMES)} hostile names hold their rule in CSV, JSON, text and tickplan's report")
