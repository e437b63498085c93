"""What a careless or hostile caller meets: keywords that no function
takes, bad option values, sets and runs sent to other processes, memory
that runs out, and the module's namespace."""

import concurrent.futures
import copy
import multiprocessing
import os
import pickle
import subprocess
import sys
import textwrap

import pytest

import tickplan

from conftest import EXAMPLES, ROOT

# Every function that passes keyword options on to the core, with a call
# that works.
FORWARDERS = {
    "generate": lambda **kw: tickplan.generate(4, 0.5, **kw),
    "sweep": lambda **kw: tickplan.sweep(4, [0.5], 2, tests=["sim-edf"], **kw),
}


@pytest.mark.parametrize("function", FORWARDERS)
@pytest.mark.parametrize("keyword", ["output", "out", "count", "help", "version", "verbose", "resume",
                                     "shard", "threads_", "from_", "step", "sets_", "seed_", "bogus"])
def test_a_keyword_that_is_not_documented_is_refused_before_anything_is_written(function, keyword, tmp_path,
                                                                                monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(TypeError) as error:
        FORWARDERS[function](**{keyword: str(tmp_path / "set.tp")})
    assert str(error.value) == f"{function}() got an unexpected keyword argument {keyword!r}"
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("function", FORWARDERS)
@pytest.mark.parametrize("options", [
    {"periods": "10:1000"}, {"periods": (10, 1000)}, {"uniform": True}, {"log_uniform": True},
    {"high": 0.25}, {"maxtime": 500}, {"tolerance": 0.01}, {"hyperperiod": 720, "periods": "2:720"},
    {"uniform": False, "maxtime": None},
])
def test_every_documented_option_is_taken(function, options):
    FORWARDERS[function](**options)
    for key in options:
        assert key in getattr(tickplan, function).__doc__


@pytest.mark.parametrize("function", FORWARDERS)
@pytest.mark.parametrize("options, kind, message", [
    ({"periods": "9:1"}, ValueError, "periods: 9:1: expected MIN:MAX with 1 <= MIN <= MAX <= 32767"),
    ({"high": 2}, ValueError, "high: 2: expected a share from 0 to 1"),
    ({"maxtime": "soon"}, ValueError, "maxtime: soon: expected a whole number from 0 to 32766"),
    ({"tolerance": 0}, ValueError, "tolerance: 0: expected a tolerance above 0 and at most 1"),
    ({"uniform": True, "log_uniform": True}, ValueError, "uniform: excludes log_uniform; give one of them"),
    ({"maxtime": 100, "hyperperiod": 720}, ValueError, "maxtime: excludes hyperperiod; give one of them"),
    ({"uniform": 1}, TypeError, "uniform: expected a bool, not int"),
    ({"high": True}, TypeError, "high: expected a number, not bool"),
    ({"periods": [10, 20]}, TypeError, "periods: expected a str or a pair of ints, not list"),
])
def test_a_bad_value_is_refused_in_the_modules_words(function, options, kind, message):
    with pytest.raises(kind) as error:
        FORWARDERS[function](**options)
    assert str(error.value) == message


def test_generate_takes_its_own_options_too():
    assert tickplan.generate(4, 0.5, index=3) == tickplan.generate(4, 0.5, index=3, at_most=False)
    assert tickplan.generate(4, 1.0, at_most=True).analyze()["utilisation"] <= 1


def test_generate_refuses_an_index_out_of_range_in_the_modules_words():
    with pytest.raises(ValueError) as error:
        tickplan.generate(4, 0.5, index=0)
    assert str(error.value) == "index: 0: expected a whole number from 1 to 999999"


def simulated(task_set, policy):
    """A run made in another process, sent back."""
    return task_set.simulate(policy)


def test_sets_and_runs_are_pickled_and_copied_whole():
    sets = [tickplan.read(path) for path in EXAMPLES]
    sets += [tickplan.TaskSet("built", 40, [tickplan.Task("a", 10, 3, True), tickplan.Task("b", 8, 2)], "mine.tp"),
             tickplan.generate(6, 0.9),
             # A name that is not UTF-8 travels as its bytes.
             tickplan.parse(EXAMPLES[0].read_bytes().replace(b"test set: ", b"test set: \xff", 1), "odd.tp")]
    for ts in sets:
        for again in (pickle.loads(pickle.dumps(ts)), copy.deepcopy(ts), copy.copy(ts)):
            assert again == ts and again.text() == ts.text() and again.file_name == ts.file_name
        for policy in tickplan.POLICIES:
            run = ts.simulate(policy)
            for again in (pickle.loads(pickle.dumps(run, protocol=p)) for p in (2, pickle.HIGHEST_PROTOCOL)):
                assert again.task_set == ts
                for field in ("policy", "timeline", "context_switches", "failures", "lost", "critical_set",
                              "rejected", "jobs", "events"):
                    assert getattr(again, field) == getattr(run, field), field
                assert again.svg() == run.svg() and again.report() == run.report()
                assert again.jobs_frame().equals(run.jobs_frame())
            assert copy.deepcopy(run).jobs == run.jobs


def test_a_state_that_is_no_run_of_the_set_is_refused():
    ts = tickplan.read(EXAMPLES[0])
    reduce, (task_set, state) = ts.simulate("e").__reduce__()
    assert reduce(task_set, state).jobs == ts.simulate("e").jobs
    bad_letter = bytearray(state[3])
    bad_letter[0] = ord("z")
    for broken in (state[:5], (99,) + state[1:], state[:1] + ("q",) + state[2:],
                   state[:3] + (bytes(bad_letter),) + state[4:], state[:3] + (state[3][:-1],) + state[4:]):
        with pytest.raises(ValueError):
            reduce(task_set, broken)


def test_a_process_pool_carries_sets_and_runs():
    sets = [tickplan.read(path) for path in EXAMPLES]
    work = [(ts, policy) for ts in sets for policy in tickplan.POLICIES]
    # spawn: a fresh interpreter, which gets each set only as its pickle.
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=context) as pool:
        runs = list(pool.map(simulated, *zip(*work)))
    for (ts, policy), run in zip(work, runs):
        assert run.task_set == ts and run.jobs == ts.simulate(policy).jobs


