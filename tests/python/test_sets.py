"""Task sets read, parsed and built: the reader's checks and messages,
and files that read back to the same set."""

import pathlib

import pytest

import tickplan
from conftest import EXAMPLES, ROOT, run_program

CASES = ROOT / "tests" / "e2e" / "cases"


def refused_cases():
    """The golden cases where tickplan refuses a set.tp with a valid policy."""
    for case in sorted(CASES.iterdir()):
        args = (case / "args").read_text().split("\n")
        if (case / "stdout_device").exists() or len(args) < 2 or args[1] != "set.tp":
            continue
        if args[0].lower() in ("-e", "-l", "-m", "-r") and (case / "expected.status").read_text().strip() != "0":
            yield case


@pytest.mark.parametrize("case", list(refused_cases()), ids=lambda c: c.name)
def test_refused_sets_raise_tickplans_message(case, monkeypatch):
    expected = (case / "expected.err").read_bytes()
    text = (case / "set.tp").read_bytes()
    with pytest.raises(tickplan.TaskSetError) as parsed:
        tickplan.parse(text, name="set.tp")
    assert str(parsed.value).encode("utf-8", "surrogateescape") == expected
    monkeypatch.chdir(case)
    with pytest.raises(tickplan.TaskSetError) as read:
        tickplan.read("set.tp")
    assert str(read.value) == str(parsed.value)


def test_missing_file_and_bad_header_name_the_file():
    with pytest.raises(tickplan.TaskSetError, match=r"^Can't open configuration file no/such\.tp\n$"):
        tickplan.read("no/such.tp")
    with pytest.raises(tickplan.TaskSetError) as error:
        tickplan.parse("hello\n", name="mine.tp")
    assert str(error.value) == "Please check input file 'mine.tp': it's probably wrong\n"
    assert isinstance(error.value, ValueError)


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.stem)
def test_text_reads_back_to_the_same_set(path):
    ts = tickplan.read(path)
    assert ts.text() == path.read_text()
    assert tickplan.parse(ts.text()) == ts
    built = tickplan.TaskSet(ts.name, ts.max_time, list(ts.tasks))
    assert built == ts and built.file_name == ts.name
    assert tickplan.parse(built.text()) == ts


def test_a_set_built_in_code_or_parsed_shows_its_name_as_the_file():
    ts = tickplan.TaskSet("mine", 20, [tickplan.Task("x", 4, 1, high=True)], file_name="mine.tp")
    assert "\nCONFIGURATION FILE: mine.tp\nTask Set: mine\n" in ts.simulate("r").report()
    parsed = tickplan.parse(ts.text())
    assert parsed.file_name == "untitled.tp"
    assert "CONFIGURATION FILE: untitled.tp\n" in parsed.simulate("e").report()


def test_a_built_set_matches_the_file_tickplan_runs(tmp_path):
    ts = tickplan.TaskSet("odd", 30, [tickplan.Task("a task", 6, 2), tickplan.Task("b", 10, 3, True)])
    path = tmp_path / "odd.tp"
    path.write_text(ts.text())
    status, out, _ = run_program("tickplan", "-m", path)
    assert status == 0
    assert out.decode().replace(str(path), "odd") == ts.simulate("m").report()


@pytest.mark.parametrize("tasks, max_time, message, note", [
    ([tickplan.Task("a", -3, 1)], 10, "Ill input task (number 1) in configuration file\n\n", "tasks[0]"),
    ([tickplan.Task("a", 5, 1), tickplan.Task("b", 4, 5)], 10,
     "Ill input task (number 1) in configuration file\n\n", "tasks[1]"),
    ([tickplan.Task("n" * 51, 5, 1)], 10, "Sorry: name[" + "n" * 51 + "] longer than allowed (50 chars)\n",
     "tasks[0].name"),
    ([], 10, "At least one valid task must be specified!\nPlease, check out your configuration file\n", "tasks"),
    ([tickplan.Task("a", 5, 1)], 32767, "Sorry: MAXTIME 32767 out of range (0 to 32766)\n", "max_time"),
    ([tickplan.Task(chr(97 + k), 5, 1) for k in range(25)], 10, "Sorry: Not enough sys_id letters for all tasks",
     "tasks"),
])
def test_refused_values_give_tickplans_message_and_name_the_argument(tasks, max_time, message, note):
    with pytest.raises(tickplan.TaskSetError) as error:
        tickplan.TaskSet("s", max_time, tasks)
    assert str(error.value) == message
    assert note in "".join(error.value.__notes__)


@pytest.mark.parametrize("call, kind, argument", [
    (lambda: tickplan.TaskSet(3, 10, []), TypeError, "name"),
    (lambda: tickplan.TaskSet("s", "10", []), TypeError, "max_time"),
    (lambda: tickplan.TaskSet("s", 10, [("a", 5, 1)]), TypeError, "tasks[0]"),
    (lambda: tickplan.TaskSet("s", 10, [tickplan.Task("a", 5.0, 1)]), TypeError, "tasks[0].period"),
    (lambda: tickplan.TaskSet("s", 10, [tickplan.Task("a", 40000, 1)]), ValueError, "tasks[0].period"),
    (lambda: tickplan.TaskSet("s", 10, [tickplan.Task("a", 5, 1, high="yes")]), TypeError, "tasks[0].high"),
    (lambda: tickplan.TaskSet("s\nt", 10, [tickplan.Task("a", 5, 1)]), ValueError, "name"),
    (lambda: tickplan.TaskSet("s", 10, [tickplan.Task("a,b", 5, 1)]), ValueError, "tasks"),
    (lambda: tickplan.read(7), TypeError, "path"),
    (lambda: tickplan.read("a\0b"), ValueError, "path"),
    (lambda: tickplan.parse("", name="a\0b"), ValueError, "name"),
    (lambda: tickplan.TaskSet("s", 10, [tickplan.Task("a\0", 5, 1)]), ValueError, "tasks[0].name"),
    (lambda: tickplan.parse(None), TypeError, "text"),
    (lambda: tickplan.read(EXAMPLES[0]).simulate("x"), ValueError, "policy"),
    (lambda: tickplan.read(EXAMPLES[0]).simulate(1), TypeError, "policy"),
])
def test_wrong_types_and_values_name_the_argument(call, kind, argument):
    with pytest.raises(kind) as error:
        call()
    assert argument in str(error.value)


def test_names_that_are_not_utf8_survive_byte_for_byte():
    text = (ROOT / "examples" / "example.tp").read_bytes().replace(b"Logger", b"Log\xffger")
    ts = tickplan.parse(text, name="bytes.tp")
    assert ts.tasks[-1].name.encode("utf-8", "surrogateescape") == b"Log\xffger"
    assert ts.text().encode("utf-8", "surrogateescape") == text


def test_the_fuzz_corpus_parses_or_raises_task_set_error():
    corpus = sorted(p for d in ("corpus", "regressions") for p in (ROOT / "tests" / "fuzz" / d).rglob("*") if p.is_file())
    assert len(corpus) > 20
    accepted = 0
    for path in corpus:
        try:
            ts = tickplan.parse(path.read_bytes(), name=path.name)
        except tickplan.TaskSetError:
            continue
        accepted += 1
        assert tickplan.parse(ts.text()) == ts
    assert accepted > 0
