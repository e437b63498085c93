"""Models from Python: read, built in code, converted from a task set, run
on the model engine; the same runs as tickplan-trace gives."""

import json
from fractions import Fraction
import pathlib
import subprocess

import pytest

import tickplan
from conftest import run_program

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def test_a_model_file_reads_and_runs():
    m = tickplan.Model.read(EXAMPLES / "models" / "constrained_deadline.toml")
    assert m.name == "Constrained deadline"
    assert m.horizon == 19
    assert [t.name for t in m.tasks] == ["a", "b"]
    assert m.tasks[1].deadline == 5 and m.tasks[0].deadline == 4
    run = m.simulate("dm")
    assert run.misses == 1
    assert run.events[0] == {"tick": 5, "kind": "miss", "task": 2, "instance": 1, "deadline": 5}
    b = [j for j in run.jobs if j["task"] == 2][0]
    assert (b["finish"], b["lateness"], b["outcome"]) == (7, 2, "late")
    assert "Verdict: first deadline missed at tick 5: b, job 1" in run.report()
    assert run.svg().startswith("<?xml")
    assert tickplan.Model.read(EXAMPLES / "models" / "constrained_deadline.json") == m


def test_a_model_built_in_code_is_checked_by_the_reader():
    m = tickplan.Model("m", [tickplan.ModelTask("a", 10, 3, deadline=6, jitter=2, release="random"),
                             tickplan.ModelTask("b", 15, 4)], horizon=300, seed=3)
    assert m.text("json") == tickplan.Model._of(m.text("json")).text("json")
    assert tickplan.Model("b", [tickplan.ModelTask("a", 10, 3, blocking=2)]).tasks[0].blocking == 2
    with pytest.raises(tickplan.ModelError, match=r"^task\[1\]\.bcet: expected a whole number from 1 to the wcet 3"):
        tickplan.Model("m", [tickplan.ModelTask("a", 10, 3, bcet=4)])
    with pytest.raises(tickplan.ModelError, match=r"the name \"a\" is also that of task\[1\]"):
        tickplan.Model("m", [tickplan.ModelTask("a", 10, 3), tickplan.ModelTask("a", 5, 1)])
    with pytest.raises(ValueError, match="fp needs a priority"):
        m.simulate("fp")
    with pytest.raises(ValueError, match="non_preemptive"):
        m.simulate("llf", non_preemptive=True)
    assert m.simulate("edf").jobs == m.simulate("edf").jobs  # the same seed, the same run


def test_a_task_set_as_a_model_runs_as_tickplan_runs_it():
    ts = tickplan.read(str(EXAMPLES / "overload.tp"))
    m = ts.to_model()
    for policy in ("rm", "edf", "llf", "muf"):
        core = ts.simulate(policy)
        run = m.simulate(policy)
        assert run.context_switches == core.context_switches
        assert [(j["task"], j["instance"], j["start"], j["executed"], j["preemptions"]) for j in run.jobs] == [
            (ord(j.task) - ord("a") + 1, j.instance, j.start, j.executed, j.preemptions) for j in core.jobs]


def test_the_jobs_frame_has_the_csv_columns():
    m = tickplan.Model.read(EXAMPLES / "models" / "on_miss.toml")
    frame = m.simulate("rm").jobs_frame()
    assert list(frame.columns)[:4] == ["task", "name", "instance", "arrival"]
    assert "skipped" in set(frame["outcome"])


def test_a_model_is_analysed_as_tickplan_analyze_does():
    m = tickplan.Model("blocking", [tickplan.ModelTask("a", 2, 1, blocking=1),
                                    tickplan.ModelTask("b", 20, 5, blocking=5),
                                    tickplan.ModelTask("1/2", 20, 1)])
    assert m.tasks[1].blocking == 5
    a = m.analyze()
    rm = a["policies"]["rm"]
    assert rm["schedulable"] is True and rm["decided_by"] == "response times"
    assert [rm["response_times"][t]["value"] for t in ("a", "b", "1/2")] == [2, 20, 12]
    assert rm["order"] == ["a", "b", "1/2"]
    assert a["utilisation"] == Fraction(4, 5)
    assert isinstance(rm["scaling_factor"], Fraction) and rm["scaling_factor"] >= 1
    assert a["policies"]["edf"]["points_checked"] >= 0
    path = EXAMPLES / "models" / "non_preemptive.toml"
    status, shown, _ = run_program("tickplan-analyze", path, "--json", "--non-preemptive")
    assert status == 0
    assert tickplan.Model.read(path).analyze(non_preemptive=True) == tickplan._fractions_in(json.loads(shown))
    with pytest.raises(TypeError, match="non_preemptive: expected a bool"):
        m.analyze(non_preemptive=1)
