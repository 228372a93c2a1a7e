"""The numpy bit generators against numpy's own, per value, measured side
by side: every candidate runs once per round, rounds interleave, and each
figure is the median over the rounds, so machine noise hits all alike.

    python3 bench/bench_numpy.py [--rounds N]      # prints a Markdown section

Goals (ratios to numpy's fastest): Generator.random at most 1.25x SFC64,
Generator.integers(0, 2**32, dtype=uint32) at most 1.1x PCG64,
Generator.standard_normal at most 1.15x SFC64, a numba loop over
next_double at most 1.3x the same loop over PCG64.
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import numpy  # noqa: E402

from ombrix import bitgenerator  # noqa: E402
from ombrix.iterators import GENERATORS  # noqa: E402

MILLION = 10 ** 6
NUMPY = ["SFC64", "PCG64", "MT19937"]

# (label, call over a numpy Generator, the numpy bit generator the goal is
# measured against, the goal)
CALLS = [
    ("random", lambda rng: rng.random(MILLION), "SFC64", 1.25),
    ("integers", lambda rng: rng.integers(0, 2 ** 32, MILLION, dtype=numpy.uint32), "PCG64", 1.1),
    ("standard_normal", lambda rng: rng.standard_normal(MILLION), "SFC64", 1.15),
]


def numba_loop():
    """A compiled loop of 10**6 next_double calls through ctypes, or None
    without numba."""
    try:
        import numba
    except ImportError:
        return None

    def make(bit_generator):
        next_double = bit_generator.ctypes.next_double
        state = bit_generator.ctypes.state_address

        @numba.njit
        def loop(n):
            total = 0.0
            for _ in range(n):
                total += next_double(state)
            return total

        loop(10)  # compiled before it is timed
        # The loop reaches the state by its address alone: the bit
        # generator must outlive it.
        return lambda: (loop(MILLION), bit_generator)

    return make


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def measure(candidates, rounds):
    """{label: median seconds} over interleaved rounds."""
    times = {label: [] for label in candidates}
    for _ in range(rounds):
        for label, call in candidates.items():
            start = time.perf_counter()
            call()
            times[label].append(time.perf_counter() - start)
    return {label: median(values) for label, values in times.items()}


def bit_generators():
    made = {name: getattr(numpy.random, name)(12345) for name in NUMPY}
    made.update((name, getattr(bitgenerator, name)(12345)) for name in GENERATORS)
    return made


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=31)
    args = parser.parse_args()

    rows = []
    for label, call, anchor, goal in CALLS:
        rngs = {name: numpy.random.Generator(bg) for name, bg in bit_generators().items()}
        medians = measure({name: (lambda rng=rng: call(rng)) for name, rng in rngs.items()}, args.rounds)
        rows.append(("`Generator.%s(10**6)`" % label, anchor, goal, medians))
    make = numba_loop()
    if make is not None:
        loops = {name: make(bg) for name, bg in bit_generators().items()}
        rows.append(("numba loop over `next_double`", "PCG64", 1.3, measure(loops, args.rounds)))

    print("## numpy's contract: per value against numpy's own bit generators (Python 3)")
    print()
    print("Made by `bench/bench_numpy.py` with numpy %s, Python %s: every candidate once a round,"
          % (numpy.__version__, sys.version.split()[0]))
    print("%d interleaved rounds, the median of each; ns per value (per double, word or normal)," % args.rounds)
    print("and each ombrix type's ratio to the numpy bit generator its goal names.")
    print()
    print("| call | goal | %s | %s |" % (" | ".join(NUMPY), " | ".join(GENERATORS)))
    print("|---|---|" + "---:|" * (len(NUMPY) + len(GENERATORS)))
    worst = []
    for label, anchor, goal, medians in rows:
        ns = lambda name: medians[name] / MILLION * 1e9  # noqa: E731
        ratios = [medians[name] / medians[anchor] for name in GENERATORS]
        worst.append((label, max(ratios), goal, anchor))
        print("| %s | <= %.2fx %s | %s | %s |" % (
            label, goal, anchor, " | ".join("%.2f" % ns(name) for name in NUMPY),
            " | ".join("%.2f (%.2fx)" % (ns(name), ratio) for name, ratio in zip(GENERATORS, ratios))))
    print()
    for label, ratio, goal, anchor in worst:
        print("Worst %s: %.2fx %s (goal %.2fx)%s" % (label, ratio, anchor, goal, "" if ratio <= goal else " MISSED"))
    print()


if __name__ == "__main__":
    main()
