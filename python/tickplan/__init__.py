"""tickplan from Python: the simulator's exact engine, one import away.

Read or build a task set, run it under a policy, analyse it exactly,
generate random sets and sweep them, with the same results, bytes and
messages as the programs tickplan, tickplan-trace, tickplan-analyze,
tickplan-gen and tickplan-sweep::

    import tickplan
    ts = tickplan.read("examples/example.tp")
    run = ts.simulate("edf")
    print(run.report())
    ts.analyze()["edf"]["schedulable"]
    tickplan.sweep(8, [0.5, 0.9], 100, tests=["sim-edf"])

The simulation, the analysis and the built-in tests of a sweep run
without holding the interpreter's lock, so Python threads run them in
parallel.
"""

from __future__ import annotations

# The module's own imports are private (a leading underscore), so that its
# namespace is its API: dir(tickplan) lists __all__ and dunders alone. The
# names from typing serve the annotations only (as text, by the __future__
# import) and are deleted at the end of the module.
import collections.abc as _abc
import dataclasses as _dataclasses
import fractions as _fractions
import functools as _functools
import json as _json
import math as _math
import os as _os
import re as _re
from typing import Any, Callable, Iterable, Mapping, Sequence

from . import _core

__all__ = [
    "POLICIES",
    "Event",
    "Job",
    "Model",
    "ModelError",
    "ModelRun",
    "ModelTask",
    "Run",
    "Task",
    "TaskSet",
    "TaskSetError",
    "analyze",
    "generate",
    "parse",
    "read",
    "sweep",
]

__version__ = _core.version

TaskSetError = _core.TaskSetError
TaskSetError.__doc__ = (
    "A task set that tickplan refuses. str(error) is tickplan's message, "
    "byte for byte (bytes that are not UTF-8 kept as surrogate escapes). "
    "A subclass of ValueError."
)

_INT16 = (-32768, 32767)
_POLICIES = {
    "r": "r", "rm": "r", "rate-monotonic": "r",
    "e": "e", "edf": "e", "earliest-deadline-first": "e",
    "l": "l", "llf": "l", "least-laxity-first": "l",
    "m": "m", "muf": "m", "maximum-urgency-first": "m",
}
POLICIES = ("r", "e", "l", "m")
"""The policy letters: Rate Monotonic, EDF, LLF and MUF."""


def _policy_letter(policy: object) -> str:
    if not isinstance(policy, str):
        raise TypeError(f"policy: expected a policy letter or name (str), not {type(policy).__name__}")
    letter = _POLICIES.get(policy.strip().lower())
    if letter is None:
        raise ValueError(f"policy: {policy!r} is no policy: use r, e, l or m (rm, edf, llf, muf), either case")
    return letter


def _whole(value: object, argument: str, low: int = _INT16[0], high: int = _INT16[1]) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        if hasattr(value, "__index__") and not isinstance(value, bool):
            value = value.__index__()  # numpy integers
        else:
            raise TypeError(f"{argument}: expected an int, not {type(value).__name__}")
    if not low <= value <= high:
        raise ValueError(f"{argument}: {value} is out of range ({low} to {high})")
    return value


def _text(value: object, argument: str) -> str:
    if not isinstance(value, str):
        raise TypeError(f"{argument}: expected a str, not {type(value).__name__}")
    if "\0" in value:
        raise ValueError(f"{argument}: {value!r} holds a null character")
    return value


@_dataclasses.dataclass(frozen=True)
class Task:
    """One periodic task as a task-set file declares it.

    name: up to 50 bytes in UTF-8; period and exec_time: ticks (the reader
    takes 0 <= period and 1 <= exec_time <= period); high: whether it is
    declared HIGH (critical, for Maximum Urgency First).
    """

    name: str
    period: int
    exec_time: int
    high: bool = False


_KIND_TYPES = {"letter": str, "name": str, "number": int, "tick": int | None, "outcome": str}


def _job_class() -> type:
    """The Job record, one field per column of tickplan-trace --format csv,
    named and typed from the core's own list of job fields."""
    fields = [(name, _KIND_TYPES[kind]) for name, kind in _core.job_fields()]
    job = _dataclasses.make_dataclass("Job", fields, frozen=True, slots=True)
    job.__module__ = __name__
    job.__doc__ = """One instance of a task in a run: the columns of tickplan-trace --format csv.

    Ticks that do not apply (a job that never started or never finished,
    one never lost) are None. outcome is "met", "missed" or "pending".
    """
    return job


Job = _job_class()


@_dataclasses.dataclass(frozen=True, slots=True)
class Event:
    """One event of a run, in the order the run produced it.

    kind is "release", "completion", "failure" (a "Deadline Failure" line)
    or "lost" (a "will lose its deadline" line); deadline is the
    instance's deadline.
    """

    tick: int
    kind: str
    task: str
    instance: int
    deadline: int


