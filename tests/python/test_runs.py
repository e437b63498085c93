"""Runs: the MUF question, events against the report, frames against the
jobs, the picture's window, and what needs pandas."""

import ast
import dataclasses
import pathlib
import sys

import pytest

import tickplan
from conftest import ROOT, run_program

QUESTION = ROOT / "examples" / "muf_question.tp"


def test_the_muf_question_answered_no_ends_the_report_there():
    status, out, _ = run_program("tickplan", "-m", QUESTION, stdin=b"n\n")
    assert status == 0
    run = tickplan.read(QUESTION).simulate("m")
    assert run.report(continue_anyway=False).encode() == out
    assert out.endswith(b"Continue anyway? (y/[N]) ")
    assert run.report() == run.report(continue_anyway=[True, True]) != run.report(False)
    assert run.rejected and set(run.rejected) <= set(run.timeline)
    with pytest.raises(TypeError, match="continue_anyway"):
        run.report("y")


def test_failure_and_lost_events_are_the_reports_lines(example, policy):
    run = tickplan.read(example).simulate(policy)
    report = run.report()
    names = {chr(97 + k): t.name for k, t in enumerate(run.task_set.tasks)}
    lines = [l for l in report.splitlines() if l.startswith("At ") and ("Deadline Failure" in l or "will lose" in l)]
    mine = []
    for e in run.events:
        head = f'At {e.tick}: task {e.task} ("{names[e.task]}"), instance {e.instance}'
        if e.kind == "failure":
            mine.append(head + ", Deadline Failure")
        elif e.kind == "lost":
            mine.append(head + f", will lose its deadline at {e.deadline}")
    assert mine == lines
    assert (run.failures, run.lost) == (sum(e.kind == "failure" for e in run.events), sum(e.kind == "lost" for e in run.events))
    assert f"{run.context_switches} context switches" in report
    assert len(run.timeline) == run.task_set.max_time + 1


def test_frames_hold_the_jobs_and_events():
    run = tickplan.read(ROOT / "examples" / "overload.tp").simulate("l")
    frame = run.jobs_frame()
    as_rows = [tuple(None if v is None or v != v else v for v in row) for row in
               frame.astype(object).where(frame.notna(), None).itertuples(index=False)]
    assert as_rows == [tuple(vars_of(j)) for j in run.jobs]
    assert str(frame["start"].dtype) == "Int32" and frame["outcome"].dtype == "category"
    events = run.events_frame()
    assert list(events.columns) == ["tick", "kind", "task", "instance", "deadline"]
    assert len(events) == len(run.events)


def vars_of(job):
    return [getattr(job, f) for f in job.__dataclass_fields__]


def test_without_pandas_the_frames_say_what_is_missing(monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)
    run = tickplan.read(ROOT / "examples" / "example.tp").simulate("e")
    with pytest.raises(ImportError, match="jobs_frame needs pandas"):
        run.jobs_frame()
    rows = tickplan.sweep(3, [0.5], 2)
    assert isinstance(rows, list) and isinstance(rows[0], dict)


@pytest.mark.parametrize("window, argument", [
    ({"start": 90, "end": 10}, "start"),
    ({"start": 101}, "start"),
    ({"width": 99}, "width"),
    ({"end": -1}, "end"),
    ({"start": "0"}, "start"),
])
def test_a_bad_window_names_its_argument(window, argument):
    run = tickplan.read(ROOT / "examples" / "example.tp").simulate("r")
    with pytest.raises((TypeError, ValueError), match=argument):
        run.svg(**window)


def test_help_reads_as_a_manual():
    for thing in (tickplan, tickplan.TaskSet, tickplan.TaskSet.simulate, tickplan.Run.report, tickplan.Run.svg,
                  tickplan.read, tickplan.parse, tickplan.generate, tickplan.sweep, tickplan.Job, tickplan.TaskSetError):
        assert thing.__doc__ and len(thing.__doc__) > 40, thing


def test_the_stub_lists_the_job_fields_of_the_core():
    stub = ast.parse(pathlib.Path(tickplan.__file__).with_name("__init__.pyi").read_text())
    job = next(node for node in stub.body if isinstance(node, ast.ClassDef) and node.name == "Job")
    declared = [(a.target.id, ast.unparse(a.annotation)) for a in job.body if isinstance(a, ast.AnnAssign)]
    made = [(f.name, getattr(f.type, "__name__", str(f.type))) for f in dataclasses.fields(tickplan.Job)]
    assert declared == made
    assert tickplan.Job.__module__ == "tickplan" and dataclasses.is_dataclass(tickplan.Job)
