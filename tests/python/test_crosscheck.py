"""The module against the programs: the same jobs, reports, pictures,
analyses, generated files and sweep rows for the same input."""

import csv
import io
import json

import pytest

import tickplan
from conftest import ROOT, run_program

CASES = ROOT / "tests" / "e2e" / "cases"


def test_jobs_equal_tickplan_trace_csv(example, policy):
    status, out, _ = run_program("tickplan-trace", f"-{policy}", example, "--format", "csv")
    assert status == 0
    expected = list(csv.reader(io.StringIO(out.decode())))
    run = tickplan.read(example).simulate(policy)
    assert expected[0] == [f.name for f in tickplan.Job.__dataclass_fields__.values()]
    got = [["" if v is None else str(v) for v in (getattr(j, c) for c in expected[0])] for j in run.jobs]
    assert got == expected[1:]
    frame = run.jobs_frame()
    assert list(frame.columns) == expected[0]
    as_text = frame.astype(object).where(frame.notna(), "").astype(str).values.tolist()
    assert as_text == expected[1:]


def test_report_and_svg_equal_the_programs(example, policy):
    status, out, err = run_program("tickplan", f"-{policy}", example, stdin=b"y\n")
    run = tickplan.read(example).simulate(policy)
    assert (status, err) == (0, b"")
    assert run.report().encode() == out
    _, picture, _ = run_program("tickplan-trace", f"-{policy}", example)
    assert run.svg() == run._repr_svg_() == picture.decode()
    _, window, _ = run_program("tickplan-trace", f"-{policy}", example, "--from", "3", "--to", "40", "--width", "400")
    assert run.svg(start=3, end=40, width=400) == window.decode()


def answered_cases():
    """Golden runs of tickplan that end well on a set.tp."""
    for case in sorted(CASES.iterdir()):
        args = (case / "args").read_text().split("\n")
        if (case / "stdout_device").exists() or len(args) < 2 or args[1] != "set.tp" or len(args[0]) != 2:
            continue
        if (case / "expected.status").read_text().strip() == "0" and args[0][1].lower() in "elmr":
            yield case


@pytest.mark.parametrize("case", list(answered_cases()), ids=lambda c: c.name)
def test_every_golden_run_is_the_report(case):
    args = (case / "args").read_text().split("\n")
    answer = (case / "stdin").read_bytes() if (case / "stdin").exists() else b""
    answers = [line[:1] not in (b"\n", b"n", b"N") for line in answer.splitlines(keepends=True)]
    ts = tickplan.parse((case / "set.tp").read_bytes(), name="set.tp")
    report = ts.simulate(args[0][1]).report(continue_anyway=answers)
    assert report.encode("utf-8", "surrogateescape") == (case / "expected.out").read_bytes()


def test_analysis_equals_tickplan_analyze_json(example):
    status, out, _ = run_program("tickplan-analyze", "--json", example)
    assert status == 0
    expected = json.loads(out)
    got = tickplan.read(example).analyze()
    assert tickplan._fractions_in(expected) == got
    assert got["utilisation"] == sum(t["utilisation"] for t in got["tasks"])


@pytest.mark.parametrize("n, u, options, words", [
    (8, 0.75, {}, []),
    (3, 0.9, {"seed": 42, "uniform": True, "periods": "5:50"}, ["--seed", "42", "--uniform", "--periods", "5:50"]),
    (12, 2.5, {"seed": 7, "high": 0.25, "maxtime": 500, "index": 9},
     ["--seed", "7", "--high", "0.25", "--maxtime", "500", "--index", "9"]),
])
def test_generate_equals_tickplan_gen(n, u, options, words):
    status, out, _ = run_program("tickplan-gen", "-n", n, "-u", u, *words)
    assert status == 0
    ts = tickplan.generate(n, u, **options)
    assert ts.text().encode() == out
    assert tickplan.parse(out) == ts


def test_generate_refuses_with_tickplan_gens_message():
    status, _, err = run_program("tickplan-gen", "-n", 2, "-u", 3.0)
    assert status == 2
    with pytest.raises(ValueError) as error:
        tickplan.generate(2, 3.0)
    # The same refusal, in the module's words: the keyword, then the value.
    first = err.decode().splitlines()[0]
    assert first == "tickplan-gen: -u 3: expected a utilisation above 0 and at most -n (2)"
    assert str(error.value) == "u: 3: expected a utilisation above 0 and at most n (2)"
    with pytest.raises(ValueError, match="periods"):
        tickplan.generate(4, 0.5, periods="9:1")
    with pytest.raises(TypeError, match="count"):
        tickplan.generate(4, 0.5, count=3)


def cli_rows(tmp_path, *options):
    status, _, err = run_program("tickplan-sweep", *options, "--out", tmp_path)
    assert status == 0, err
    lines = [l for l in (tmp_path / "per-set.csv").read_text().splitlines() if not l.startswith("#")]
    return list(csv.DictReader(lines))


def assert_rows_equal(got, expected):
    if hasattr(got, "to_dict"):  # pandas' <NA> of an undecided simulation is the rows' None
        got = got.astype(object).where(got.notna(), None).to_dict("records")
    assert len(got) == len(expected)
    for mine, theirs in zip(got, expected):
        assert list(mine) == list(theirs)
        for column, text in theirs.items():
            value = mine[column]
            if isinstance(value, bool) or value is None:
                assert value == {"1": True, "0": False, "": None}[text], column
            else:
                assert value == type(value)(text), column


def test_sweep_equals_per_set_csv(tmp_path):
    expected = cli_rows(tmp_path, "-n", 5, "--from", 0.3, "--to", 1.1, "--step", 0.2, "--sets", 7, "--seed", 9,
                        "--periods", "10:200")
    rows = tickplan.sweep(5, [0.3, 0.5, 0.7, 0.9, 1.1], 7, seed=9, periods="10:200", threads=3)
    assert len(expected) == 35
    assert_rows_equal(rows, expected)


@pytest.mark.parametrize("grid, points", [
    # The default grid's points, a whole number among them, asked out of
    # order and one as a sum that misses its decimal by a rounding error.
    (("--from", 0.05, "--to", 1.2, "--step", 0.05), [1.0, 0.1 + 0.2, 0.85]),
    # Points off that grid.
    (("--from", 0.33, "--to", 1.33, "--step", 0.25), [1.08, 0.33]),
])
def test_any_points_give_the_rows_the_command_line_gives_there(tmp_path, grid, points):
    expected = cli_rows(tmp_path, "-n", 4, *grid, "--sets", 3, "--seed", 11, "--periods", "10:300")
    rows = tickplan.sweep(4, points, 3, seed=11, periods="10:300", threads=2)
    wanted = [r for p in points for r in expected if float(r["point"]) == round(p, 9)]
    assert len(wanted) == 3 * len(points)
    assert_rows_equal(rows, wanted)
