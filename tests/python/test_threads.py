"""Python threads run simulations, analyses and sweeps in parallel and
agree with the same calls made one after another."""

from concurrent.futures import ThreadPoolExecutor

import tickplan
from conftest import EXAMPLES, ROOT, POLICIES


def work(k):
    ts = tickplan.read(EXAMPLES[k % len(EXAMPLES)])
    runs = [ts.simulate(p) for p in POLICIES]
    big = tickplan.read(ROOT / "bench" / "no-miss-24.tp").simulate(POLICIES[k % 4])
    return ([(r.timeline, r.jobs, r.events, r.report()) for r in runs], ts.analyze(),
            (big.timeline, big.context_switches, len(big.jobs)),
            rows(tickplan.sweep(5, [0.7, 0.95], 20, seed=k, threads=2)))


def rows(result):
    return result.astype(object).to_dict("records") if hasattr(result, "to_dict") else result


def test_eight_threads_agree_with_sequential_runs():
    sequential = [work(k) for k in range(16)]
    with ThreadPoolExecutor(max_workers=8) as pool:
        parallel = list(pool.map(work, range(16)))
    assert parallel == sequential