class TaskSet:
    """A task set checked by tickplan's reader.

    TaskSet(name, max_time, tasks=[Task(...), ...], file_name=None) builds
    one in code; read() and parse() take one from a file or its text. A set
    that tickplan refuses raises TaskSetError with tickplan's message.
    file_name is what tickplan's messages and report show as the file's
    name: the path given to read(), the name given to parse(), and for a
    set built in code file_name, or else its name.

    Sets are immutable; tasks keeps them in file order, task "a" first.
    """

    __slots__ = ("_core", "_tasks")

    def __init__(self, name: str, max_time: int, tasks: Iterable[Task] = (), file_name: str | None = None):
        name = _text(name, "name")
        max_time = _whole(max_time, "max_time")
        file_name = name if file_name is None else _text(file_name, "file_name")
        if isinstance(tasks, (str, bytes)) or not isinstance(tasks, _abc.Iterable):
            raise TypeError(f"tasks: expected a sequence of tickplan.Task, not {type(tasks).__name__}")
        rows = []
        for i, t in enumerate(tasks):
            where = f"tasks[{i}]"
            if not isinstance(t, Task):
                raise TypeError(f"{where}: expected a tickplan.Task, not {type(t).__name__}")
            if not isinstance(t.high, bool):
                raise TypeError(f"{where}.high: expected a bool, not {type(t.high).__name__}")
            rows.append((_text(t.name, where + ".name"), _whole(t.period, where + ".period"),
                         _whole(t.exec_time, where + ".exec_time"), t.high))
        try:
            core = _core.build(name, max_time, rows, file_name)
        except TaskSetError as error:
            error.add_note(_which_value(name, max_time, rows))
            raise
        except ValueError as error:
            raise ValueError(f"name or tasks: {error}") from None
        self._init(core)

    def _init(self, core: Any) -> None:
        self._core = core
        self._tasks = tuple(Task(n, p, e, h) for n, p, e, h in core.tasks())

    @classmethod
    def _of(cls, core: Any) -> "TaskSet":
        ts = cls.__new__(cls)
        ts._init(core)
        return ts

    @property
    def name(self) -> str:
        """The set's name, as its "test set:" line gives it."""
        return self._core.name

    @property
    def max_time(self) -> int:
        """MAXTIME: the last tick a run simulates."""
        return self._core.max_time

    @property
    def tasks(self) -> tuple[Task, ...]:
        """The tasks in file order; task letter "a" is the first."""
        return self._tasks

    @property
    def file_name(self) -> str:
        """The name tickplan shows for the set's file."""
        return self._core.file_name

    def text(self) -> str:
        """The text of a task-set file that tickplan reads back to this set.

        A set read, parsed or generated gives its file's exact text (bytes
        that are not UTF-8 as surrogate escapes); one built in code, the
        file tickplan-gen would write for it, without the comment.
        """
        return self._core.text()

    def simulate(self, policy: str) -> "Run":
        """Runs the set under the policy and returns the Run.

        policy: "r", "e", "l" or "m", or "rm", "edf", "llf", "muf", either
        case. Under MUF a HIGH task that does not fit in the critical set
        runs on, as after an answer of y to tickplan's question. The run
        does not hold the interpreter's lock.
        """
        letter = _policy_letter(policy)
        return Run(self, _core.simulate(self._core, letter))

    def analyze(self) -> dict:
        """What tickplan-analyze --json prints for the set, as Python values.

        Fractions ("p/q" in the JSON) are fractions.Fraction; everything
        else is as json.loads reads it. The analysis does not hold the
        interpreter's lock.
        """
        return _fractions_in(_json.loads(_core.analysis_json(self._core)))

    def to_model(self) -> "Model":
        """The set as a model, with the keys that make the model engine run it as tickplan does.

        on_miss "abort" and on_doomed "core", as tickplan-convert writes
        them: under rm, edf, llf and muf its run has the jobs, ticks and
        context switches of simulate().
        """
        return Model._of(_core.model_of_set(self._core))

    def __reduce__(self):
        # Pickled, copied and sent to another process by its text, which the
        # reader reads back to an equal set with the same file_name.
        return (parse, (self.text(), self.file_name))

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, TaskSet):
            return NotImplemented
        return (self.name, self.max_time, self.tasks) == (other.name, other.max_time, other.tasks)

    def __hash__(self) -> int:
        return hash((self.name, self.max_time, self.tasks))

    def __repr__(self) -> str:
        return f"TaskSet({self.name!r}, {self.max_time}, tasks=[{', '.join(map(repr, self.tasks))}])"


def _which_value(name: str, max_time: int, rows: list) -> str:
    """A note on which argument tickplan's message speaks of."""
    if len(name.encode("utf-8", "surrogateescape")) > 50:
        return "in argument name: longer than 50 bytes"
    for i, (task_name, period, exec_time, _) in enumerate(rows):
        if len(task_name.encode("utf-8", "surrogateescape")) > 50:
            return f"in argument tasks[{i}].name: longer than 50 bytes"
        if not (period >= 0 and 1 <= exec_time <= period):
            return f"in argument tasks[{i}]: period {period}, exec_time {exec_time}; needs 1 <= exec_time <= period"
    if not rows:
        return "in argument tasks: no task"
    if len(rows) > 24:
        return "in argument tasks: more than 24 tasks"
    if not 0 <= max_time <= 32766:
        return f"in argument max_time: {max_time}"
    return "in argument tasks or max_time: a deadline beyond tick 32767"


