"""The cost of a call to ombrix.random.Random's random() and getrandbits(32),
for every generator type (and a Python subclass of one), next to CPython's own random.random() and
random.getrandbits(32) measured in the same run. The goal: r.random() at
most 1.5 times random.random().

    python bench_random.py [--rounds N] [--number N]

Every subject is timed by timeit, NUMBER calls at a time, in ROUNDS rounds
that take the subjects in turn (so that a slow spell of the machine falls on
all of them alike); each figure is the best round's. The statements are
written as users write them, `random.random()` and `r.random()`, lookups
included; "net" figures take off the cost of timeit's own loop (an empty
statement), which flatters neither side. Runs on Python 2.7 and 3."""
from __future__ import print_function

import argparse
import os
import platform
import sys
import timeit

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from ombrix.iterators import GENERATORS  # noqa: E402


def subjects():
    """(label, setup, random() statement, getrandbits(32) statement)."""
    found = [("CPython", "import random", "random.random()", "random.getrandbits(32)")]
    for name in GENERATORS:
        setup = "from ombrix.random import Random\nfrom ombrix.iterators import %s\nr = Random(%s())" % (
            name, name)
        found.append((name, setup, "r.random()", "r.getrandbits(32)"))
    # A Python subclass that keeps the type's step takes the same path.
    setup = ("from ombrix.random import Random\nfrom ombrix.iterators import KISS\n"
             "class Sub(KISS): pass\nr = Random(Sub())")
    found.append(("KISS sub", setup, "r.random()", "r.getrandbits(32)"))
    return found


def measure(rounds, number):
    """{(label, column): best seconds per call}, the columns being
    'random', 'getrandbits' and, for the empty statement, 'loop'."""
    timers = [("loop", "loop", timeit.Timer("pass"))]
    for label, setup, random_call, bits_call in subjects():
        timers.append((label, "random", timeit.Timer(random_call, setup)))
        timers.append((label, "getrandbits", timeit.Timer(bits_call, setup)))
    best = {}
    for _ in range(rounds):
        for label, column, timer in timers:
            seconds = timer.timeit(number) / number
            key = (label, column)
            best[key] = min(best.get(key, seconds), seconds)
    return best


def report(best):
    loop = best["loop", "loop"]
    reference = best["CPython", "random"]
    reference_bits = best["CPython", "getrandbits"]
    print("Python %s (%s), %s" % (platform.python_version(), sys.executable, platform.machine()))
    print("timeit's empty loop: %.1f ns a call" % (loop * 1e9))
    print()
    print("%-9s %10s %7s %7s   %15s %7s" % ("", "random()", "ratio", "net", "getrandbits(32)", "ratio"))
    worst = 0.0
    for label, _, _, _ in subjects():
        seconds = best[label, "random"]
        bits = best[label, "getrandbits"]
        ratio = seconds / reference
        net = (seconds - loop) / (reference - loop)
        if label != "CPython":
            worst = max(worst, ratio)
        print("%-9s %7.1f ns %6.2fx %6.2fx   %12.1f ns %6.2fx" % (
            label, seconds * 1e9, ratio, net, bits * 1e9, bits / reference_bits))
    print()
    print("Worst r.random() / random.random(): %.2fx (goal: at most 1.5x)" % worst)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--number", type=int, default=200000, help="calls per timing")
    options = parser.parse_args()
    report(measure(options.rounds, options.number))


if __name__ == "__main__":
    main()
