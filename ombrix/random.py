"""The standard library's random.Random over an ombrix generator.

``Random(generator)`` is a ``random.Random`` that draws every value from
``generator``, any ombrix generator (a type of ``ombrix.iterators``, or a
Python subclass of one): ``random()``, ``getrandbits()`` and everything the
standard class builds on them (``randrange``, ``randint``, ``choice``,
``choices``, ``shuffle``, ``sample``, ``uniform``, ``gauss``, ``randbytes``,
...). It needs no numpy, and runs on Python 2.7 and Python 3::

    >>> from ombrix.iterators import KISS
    >>> from ombrix.random import Random
    >>> r = Random(KISS())
    >>> r.random(), r.getrandbits(8)
    (0.0057495942064405, 161)

The generator itself is drawn from, and moved on by every draw: after
``r.random()`` the generator stands two values further on, as two
``next(generator)`` calls would leave it, and ``r.generator`` is that very
object. A Python subclass's own ``__next__`` is honoured (its values are
used, a word each; anything but an integer from 0 to 2**32-1 is refused).
The other methods are random.Random's own, so they give what CPython's give
from the same words: Python 2.7's randrange() and shuffle() take random(),
Python 3's take getrandbits().

``r.random()`` is one dictionary lookup and one C call: it costs at most
about 1.4 times ``random.random()`` on CPython 3.11 to 3.13, and about as
much on Python 2.7 and 3.7 to 3.10 (``bench/bench_random.py``).
"""
from __future__ import absolute_import

import random as _standard

from ombrix import _random
from ombrix.iterators import KISS, generator_types

__all__ = ["Random", "default_rng"]

_GENERATOR_TYPES = tuple(generator_types())
# What getstate() returns starts with this: setstate() knows its own states
# (and tells a Mersenne Twister state, which starts with 2 or 3, from one).
_STATE_FORMAT = "ombrix.random.Random/1"


def _defining_class(cls, name):
    for klass in cls.__mro__:
        if name in vars(klass):
            return klass
    return None