_FRACTION = _re.compile(r"-?[0-9]+/[0-9]+")
_NAME_KEYS = {"set", "name", "letter", "model", "task", "order", "unplaced"}


def _fractions_in(value: Any, key: str | None = None) -> Any:
    """The JSON value with every "p/q" text as a Fraction, names left alone."""
    if isinstance(value, dict):
        return {k: _fractions_in(v, k) for k, v in value.items()}
    if isinstance(value, list):
        return [_fractions_in(v, key) for v in value]
    if isinstance(value, str) and key not in _NAME_KEYS and _FRACTION.fullmatch(value):
        return _fractions.Fraction(value)
    return value


def read(path: str | _os.PathLike) -> TaskSet:
    """Reads and checks a task-set file as tickplan does.

    Raises TaskSetError with tickplan's message (naming the path as given)
    for a file tickplan refuses, or one it cannot open.
    """
    if not isinstance(path, (str, _os.PathLike)):
        raise TypeError(f"path: expected a str or path, not {type(path).__name__}")
    path = _os.fspath(path)
    if not isinstance(path, str):
        path = _os.fsdecode(path)
    return TaskSet._of(_core.read(_text(path, "path")))


def parse(text: str | bytes, name: str = "untitled.tp") -> TaskSet:
    """Reads and checks the text of a task-set file as tickplan reads a file named name.

    A refused text raises TaskSetError with the message tickplan gives for
    a file of that name; the set's file_name is name.
    """
    if not isinstance(text, (str, bytes)):
        raise TypeError(f"text: expected a str or bytes, not {type(text).__name__}")
    return TaskSet._of(_core.parse(text, _text(name, "name")))


def analyze(task_set: TaskSet) -> dict:
    """task_set.analyze(): what tickplan-analyze --json prints, as Python values."""
    if not isinstance(task_set, TaskSet):
        raise TypeError(f"task_set: expected a tickplan.TaskSet, not {type(task_set).__name__}")
    return task_set.analyze()


class Run:
    """One run of a task set under a policy.

    timeline: the holder of each tick from 0 to MAXTIME, a task letter or
    "Z" for the idle task. jobs and events are built on first access; the
    frames come from the run's columns without building them.
    """

    __slots__ = ("task_set", "_core", "_jobs", "_events")

    def __init__(self, task_set: TaskSet, core: Any):
        self.task_set = task_set
        self._core = core
        self._jobs = None
        self._events = None

    @property
    def policy(self) -> str:
        """The policy letter, lower case."""
        return self._core.policy

    @property
    def timeline(self) -> str:
        """The holder of each tick from 0 to MAXTIME, "Z" for idle."""
        return self._core.timeline

    @property
    def context_switches(self) -> int:
        """The count tickplan prints as "N context switches"."""
        return self._core.context_switches

    @property
    def failures(self) -> int:
        """How many "Deadline Failure" lines tickplan prints."""
        return self._core.failures

    @property
    def lost(self) -> int:
        """How many "will lose its deadline" lines tickplan prints."""
        return self._core.lost

    @property
    def critical_set(self) -> str:
        """Under MUF, the letters of the critical set; empty otherwise."""
        return self._core.critical_set

    @property
    def rejected(self) -> str:
        """Under MUF, the HIGH tasks that did not fit; empty otherwise."""
        return self._core.rejected

    @property
    def jobs(self) -> list[Job]:
        """Every job in order of release, then letter, as tickplan-trace --format csv lists them."""
        if self._jobs is None:
            self._jobs = [Job(*row) for row in self._core.job_rows()]
        return self._jobs

    @property
    def events(self) -> list[Event]:
        """Every release, completion, failure and lost event, in order."""
        if self._events is None:
            self._events = [Event(*row) for row in self._core.event_rows()]
        return self._events

    def report(self, continue_anyway: bool | Sequence[bool] = True) -> str:
        """What tickplan prints for this set and policy, byte for byte.

        continue_anyway answers MUF's question "Continue anyway?", asked
        after each HIGH task that does not fit: True as y (the run goes
        on), False as n (the report ends at the question), or a sequence
        of answers to the questions in turn, questions beyond it going on
        as at the end of tickplan's input. The file name shown is the set's
        file_name. Bytes that are not UTF-8 are surrogate escapes.
        """
        if isinstance(continue_anyway, bool):
            answers = [continue_anyway]
        elif isinstance(continue_anyway, _abc.Sequence) and all(isinstance(a, bool) for a in continue_anyway):
            answers = list(continue_anyway)
        else:
            raise TypeError(f"continue_anyway: expected a bool or a sequence of bools, not {type(continue_anyway).__name__}")
        typed = "".join("y\n" if a else "n\n" for a in answers)
        return _core.report(self.task_set._core, self.policy, typed)

    def svg(self, start: int = 0, end: int | None = None, width: int = 1600) -> str:
        """The picture tickplan-trace draws of the run, as an SVG document.

        start and end: the first and last tick drawn (tickplan-trace --from
        and --to; end beyond MAXTIME draws to MAXTIME); width: pixels of
        timeline at most, 100 to 100000 (--width).
        """
        max_time = self.task_set.max_time
        start = _whole(start, "start", 0, 32766)
        end = max_time if end is None else _whole(end, "end", 0, 32766)
        width = _whole(width, "width", 100, 100000)
        if start > end:
            raise ValueError(f"start: {start} lies after end, {end}")
        if start > max_time:
            raise ValueError(f"start: {start} lies after the last tick, {max_time}")
        return self._core.svg(start, end, width)

    def _repr_svg_(self) -> str:
        return self.svg()

    def jobs_frame(self):
        """The jobs as a pandas DataFrame, one column per CSV column.

        task, name and outcome are categorical; ticks that do not apply are
        <NA> in nullable Int32 columns. Needs pandas.
        """
        pd = _pandas("jobs_frame")
        frame = {}
        for name, kind, values, extra in self._core.job_columns():
            if kind == "tick":
                frame[name] = pd.arrays.IntegerArray(values, extra)
            elif extra is None:
                frame[name] = values
            else:
                frame[name] = pd.Categorical.from_codes(values, dtype=_category_type(tuple(extra)))
        # The arrays are the run's own, made for this frame: no copy.
        return pd.DataFrame(frame, copy=False)

    def events_frame(self):
        """The events as a pandas DataFrame: tick, kind, task, instance, deadline. Needs pandas."""
        pd = _pandas("events_frame")
        return pd.DataFrame([_dataclasses.astuple(e) for e in self.events],
                            columns=[f.name for f in _dataclasses.fields(Event)])

    def __reduce__(self):
        # Pickled and copied by its data (the set by its text), not run again.
        return (_restored_run, (self.task_set, self._core.state()))

    def __repr__(self) -> str:
        return (f"<tickplan.Run {self.policy} of {self.task_set.name!r}: {self.failures} failures, "
                f"{self.lost} lost, {self.context_switches} context switches>")


