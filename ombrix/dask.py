"""Dask arrays of an ombrix generator's stream (Python 3, dask).

    >>> from ombrix import dask as odask
    >>> from ombrix.iterators import KISS
    >>> g = KISS()
    >>> x = odask.words(g, 10 ** 9, chunks=10 ** 7)   # uint32, lazily
    >>> x.sum(dtype="uint64").compute()

words(generator, n, chunks) is a dask array of the generator's next n
words, and doubles(generator, n, chunks) one of its next n doubles by the
53-bit recipe ((w1 >> 5) * 67108864.0 + (w2 >> 6)) / 9007199254740992.0 (two
words each). The values are exactly those of draw() from a copy of the
generator, whatever the chunks and however many workers compute them, and
the generator is left where draw(generator, n) (2n words for doubles)
would leave it. Each chunk starts from a copy of the generator jumped to
its first value, in O(log n); SWB, which cannot jump in O(log n), chains its
chunks instead: each starts where the previous one ended, so its chunks are
computed one after another.
"""
import copy
import operator
import sys

if sys.version_info[0] < 3:
    raise ImportError("ombrix.dask needs Python 3 (dask does)")

import dask.array  # noqa: E402
import numpy  # noqa: E402
from dask.base import tokenize  # noqa: E402

from ombrix import bitgenerator, iterators  # noqa: E402
from ombrix.iterators import _bulk  # noqa: E402

__all__ = ["words", "doubles", "chains"]


def chains(generator):
    """Whether this generator's arrays chain their chunks (each computed
    from the end of the previous one) rather than jump to each: its type
    jumps by stepping, not in O(log n)."""
    return _bulk.own_step_type(generator, "chains")[1]


def _words_of(generator, count):
    return iterators.fill(generator, numpy.empty(count, dtype=numpy.uint32))


def _jumped_words(start, offset, count):
    """The words start's copy gives from value `offset` on."""
    return _words_of(iterators.jumped(start, offset), count)


def _chained_words(previous, count):
    """(the next count words, the generator after them), from a copy."""
    generator = copy.copy(previous)
    return _words_of(generator, count), generator


def _doubles_of(generator, count):
    """(the generator's next count doubles, the generator after their 2 *
    count words), by the bit generators' recipe; the generator is not
    moved."""
    bit_generator = bitgenerator.BitGenerator(generator)
    return numpy.random.Generator(bit_generator).random(count), bit_generator.generator()


def _jumped_doubles(start, offset, count):
    return _doubles_of(iterators.jumped(start, 2 * offset), count)[0]


def _chained_doubles(previous, count):
    return _doubles_of(previous, count)


def _array(generator, n, chunks, kind, function, words_per_value):
    base, chained = _bulk.own_step_type(generator, function)
    start = copy.copy(generator)
    n = operator.index(n)
    if n < 0:
        raise ValueError("%s() needs a count of 0 or more, not %d" % (function, n))
    sizes = dask.array.core.normalize_chunks(chunks, shape=(n,), dtype=numpy.dtype(kind))[0]
    # The values depend on the type whose step makes them and on the whole
    # state, not on what a subclass is called.
    token = tokenize(base.__module__, base.__name__, start.getstate(), n, sizes, function)
    name = "ombrix-%s-%s" % (function, token)
    graph = {}
    if chained:
        # Chained: each chunk's task also returns the generator after it.
        step = name + "-step"
        chained = _chained_words if function == "words" else _chained_doubles
        previous = start
        for i, size in enumerate(sizes):
            graph[(step, i)] = (chained, previous, size)
            graph[(name, i)] = (operator.getitem, (step, i), 0)
            graph[(step + "-state", i)] = (operator.getitem, (step, i), 1)
            previous = (step + "-state", i)
    else:
        jumped = _jumped_words if function == "words" else _jumped_doubles
        offset = 0
        for i, size in enumerate(sizes):
            graph[(name, i)] = (jumped, start, offset, size)
            offset += size
    iterators.advance(generator, words_per_value * n)
    return dask.array.Array(graph, name, chunks=(sizes,), dtype=kind)


def words(generator, n, chunks="auto"):
    """A dask array (uint32) of the generator's next n words, in the given
    chunks (anything dask.array accepts for one dimension); the generator
    moves n words on."""
    return _array(generator, n, chunks, numpy.uint32, "words", 1)


def doubles(generator, n, chunks="auto"):
    """A dask array (float64) of the generator's next n doubles in [0, 1),
    53 bits from two words each; the generator moves 2n words on."""
    return _array(generator, n, chunks, numpy.float64, "doubles", 2)