def test_the_namespace_is_the_api():
    public = {name for name in dir(tickplan) if not name.startswith("_")}
    assert public == set(tickplan.__all__)
    for name in tickplan.__all__:
        assert getattr(tickplan, name).__doc__, name


def test_the_name_limit_is_said_in_bytes():
    name = "é" * 26  # 26 characters, 52 bytes
    with pytest.raises(tickplan.TaskSetError) as error:
        tickplan.TaskSet("s", 10, [tickplan.Task(name, 5, 1)])
    assert "(50 chars)" in str(error.value)  # the reader's message, as tickplan prints it
    assert "longer than 50 bytes" in "".join(error.value.__notes__)
    assert "50 bytes" in tickplan.Task.__doc__


# A child that spends memory up to a limit of its address space a little
# above what it uses already, and says how each call ended.
MEMORY_CHILD = textwrap.dedent("""
    import resource, sys, pandas, tickplan
    ts = tickplan.generate(24, 0.95, seed=3, periods="10:100", maxtime=32000)
    text = ts.text()
    with open("/proc/self/status") as status:
        size = next(int(line.split()[1]) for line in status if line.startswith("VmSize:")) * 1024
    extra = int(sys.argv[1])
    resource.setrlimit(resource.RLIMIT_AS, (size + extra, resource.RLIM_INFINITY))
    calls = [lambda: ts.simulate("e").jobs, lambda: ts.simulate("l").jobs_frame(), lambda: ts.simulate("m").report(),
             lambda: tickplan.parse(text * 1), lambda: [ts.simulate(p).svg() for p in "rm"],
             lambda: tickplan.generate(24, 0.9, seed=5)]
    ends = []
    for call in calls:
        try:
            call()
            ends.append("ok")
        except Exception as error:
            ends.append(type(error).__name__ + ": " + str(error)[:80])
    print("|".join(ends))
""")


def test_memory_that_runs_out_raises_memory_error(tmp_path):
    if "asan" in os.environ.get("LD_PRELOAD", "") or "tsan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("a sanitizer's runtime keeps its own address space: no limit on it tells")
    seen = set()
    for extra in (0, 1 << 20, 4 << 20, 16 << 20, 48 << 20, 128 << 20):
        done = subprocess.run([sys.executable, "-c", MEMORY_CHILD, str(extra)], capture_output=True, text=True,
                              check=False, timeout=600)
        assert done.returncode == 0, (extra, done.returncode, done.stderr[-2000:])
        ends = done.stdout.strip().split("|")
        for end in ends:
            assert end == "ok" or end.startswith("MemoryError"), (extra, ends)
        seen.update(end.split(":")[0] for end in ends)
    assert seen == {"ok", "MemoryError"}, seen