def _restored_run(task_set: TaskSet, state: tuple) -> Run:
    """The run of the set whose data Run.__reduce__ kept."""
    if not isinstance(task_set, TaskSet):
        raise TypeError(f"task_set: expected a tickplan.TaskSet, not {type(task_set).__name__}")
    return Run(task_set, _core.restore_run(task_set._core, state))


@_functools.lru_cache(maxsize=64)
def _category_type(categories: tuple[str, ...]):
    """The categorical dtype of these categories, made once: checking them
    costs more than building a column."""
    import pandas

    return pandas.CategoricalDtype(list(categories))


def _pandas(what: str):
    try:
        import pandas
    except ImportError as error:
        raise ImportError(f"{what} needs pandas, which is not installed (Debian: apt-get install python3-pandas)") from error
    return pandas


def generate(n: int, u: float, seed: int = 1, **options: Any) -> TaskSet:
    """Makes the set that tickplan-gen -n N -u U --seed SEED ... makes.

    options are tickplan-gen's options that shape the set, by name, dashes
    as underscores, and no other: periods ("MIN:MAX" or a pair (MIN, MAX)),
    uniform and log_uniform (flags: True gives the flag), high, maxtime,
    tolerance, hyperperiod, index and at_most (a flag: the set's exact
    utilisation within [u - tolerance, u]); None leaves an option at its
    default.
    Any other keyword raises TypeError naming it, before anything is made.
    The set's text() is tickplan-gen's output byte for byte. A bad value
    raises ValueError, "OPTION: ..." in tickplan-gen's words.
    """
    words = ["-n", str(_whole(n, "n", 0, 10**9)), "-u", _number_word(u, "u"), "--seed", str(_whole(seed, "seed", 0, 2**64 - 1))]
    words += _shape_words("generate", options, _GENERATE_OPTIONS)
    status, out, err = _core.run_generator(words)
    if status != 0:
        raise ValueError(_module_words(err))
    return TaskSet._of(_core.parse(out, _set_file_name(out)))


# The options that shape a set, by keyword, with the kind of value each
# takes: the only keywords that generate() and sweep() pass on.
_SHAPE_OPTIONS = {
    "periods": "range", "uniform": "flag", "log_uniform": "flag", "high": "number",
    "maxtime": "whole", "tolerance": "number", "hyperperiod": "whole",
}
_GENERATE_OPTIONS = {**_SHAPE_OPTIONS, "index": "whole", "at_most": "flag"}
_EXCLUSIVE = (("uniform", "log_uniform"), ("maxtime", "hyperperiod"))


