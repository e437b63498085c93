"""Sweeps from Python: tests written in Python, threads, progress,
interruption and failing tests."""

import os
import signal
import threading
import time
import traceback

import pytest

import tickplan


def rows_of(result):
    return result.astype(object).to_dict("records") if hasattr(result, "to_dict") else result


def test_a_python_test_sees_each_set_once_in_order():
    seen = []

    def fits_twice(ts):
        seen.append(ts)
        return 2 * sum(t.exec_time / t.period for t in ts.tasks) <= 1

    rows = rows_of(tickplan.sweep(4, [0.2, 0.6], 300, seed=5, tests=["edf-exact", fits_twice], threads=4))
    assert len(seen) == len(rows) == 600
    for ts, row in zip(seen, rows):
        assert ts == tickplan.generate(4, row["point"], seed=row["seed"])
        assert row["fits_twice"] == (2 * sum(t.exec_time / t.period for t in ts.tasks) <= 1)
    assert list(rows[0])[-1] == "fits_twice" and "edf-exact" in rows[0]
    assert "sim-rm" not in rows[0]


def test_rows_do_not_depend_on_the_thread_count():
    one = rows_of(tickplan.sweep(6, [0.5, 0.8, 1.0], 150, seed=3, threads=1))
    many = rows_of(tickplan.sweep(6, [0.5, 0.8, 1.0], 150, seed=3, threads=7))
    assert one == many


def test_the_frame_has_the_types_pandas_gives_the_rows(monkeypatch):
    pandas = pytest.importorskip("pandas")
    frames = [tickplan.sweep(4, [0.3, 0.9], 50, seed=5, threads=2)]
    # A set's seed below 2^63 alone makes an int64 column, not uint64.
    frames += [tickplan.sweep(3, [0.5], 1, seed=s, tests=["ll", lambda ts: True]) for s in range(1, 9)]
    assert {str(f["seed"].dtype) for f in frames} == {"int64", "uint64"}
    with monkeypatch.context() as m:
        m.setitem(__import__("sys").modules, "pandas", None)
        dicts = [tickplan.sweep(4, [0.3, 0.9], 50, seed=5, threads=2)]
        dicts += [tickplan.sweep(3, [0.5], 1, seed=s, tests=["ll", lambda ts: True]) for s in range(1, 9)]
    # The simulations' columns are nullable booleans, whether or not a set
    # is undecided; the rest is what pandas infers from the rows.
    simulations = ["sim-rm", "sim-edf", "sim-llf", "sim-muf", "muf-critical"]
    for frame, rows in zip(frames, dicts):
        assert isinstance(rows, list)
        inferred = pandas.DataFrame(rows)
        inferred = inferred.astype({c: "boolean" for c in simulations if c in inferred})
        assert frame.dtypes.to_dict() == inferred.dtypes.to_dict()
        assert frame.equals(inferred)
    assert all(str(frames[0][c].dtype) == "boolean" for c in simulations)
    # Undecided sets are <NA> (None in the rows), left out of the mean.
    column = frames[0]["sim-muf"]
    assert column.isna().any() and column.notna().any()
    assert [r["sim-muf"] is None for r in dicts[0]] == list(column.isna())
    assert column.mean() == column.sum() / column.notna().sum()
    empty = tickplan.sweep(4, [], 10)
    assert len(empty) == 0 and list(empty.columns) == list(frames[0].columns)


def test_progress_counts_up_to_the_total():
    calls = []
    tickplan.sweep(3, [0.5], 40, progress=lambda done, total: calls.append((done, total)), threads=2)
    assert calls[-1] == (40, 40)
    assert all(a[0] <= b[0] for a, b in zip(calls, calls[1:]))


def test_a_raising_test_stops_the_sweep_with_its_exception():
    calls = []

    def broken(ts):
        calls.append(ts)
        if len(calls) == 3:
            raise ZeroDivisionError("my test")
        return True

    with pytest.raises(ZeroDivisionError, match="my test") as error:
        tickplan.sweep(3, [0.5], 10, tests=[broken])
    assert len(calls) == 3
    assert "broken" in "".join(traceback.format_tb(error.value.__traceback__))
    with pytest.raises(TypeError, match="returned int"):
        tickplan.sweep(3, [0.5], 2, tests=[lambda ts: 1])


@pytest.mark.parametrize("by", ["ctrl-c", "progress"])
def test_a_long_sweep_stops_promptly(by):
    start = time.monotonic()

    def progress(done, total):
        if time.monotonic() - start > 0.3:
            raise LookupError("enough")

    if by == "ctrl-c":
        threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT)).start()
    with pytest.raises(KeyboardInterrupt if by == "ctrl-c" else LookupError):
        tickplan.sweep(24, [0.9] * 1000, 1000, threads=2, progress=progress if by == "progress" else None)
    assert time.monotonic() - start < 5


@pytest.mark.parametrize("call, kind, argument", [
    (lambda: tickplan.sweep(0, [0.5], 1), ValueError, "n"),
    (lambda: tickplan.sweep(4, [0.5, 5.0], 1), ValueError, "points[1]"),
    (lambda: tickplan.sweep(4, ["0.5"], 1), TypeError, "points[0]"),
    (lambda: tickplan.sweep(4, 0.5, 1), TypeError, "points"),
    (lambda: tickplan.sweep(4, [0.5], 0), ValueError, "sets"),
    (lambda: tickplan.sweep(4, [0.5], 1, tests=["nope"]), ValueError, "tests[0]"),
    (lambda: tickplan.sweep(4, [0.5], 1, tests=[3]), TypeError, "tests[0]"),
    (lambda: tickplan.sweep(4, [0.5], 1, threads=0), ValueError, "threads"),
    (lambda: tickplan.sweep(4, [0.5], 1, periods="x"), ValueError, "periods"),
    (lambda: tickplan.sweep(4, [0.5], 1, progress=5), TypeError, "progress"),
])
def test_bad_arguments_name_themselves(call, kind, argument):
    with pytest.raises(kind) as error:
        call()
    assert argument in str(error.value)
