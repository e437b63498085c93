"""tickplan from Python: the simulator's exact engine, one import away."""

import dataclasses
import os
from typing import Any, Callable, Iterable, Sequence

__version__: str
POLICIES: tuple[str, str, str, str]

class TaskSetError(ValueError):
    """A task set that tickplan refuses; str(error) is tickplan's message, byte for byte."""

@dataclasses.dataclass(frozen=True)
class Task:
    name: str
    period: int
    exec_time: int
    high: bool = ...

@dataclasses.dataclass(frozen=True)
class Job:
    task: str
    name: str
    instance: int
    release: int
    deadline: int
    start: int | None
    finish: int | None
    response: int | None
    executed: int
    preemptions: int
    outcome: str
    lost_at: int | None

@dataclasses.dataclass(frozen=True)
class Event:
    tick: int
    kind: str
    task: str
    instance: int
    deadline: int

class TaskSet:
    def __init__(self, name: str, max_time: int, tasks: Iterable[Task] = ..., file_name: str | None = ...) -> None: ...
    @property
    def name(self) -> str: ...
    @property
    def max_time(self) -> int: ...
    @property
    def tasks(self) -> tuple[Task, ...]: ...
    @property
    def file_name(self) -> str: ...
    def text(self) -> str: ...
    def simulate(self, policy: str) -> Run: ...
    def analyze(self) -> dict[str, Any]: ...

class Run:
    task_set: TaskSet
    @property
    def policy(self) -> str: ...
    @property
    def timeline(self) -> str: ...
    @property
    def context_switches(self) -> int: ...
    @property
    def failures(self) -> int: ...
    @property
    def lost(self) -> int: ...
    @property
    def critical_set(self) -> str: ...
    @property
    def rejected(self) -> str: ...
    @property
    def jobs(self) -> list[Job]: ...
    @property
    def events(self) -> list[Event]: ...
    def report(self, continue_anyway: bool | Sequence[bool] = ...) -> str: ...
    def svg(self, start: int = ..., end: int | None = ..., width: int = ...) -> str: ...
    def _repr_svg_(self) -> str: ...
    def jobs_frame(self) -> Any: ...
    def events_frame(self) -> Any: ...

def read(path: str | os.PathLike[str]) -> TaskSet: ...
def parse(text: str | bytes, name: str = ...) -> TaskSet: ...
def analyze(task_set: TaskSet) -> dict[str, Any]: ...
def generate(n: int, u: float, seed: int = ..., *, periods: str | tuple[int, int] | None = ...,
             uniform: bool = ..., log_uniform: bool = ..., high: float | str | None = ...,
             maxtime: int | str | None = ..., tolerance: float | str | None = ...,
             hyperperiod: int | str | None = ..., index: int | str | None = ...,
             at_most: bool = ...) -> TaskSet: ...
def sweep(n: int, points: Sequence[float], sets: int, seed: int = ...,
          tests: Sequence[str | Callable[[TaskSet], bool]] | None = ...,
          threads: int | None = ..., progress: Callable[[int, int], object] | None = ..., *,
          periods: str | tuple[int, int] | None = ..., uniform: bool = ..., log_uniform: bool = ...,
          high: float | str | None = ..., maxtime: int | str | None = ...,
          tolerance: float | str | None = ..., hyperperiod: int | str | None = ...) -> Any: ...