def _shape_words(function: str, options: Mapping[str, object], accepted: Mapping[str, str]) -> list[str]:
    """The command-line words of the options, each checked for its kind;
    TypeError for a keyword that the function does not take or a value of
    the wrong type, ValueError for two options that exclude each other."""
    for key in options:
        if key not in accepted:
            raise TypeError(f"{function}() got an unexpected keyword argument {key!r}")
    given = {k: v for k, v in options.items() if v is not None and v is not False}
    for first, second in _EXCLUSIVE:
        if first in given and second in given:
            raise ValueError(f"{first}: excludes {second}; give one of them")
    words = []
    for key, value in given.items():
        option, kind = "--" + key.replace("_", "-"), accepted[key]
        if kind == "flag":
            if value is not True:
                raise TypeError(f"{key}: expected a bool, not {type(value).__name__}")
            words.append(option)
        elif kind == "range" and isinstance(value, tuple) and len(value) == 2:
            low, high = (_whole(v, key, -2**63, 2**63) for v in value)
            words += [option, f"{low}:{high}"]
        elif isinstance(value, str):
            words += [option, _text(value, key)]
        elif kind == "whole":
            words += [option, str(_whole(value, key, -2**63, 2**63))]
        elif kind == "number":
            words += [option, _number_word(value, key)]
        else:
            raise TypeError(f"{key}: expected a str or a pair of ints, not {type(value).__name__}")
    return words


_OPTION_WORD = _re.compile(r"(?<![\w-])(?:--([a-z][a-z-]*)|-([nu]))\b")


def _module_words(message: str) -> str:
    """A program's refusal of an option in the module's words: its first
    line, without the program's name, options named by their keywords,
    "OPTION: ..."."""
    line = message.strip("\n").split("\n", 1)[0]
    line = _re.sub(r"^tickplan[-.](gen|sweep): ", "", line)
    match = _OPTION_WORD.match(line)
    line = _OPTION_WORD.sub(lambda m: (m.group(1) or m.group(2)).replace("-", "_"), line)
    if match:
        keyword, _, rest = line.partition(" ")
        line = f"{keyword}: {rest}" if rest else keyword
    return line


def _set_file_name(text: bytes) -> str:
    """The name a generated set's messages give its file: the set's name."""
    match = _re.search(rb"^test set: (.*)$", text, _re.M)
    return match.group(1).decode("utf-8", "surrogateescape") if match else "generated.tp"


def _number_word(value: object, argument: str) -> str:
    if isinstance(value, bool) or not isinstance(value, (int, float, _fractions.Fraction)):
        raise TypeError(f"{argument}: expected a number, not {type(value).__name__}")
    value = float(value)
    if not _math.isfinite(value):
        raise ValueError(f"{argument}: {value} is not a finite number")
    return repr(value)


_BUILT_IN = None


def _built_in_tests() -> list[str]:
    global _BUILT_IN
    if _BUILT_IN is None:
        _BUILT_IN = list(_core.sweep_tests())
    return _BUILT_IN


def _fraction(text: str) -> _fractions.Fraction:
    return _fractions.Fraction(*map(int, text.split("/")))


def _column(name: str, texts: list[str], tests: set) -> list:
    """A column of per-set.csv as Python values: the tests' verdicts and
    covers_hyperperiod as bools (None for a simulation that has not
    decided), utilisation as Fractions, the rest as ints, else floats,
    else as the text."""
    if name in tests or name == "covers_hyperperiod":
        return [None if t == "" else t == "1" for t in texts]
    if name == "utilisation":
        return list(map(_fraction, texts))
    for kind in (int, float):
        try:
            return list(map(kind, texts))
        except ValueError:
            pass
    return texts


def _frame_column(name: str, values: list, numpy: Any):
    """A column of the sweep's rows as the array that pandas would infer
    from the list, made in one pass in C: several times faster than the
    frame's own inference. Whole numbers go to int64, or to uint64 when
    they are too large for it (the seeds), as pandas would; the exact
    utilisations stay Fractions. An empty column is left to pandas."""
    if not values:
        return values
    if name == "utilisation":
        # numpy.array() would ask each Fraction whether it is a sequence;
        # numpy before 1.23 makes no object array from an iterator.
        try:
            return numpy.fromiter(values, dtype=object, count=len(values))
        except (TypeError, ValueError):
            return numpy.array(values, dtype=object)
    if type(values[0]) is int:
        least, greatest = min(values), max(values)
        if -2**63 <= least and greatest < 2**63:
            return numpy.array(values, dtype=numpy.int64)
        if least >= 0 and greatest < 2**64:
            return numpy.array(values, dtype=numpy.uint64)
        return numpy.array(values, dtype=object)
    return numpy.array(values)