class Random(_standard.Random):
    """Random(generator=None)

    random.Random's methods over an ombrix generator, which every draw moves
    on. ``Random()`` (or ``Random(None)``) draws from a new ``KISS()`` with
    its default seeds: the same stream every time, unlike
    ``random.Random()``, which seeds itself from the system.

    ``random()`` takes the generator's next two words w1, w2 and returns
    ``((w1 >> 5) * 2**26 + (w2 >> 6)) / 2**53``, as CPython's Mersenne
    Twister and ``ombrix.bitgenerator`` do; ``getrandbits(k)`` takes
    ceil(k / 32) words and lays them out as the Mersenne Twister does.
    ``seed(...)`` reseeds the generator by its own ``seed()``, under its
    type's seeding rules (so ``seed()`` with no arguments goes back to the
    type's default seeds, not to the system's entropy). ``getstate()`` and
    ``setstate()``, ``copy``, ``deepcopy`` and ``pickle`` keep the
    generator's exact state (its type, its fields, a subclass's attributes)
    and a pending ``gauss()`` value; a copy draws from a generator of its
    own. The base class's own Mersenne Twister is never used. A subclass
    may replace random() or getrandbits() with its own.
    """

    def __new__(cls, *args, **kwargs):
        # random.Random's constructor would seed its unused Mersenne Twister
        # from these arguments, hashing them, and before Python 3.9 refuse
        # more than one.
        return super(Random, cls).__new__(cls)

    def __init__(self, generator=None):
        self._bind(KISS() if generator is None else generator)
        self.gauss_next = None

    def _bind(self, generator):
        """Draws from `generator` from now on. random() and getrandbits()
        are bound onto the instance as the source's built-in methods, unless
        a subclass has its own."""
        source = _random.Source(generator)  # TypeError for anything else
        self._source = source
        cls = type(self)
        for name in ("random", "getrandbits"):
            if _defining_class(cls, name) is Random:
                setattr(self, name, getattr(source, name))

    @property
    def generator(self):
        """The ombrix generator this Random draws from."""
        return self._source.generator

    # The instance's own bindings (see _bind) are what calls find; these
    # serve calls through the class, such as a subclass's super().random(),
    # and tell random.Random that getrandbits() is there for any range.
    def random(self):
        """random() -> the next float in [0.0, 1.0), from the generator's
        next two words w1, w2: ((w1 >> 5) * 2**26 + (w2 >> 6)) / 2**53."""
        return self._source.random()

    def getrandbits(self, k):
        """getrandbits(k) -> an int of k random bits, from the generator's
        next ceil(k / 32) words: the top k bits of one word for k <= 32;
        otherwise the first word is the least significant 32 bits, and so
        on, the last word giving its top bits."""
        return self._source.getrandbits(k)

    def seed(self, *args, **kwargs):
        """Reseeds the generator by its own seed(), with these arguments
        and its type's seeding rules (with none, its default seeds), and
        forgets a pending gauss() value."""
        self._source.generator.seed(*args, **kwargs)
        self.gauss_next = None

    def getstate(self):
        """The generator's exact state and the pending gauss() value, for
        setstate(): (format, generator type, the generator's copy state,
        gauss_next)."""
        generator = self._source.generator
        return (_STATE_FORMAT, type(generator), generator.__getstate__(), self.gauss_next)

    def setstate(self, state):
        """Restores a state that getstate() returned. A generator of the
        saved type is put back in the saved state, in place; a generator of
        another type is left as it is, and this Random draws from a new
        generator of the saved type instead."""
        try:
            form, kind, copied, gauss_next = state
        except (TypeError, ValueError):
            form = None
        if form != _STATE_FORMAT:
            twister = isinstance(state, tuple) and len(state) == 3 and state[0] in (2, 3)
            raise ValueError(
                "Random.setstate() takes what ombrix.random.Random.getstate() returns, "
                "(%r, generator type, generator state, gauss_next)%s"
                % (_STATE_FORMAT, ", not a Mersenne Twister's state" if twister else "")
            )
        if not (isinstance(kind, type) and issubclass(kind, _GENERATOR_TYPES)):
            raise TypeError("the state's generator type is not an ombrix generator type: %r" % (kind,))
        if gauss_next is not None and not isinstance(gauss_next, float):
            raise TypeError("the state's gauss_next is a %s, not a float or None" % type(gauss_next).__name__)
        # Restored into a new generator first: a state that does not restore
        # leaves everything as it was.
        restored = kind.__new__(kind)
        restored.__setstate__(copied)
        generator = self._source.generator
        if type(generator) is kind:
            generator.__setstate__(copied)
        else:
            self._bind(restored)
        self.gauss_next = gauss_next

    if hasattr(_standard.Random, "jumpahead"):  # Python 2

        def jumpahead(self, n):
            """Not offered: the Mersenne Twister's jumpahead() scrambles its
            state; ombrix.iterators.advance(r.generator, n) moves an ombrix
            generator exactly n steps, and jumped() gives a copy that far on."""
            raise NotImplementedError(
                "ombrix.random.Random has no jumpahead(): use "
                "ombrix.iterators.advance(r.generator, n) or jumped(r.generator, n)"
            )


def default_rng(seed=None):
    """A numpy Generator over an ombrix bit generator (Python 3 with numpy),
    as numpy.random.default_rng makes one over PCG64: a numpy bit generator
    or Generator is used as it is; anything else seeds an
    ombrix.bitgenerator.KISS(seed) (None, an int, a sequence of ints or a
    SeedSequence). Libraries that find a bit generator's array library by
    the top-level package of its type (dask) call it for ombrix's."""
    import numpy

    if isinstance(seed, numpy.random.Generator):
        return seed
    if isinstance(seed, numpy.random.BitGenerator):
        return numpy.random.Generator(seed)
    from ombrix import bitgenerator

    return numpy.random.Generator(bitgenerator.KISS(seed))