def sweep(n: int, points: Sequence[float], sets: int, seed: int = 1,
          tests: Sequence[str | Callable[[TaskSet], bool]] | None = None,
          threads: int | None = None, progress: Callable[[int, int], object] | None = None,
          **shape: Any):
    """Sweeps random sets at each utilisation point, as tickplan-sweep does.

    At each point of points (utilisations, in order, each taken to nine
    decimals), sets sets of n tasks are made. A point's sets depend on its
    value, the seed, n, the index and the shape options alone, not on its
    place in the list: any list of points gives at each point the rows
    that tickplan-sweep gives there (with any --from and --step), and a
    whole-number point's sets lie at or below it. shape takes tickplan-sweep's
    options that shape a set, as generate() takes them, and no other:
    periods, uniform, log_uniform, high, maxtime, tolerance, hyperperiod.
    Any other keyword raises TypeError naming it; a bad value ValueError,
    "OPTION: ...". Returns the rows of per-set.csv, one per set in
    order of point and index: a pandas DataFrame when pandas is installed,
    else a list of dicts. A simulation's verdict is True or False when it
    decided, None (pandas' <NA>, in a column of its nullable "boolean"
    type, whose mean() is the ratio over the decided sets) when its run
    missed no deadline but fell short of its policy's feasibility interval
    (the README's "When a simulation decides").

    tests: the built-in tests by name (the default: all of them) and
    Python callables f(task_set) -> bool, each a column named after the
    function. The built-in tests run on threads threads, this one
    included (default: one per core), without the interpreter's lock, a
    block of sets at a time; between blocks the Python tests run on this
    thread, in order, each set once. The rows do not depend on threads. progress(done, total) is called now and then. Ctrl-C stops the
    sweep promptly with KeyboardInterrupt; an exception raised by a test or
    by progress stops it with that exception.
    """
    n = _whole(n, "n", 1, 24)
    sets = _whole(sets, "sets", 1, 2**40 // 100000)
    seed = _whole(seed, "seed", 0, 2**64 - 1)
    if isinstance(points, (str, bytes)) or not isinstance(points, _abc.Iterable):
        raise TypeError(f"points: expected a sequence of utilisations, not {type(points).__name__}")
    point_list = []
    for i, p in enumerate(points):
        if isinstance(p, bool) or not isinstance(p, (int, float, _fractions.Fraction)) and not hasattr(p, "__float__"):
            raise TypeError(f"points[{i}]: expected a number, not {type(p).__name__}")
        value = float(p)
        if not (_math.isfinite(value) and 0 < value <= n):
            raise ValueError(f"points[{i}]: {value!r} is not a utilisation above 0 and at most n ({n})")
        point_list.append(value)
    if len(point_list) > 100000:
        raise ValueError(f"points: {len(point_list)} points; at most 100000")
    threads = _core.hardware_threads() if threads is None else _whole(threads, "threads", 1, 1024)
    if progress is not None and not callable(progress):
        raise TypeError(f"progress: expected a callable, not {type(progress).__name__}")

    built_in = _built_in_tests()
    chosen, python_tests, python_names = [], [], []
    for i, test in enumerate(built_in if tests is None else tests):
        if isinstance(test, str):
            if test not in built_in:
                raise ValueError(f"tests[{i}]: {test!r} is no built-in test: {', '.join(built_in)}")
            chosen.append(test)
        elif callable(test):
            python_tests.append(_checked_test(test))
            python_names.append(getattr(test, "__name__", f"test{i}"))
        else:
            raise TypeError(f"tests[{i}]: expected a test name or a callable, not {type(test).__name__}")
    columns = _core.sweep_columns().split(",")
    for name in python_names:
        if name in columns or python_names.count(name) > 1:
            raise ValueError(f"tests: two columns would be named {name!r}")
    words = ["-n", str(n), "--seed", str(seed)] + _shape_words("sweep", shape, _SHAPE_OPTIONS)
    try:
        raw = _core.run_sweep(words, point_list, sets, threads, python_tests, TaskSet._of, progress)
    except _core.OptionError as error:
        raise ValueError(_module_words(str(error))) from None

    test_set = set(built_in)
    values = {c: _column(c, raw[k], test_set) for k, c in enumerate(columns) if c not in test_set or c in chosen}
    values.update(zip(python_names, raw[len(columns):]))
    try:
        import numpy
        import pandas
    except ImportError:
        return [dict(zip(values, row)) for row in zip(*values.values())]
    # A simulation's column is pandas' nullable boolean whatever the rows
    # hold, so that an undecided set is <NA>, mean() is the ratio over
    # the decided sets, and the column's type never depends on the sweep.
    simulations = set(_core.sweep_simulation_tests())
    return pandas.DataFrame({c: pandas.array(v, dtype="boolean") if c in simulations else _frame_column(c, v, numpy)
                             for c, v in values.items()})


def _checked_test(test: Callable[[TaskSet], bool]) -> Callable[[TaskSet], bool]:
    name = getattr(test, "__name__", repr(test))

    def checked(task_set: TaskSet) -> bool:
        result = test(task_set)
        if not isinstance(result, bool):
            if type(result).__name__ == "bool_":  # numpy's
                return bool(result)
            raise TypeError(f"tests: {name} returned {type(result).__name__}, not a bool")
        return result

    return checked


ModelError = _core.ModelError
ModelError.__doc__ = (
    "A model that the model reader refuses: str(error) names the place (file, "
    "line and column where there is a file) and the key. A subclass of ValueError."
)

_MODEL_POLICIES = ("rm", "dm", "fp", "edf", "llf", "muf")


@_dataclasses.dataclass(frozen=True)
class ModelTask:
    """One task of a model, with the keys of a model file's [[task]] table.

    name, period and wcet are required; deadline defaults to the period,
    bcet to the wcet, offset and jitter to 0; execution is "wcet",
    "uniform" or "bcet"; arrival "periodic" or "sporadic" (with slack,
    default 0.5); release "worst" or "random" (with jitter); priority
    (1 the highest) for policy "fp"; critical for MUF; blocking, the
    longest time a job can be blocked by lower-priority work, for
    Model.analyze(). man 5 tickplan-model gives every key.
    """

    name: str
    period: int
    wcet: int
    deadline: int | None = None
    offset: int = 0
    jitter: int = 0
    bcet: int | None = None
    execution: str = "wcet"
    arrival: str = "periodic"
    slack: float | None = None
    release: str | None = None
    priority: int | None = None
    critical: bool = False
    blocking: int = 0

    def _keys(self) -> dict:
        keys = {"name": self.name, "period": self.period, "wcet": self.wcet}
        for key in ("deadline", "bcet", "slack", "release", "priority"):
            if getattr(self, key) is not None:
                keys[key] = getattr(self, key)
        if self.offset != 0:
            keys["offset"] = self.offset
        if self.jitter != 0:
            keys["jitter"] = self.jitter
        if self.execution != "wcet":
            keys["execution"] = self.execution
        if self.arrival != "periodic":
            keys["arrival"] = self.arrival
        if self.critical is not False:
            keys["critical"] = self.critical
        if self.blocking != 0:
            keys["blocking"] = self.blocking
        return keys


class Model:
    """A model checked by the model reader (man 5 tickplan-model).

    Model(name, tasks=[ModelTask(...), ...], horizon=None, seed=0,
    on_miss="continue", on_doomed="run", ties="core", preemptive=True)
    builds one in code, with the keys of a model file as arguments;
    Model.read(path) reads a TOML or JSON file; TaskSet.to_model() gives a
    task set's. A model the reader refuses raises ModelError.
    """

    __slots__ = ("_json", "_keys")

    def __init__(self, name: str, tasks: Iterable[ModelTask] = (), horizon: int | None = None,
                 seed: int = 0, on_miss: str = "continue", on_doomed: str = "run",
                 ties: str = "core", preemptive: bool = True):
        keys: dict = {"name": name}
        if horizon is not None:
            keys["horizon"] = horizon
        keys.update(seed=seed, on_miss=on_miss, on_doomed=on_doomed, ties=ties, preemptive=preemptive)
        if isinstance(tasks, (str, bytes)) or not isinstance(tasks, _abc.Iterable):
            raise TypeError(f"tasks: expected a sequence of tickplan.ModelTask, not {type(tasks).__name__}")
        rows = []
        for i, t in enumerate(tasks):
            if not isinstance(t, ModelTask):
                raise TypeError(f"tasks[{i}]: expected a tickplan.ModelTask, not {type(t).__name__}")
            rows.append(t._keys())
        keys["task"] = rows
        try:
            text = _json.dumps(keys)
        except (TypeError, ValueError) as error:
            raise TypeError(f"a key of the model: {error}") from None
        self._init(_core.model_of_keys(text))

    def _init(self, json_text: str) -> None:
        self._json = json_text
        self._keys = _json.loads(json_text)

    @classmethod
    def _of(cls, json_text: str) -> "Model":
        m = cls.__new__(cls)
        m._init(json_text)
        return m

    @staticmethod
    def read(path: str | _os.PathLike) -> "Model":
        """Reads the model file at path: JSON for a name ending in .json, TOML otherwise."""
        return Model._of(_core.model_read(_os.fspath(path)))

    @property
    def name(self) -> str:
        """The set's name."""
        return self._keys["name"]

    @property
    def horizon(self) -> int:
        """The last tick a run simulates (the feasibility interval's end when the file gives none)."""
        return self._keys["horizon"]

    @property
    def tasks(self) -> tuple[ModelTask, ...]:
        """The tasks in file order, every key filled in."""
        out = []
        for t in self._keys["task"]:
            out.append(ModelTask(
                t["name"], t["period"], t["wcet"], t.get("deadline", t["period"]), t.get("offset", 0),
                t.get("jitter", 0), t.get("bcet", t["wcet"]), t.get("execution", "wcet"),
                t.get("arrival", "periodic"), t.get("slack", 0.5 if t.get("arrival") == "sporadic" else None),
                t.get("release"), t.get("priority"), t.get("critical", False), t.get("blocking", 0)))
        return tuple(out)

    def text(self, format: str = "toml") -> str:
        """The model as a model file: "toml" (the default) or "json", as tickplan-convert writes it."""
        if format not in ("toml", "json"):
            raise ValueError(f"format: expected 'toml' or 'json', not {format!r}")
        return self._json if format == "json" else _core.model_toml(self._json)

    def simulate(self, policy: str, non_preemptive: bool = False) -> "ModelRun":
        """Runs the model on the model engine under policy ("rm", "dm", "fp", "edf", "llf" or "muf").

        non_preemptive: a started job runs to its end (fp, rm, dm, edf).
        The run does not hold the interpreter's lock.
        """
        if policy not in _MODEL_POLICIES:
            raise ValueError(f"policy: expected one of {', '.join(_MODEL_POLICIES)}, not {policy!r}")
        if not isinstance(non_preemptive, bool):
            raise TypeError(f"non_preemptive: expected a bool, not {type(non_preemptive).__name__}")
        if non_preemptive and policy in ("llf", "muf"):
            raise ValueError(f"non_preemptive: only fp, rm, dm and edf run non-preemptively, not {policy}")
        if policy == "fp" and any(t.get("priority") is None for t in self._keys["task"]):
            raise ValueError("policy: fp needs a priority for every task")
        return ModelRun(self, policy, non_preemptive)

    def analyze(self, non_preemptive: bool = False) -> dict:
        """What tickplan-analyze --json prints for the model, as Python values.

        Per policy (rm, dm, fp where the model gives priorities, opa, edf,
        llf, muf): schedulable, decided_by, the response times with their
        worst instance, EDF's points checked and first failure, the margins,
        the scaling factor and the breakdown utilisation. Fractions ("p/q"
        in the JSON) are fractions.Fraction. non_preemptive analyses rm,
        dm, fp, opa and edf without preemption. The analysis does not hold
        the interpreter's lock.
        """
        if not isinstance(non_preemptive, bool):
            raise TypeError(f"non_preemptive: expected a bool, not {type(non_preemptive).__name__}")
        return _fractions_in(_json.loads(_core.model_analysis(self._json, non_preemptive)))

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Model) and self._json == other._json

    def __hash__(self) -> int:
        return hash(self._json)

    def __repr__(self) -> str:
        return f"tickplan.Model({self.name!r}, {len(self._keys['task'])} tasks, horizon={self.horizon})"


class ModelRun:
    """A model's run on the model engine: its jobs, events, figures and picture.

    jobs and events are lists of dicts with the JSON keys of tickplan-trace
    (each job's arrival, release, deadline, relative_deadline, start,
    finish, response, lateness, executed, preemptions, outcome, lost_at);
    jobs_frame() gives the CSV columns as a pandas DataFrame; svg() the
    Gantt chart; report() the text report.
    """

    __slots__ = ("model", "policy", "non_preemptive", "_doc")

    def __init__(self, model: Model, policy: str, non_preemptive: bool):
        self.model = model
        self.policy = policy
        self.non_preemptive = non_preemptive
        self._doc = _json.loads(self._document("json"))

    def _document(self, format: str, start: int = 0, end: int = -1, width: int = 1600) -> str:
        return _core.model_run(self.model._json, self.policy, self.non_preemptive, format, start, end, width)

    @property
    def jobs(self) -> list:
        """Every job, in the order of the run, as a dict."""
        return self._doc["jobs"]

    @property
    def events(self) -> list:
        """The missed deadlines and the jobs dropped as doomed, in order, as dicts."""
        return self._doc["events"]

    @property
    def context_switches(self) -> int:
        """The context switches of the run."""
        return self._doc["context_switches"]

    @property
    def misses(self) -> int:
        """How many deadlines passed with work left."""
        return self._doc["misses"]

    @property
    def feasibility(self) -> dict:
        """The feasibility interval: end (a tick or None), rule, and sample (True for one sample, not a proof)."""
        return self._doc["feasibility"]

    def report(self) -> str:
        """The text of tickplan-trace --format text: a table per task and the verdict."""
        return self._document("text")

    def svg(self, start: int = 0, end: int | None = None, width: int = 1600) -> str:
        """The Gantt chart of ticks start to end (both included), at most width pixels wide."""
        return self._document("svg", _whole(start, "start"), -1 if end is None else _whole(end, "end"),
                              _whole(width, "width"))

    def _repr_svg_(self) -> str:
        return self.svg()

    def jobs_frame(self):
        """The jobs as a pandas DataFrame with tickplan-trace's CSV columns."""
        import io

        import pandas

        return pandas.read_csv(io.StringIO(self._document("csv")), keep_default_na=True)


# The annotations' names, which are not the module's API.
del Any, Callable, Iterable, Mapping, Sequence, annotations
