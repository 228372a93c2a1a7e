"""Every ombrix generator as a numpy bit generator (Python 3, numpy 1.26 or
later).

    >>> import numpy
    >>> from ombrix import bitgenerator
    >>> rng = numpy.random.Generator(bitgenerator.KISS(12345))  # seeded as numpy's are
    >>> rng.standard_normal(3)                                # every distribution numpy has
    >>> children = bitgenerator.KISS(12345).spawn(4)          # independent streams
    >>> from ombrix.iterators import KISS
    >>> bg = bitgenerator.BitGenerator(KISS())                # over a given ombrix state

There is one class per generator type (Cong, SHR3, MWC1, MWC2, MWC64, KISS,
KISS2, LFIB4, SWB, LFSR113, LFSR88), each a numpy.random.BitGenerator. It
takes what numpy's own bit generators take, a seed (None for fresh entropy
from the operating system, an int, a sequence of ints, or a SeedSequence),
from whose SeedSequence the generator's state is made (see SEEDING), or an
ombrix generator of its type, whose state it copies.
BitGenerator(generator) gives the class of the generator's type.

The words numpy gets are exactly the generator's stream: next_uint32 and
next_raw are the next word, next_uint64 is (first word << 32) | second
word, and next_double is ((w1 >> 5) * 67108864.0 + (w2 >> 6)) /
9007199254740992.0, the 53-bit recipe of numpy's MT19937. generator() gives
an ombrix generator in the current state back.
"""
import copy
import operator
import sys
import weakref
from collections import namedtuple

if sys.version_info[0] < 3:
    raise ImportError("ombrix.bitgenerator needs Python 3 (numpy's bit generators do)")

import numpy  # noqa: E402
from numpy.random import SeedSequence  # noqa: E402
from numpy.random.bit_generator import ISeedSequence  # noqa: E402

from ombrix import _bitgen  # noqa: E402
from ombrix import iterators  # noqa: E402

__all__ = ["BitGenerator", "JUMPS", "SEEDING"] + list(iterators.GENERATORS)


# --- seeding -----------------------------------------------------------------

_MWC16_MODULI = (36969 * 2 ** 16 - 1, 18000 * 2 ** 16 - 1)
_MWC64_MODULUS = 698769069 * 2 ** 32 - 1
_LFSR113_MINIMUMS = (2, 8, 16, 128)
_LFSR88_MINIMUMS = (2, 8, 16)


def _mwc16_pair(words):
    # Carry and value read as one number z; 0 and the modulus are fixed
    # points, and words above the modulus have no past.
    return tuple(w % (m - 1) + 1 for w, m in zip(words, _MWC16_MODULI))


def _mwc64_pair(words):
    z = ((words[0] << 32) | words[1]) % (_MWC64_MODULUS - 1) + 1
    return z >> 32, z & 0xFFFFFFFF


def _nonzero(w):
    return w % 0xFFFFFFFF + 1


def _table(words):
    # An all-even table would never set the lowest bits.
    table = list(words)
    if not any(w & 1 for w in table):
        table[0] |= 1
    return table


def _lfsr(words, minimums):
    return tuple(w if w >= m else w + m for w, m in zip(words, minimums))


# Per type: how many words of SeedSequence.generate_state(n, uint32) make a
# state, and the state tuple (as setstate() takes it) made from them.
_SEEDING = {
    "Cong": (1, lambda w: (w[0],)),
    "SHR3": (1, lambda w: (_nonzero(w[0]),)),
    "MWC1": (2, _mwc16_pair),
    "MWC2": (2, _mwc16_pair),
    "MWC64": (2, _mwc64_pair),
    "KISS": (4, lambda w: (_mwc16_pair(w[0:2]), (w[2],), (_nonzero(w[3]),))),
    "KISS2": (4, lambda w: (_mwc64_pair(w[0:2]), (w[2],), (_nonzero(w[3]),))),
    "LFIB4": (256, _table),
    "SWB": (256, lambda w: (_table(w), 0)),
    "LFSR113": (4, lambda w: _lfsr(w, _LFSR113_MINIMUMS)),
    "LFSR88": (3, lambda w: _lfsr(w, _LFSR88_MINIMUMS)),
}

SEEDING = """How a seed becomes a state: w = SeedSequence(seed).generate_state(n,
numpy.uint32) gives n words w[0], w[1], ..., which fill the state in the
order of getstate()'s tuple, each made valid:

- Cong: cong = w[0].
- SHR3: shr3 = w[0] mod (2**32 - 1) + 1 (never 0).
- MWC1, MWC2: mwc_upper = w[0] mod (M1 - 1) + 1, mwc_lower = w[1] mod
  (M2 - 1) + 1, where M1 = 36969 * 2**16 - 1 and M2 = 18000 * 2**16 - 1:
  each word, carry and value read as one number, lies strictly between 0
  and its modulus (its two fixed points), so it is on the long cycle.
- MWC64: z = ((w[0] << 32) | w[1]) mod (M - 1) + 1, M = 698769069 * 2**32
  - 1; mwc_upper (the carry) = z >> 32, mwc_lower (the value) = z mod 2**32.
- KISS: the MWC1 pair from w[0], w[1]; cong = w[2]; shr3 from w[3] as SHR3's.
- KISS2: the MWC64 pair from w[0], w[1]; cong = w[2]; shr3 from w[3].
- LFIB4: the table, as getstate() and setstate() give it, is w[0..255];
  SWB: the same, and borrow = 0. If every word is even, the lowest bit of
  w[0] is set.
- LFSR113: z1..z4 = w[0..3], LFSR88: z1..z3 = w[0..2]; a word below its
  minimum (2, 8, 16, 128) has the minimum added.
"""


def _seeded(kind, seed_seq):
    """A new generator of type `kind` in the state the seed sequence gives."""
    count, make = _SEEDING[kind.__name__]
    words = [int(w) for w in seed_seq.generate_state(count, numpy.uint32)]
    generator = kind()
    generator.setstate(make(words))
    return generator


def _flat(value):
    if isinstance(value, (tuple, list)):
        for item in value:
            for word in _flat(item):
                yield word
    else:
        yield int(value)


def _state_seed_sequence(generator):
    """The seed sequence of a bit generator made over a given state: from
    the type and the whole state, so that different states spawn
    different children, and equal ones equal children."""
    kind = _kind_of(generator)
    return SeedSequence([iterators.GENERATORS.index(kind.__name__)] + list(_flat(generator.getstate())))


# --- jumps -------------------------------------------------------------------

def _lcm(*values):
    result = 1
    for value in values:
        a, b = result, value
        while b:
            a, b = b, a % b
        result = result // a * value
    return result


_MWC16_PERIOD = _lcm(*((m - 1) // 2 for m in _MWC16_MODULI))
_MWC64_PERIOD = (_MWC64_MODULUS - 1) // 2

# Per type: (J, the period from a seeded state or None where it is not
# known). jumped(i) starts i * J values on; J is None where the period is too
# short to hold streams of a useful length apart.
_JUMPS = {
    "Cong": (None, 2 ** 32),
    "SHR3": (None, 2 ** 32 - 1),
    "MWC1": (2 ** 40, _MWC16_PERIOD),
    "MWC2": (2 ** 40, _MWC16_PERIOD),
    "MWC64": (2 ** 40, _MWC64_PERIOD),
    "KISS": (2 ** 64, _lcm(2 ** 32, 2 ** 32 - 1, _MWC16_PERIOD)),
    "KISS2": (2 ** 64, _lcm(2 ** 32, 2 ** 32 - 1, _MWC64_PERIOD)),
    "LFIB4": (2 ** 64, 2 ** 31 * 91 * (2 ** 236 - 1)),
    # SWB jumps by stepping, about 1.5 ns a value: 2**32 values, about 6 s.
    "SWB": (2 ** 32, None),
    "LFSR113": (2 ** 64, (2 ** 31 - 1) * (2 ** 29 - 1) * (2 ** 28 - 1) * (2 ** 25 - 1)),
    "LFSR88": (2 ** 64, (2 ** 31 - 1) * (2 ** 29 - 1) * (2 ** 28 - 1)),
}

JUMPS = {name: jump for name, (jump, _) in _JUMPS.items()}


# --- the bit generators --------------------------------------------------------

_KINDS = tuple(getattr(iterators, name) for name in iterators.GENERATORS)


def _kind_of(generator):
    """The ombrix type a generator is or derives from, or None."""
    for kind in type(generator).__mro__:
        if kind in _KINDS:
            return kind
    return None


def _fields(generator):
    """The generator's state fields, as its copy protocol gives them."""
    return generator.__getstate__()[0]


def _keep(stream):
    """Holds a stream until the bit generator it serves is gone."""


def _shape(size):
    """size as numpy.empty reads a shape: a tuple of counts of 0 or more."""
    try:
        dims = (operator.index(size),)
    except TypeError:
        try:
            dims = tuple(size)
        except TypeError:
            raise TypeError("'%s' object cannot be interpreted as an integer" % type(size).__name__)
        dims = tuple(operator.index(d) for d in dims)
    if any(d < 0 for d in dims):
        raise ValueError("negative dimensions are not allowed")
    return dims


def _rebuild(parts):
    """Unpickles a bit generator: its class, its generator and its seed
    sequence."""
    cls, generator, seed_seq = parts
    bit_generator = cls.__new__(cls)
    bit_generator._start(generator, seed_seq)
    return bit_generator


class BitGenerator(numpy.random.BitGenerator):
    """numpy's bit-generator interface over an ombrix generator's stream, for
    numpy.random.Generator.

    BitGenerator(generator) is the bit generator of the generator's type
    (ombrix.bitgenerator.KISS for a KISS, and so on) over a snapshot of its
    state; the generator is left alone. A Python subclass that overrides
    __next__ is refused (TypeError): numpy draws with the type's own step.
    The per-type classes also take a seed, as numpy's own bit generators do.

    Everything numpy's own bit generators have: capsule, lock, state (get
    and set), seed_seq, spawn, random_raw, advance, jumped, ctypes, cffi,
    _benchmark, pickling; generator() is the current state as an ombrix
    generator."""

    _kind = None  # the ombrix type, on each per-type class

    def __new__(cls, seed=None):
        if cls is BitGenerator:
            kind = _kind_of(seed)
            if kind is None:
                raise TypeError("BitGenerator() needs an ombrix generator, not %s; to seed one, "
                                "use a type's own class, such as ombrix.bitgenerator.KISS(seed)"
                                % type(seed).__name__)
            cls = _CLASSES[kind.__name__]
        return numpy.random.BitGenerator.__new__(cls)

    def __init__(self, seed=None):
        if _kind_of(seed) is not None:
            if not issubclass(type(seed), self._kind):
                raise TypeError("this bit generator holds a %s, not a %s"
                                % (self._kind.__name__, type(seed).__name__))
            generator = seed
            seed_seq = None
        else:
            seed_seq = seed if isinstance(seed, ISeedSequence) else SeedSequence(seed)
            generator = None
        if self.capsule is not None:
            raise RuntimeError("a bit generator is set up once: numpy Generators may still be "
                               "drawing from this one; make a new one instead")
        if generator is None:
            generator = _seeded(self._kind, seed_seq)
        self._start(generator, seed_seq)

    def _start(self, generator, seed_seq):
        stream = _bitgen.stream(generator)  # refuses what it cannot draw from
        if seed_seq is None:
            seed_seq = _state_seed_sequence(generator)
        numpy.random.BitGenerator.__init__(self, seed_seq)  # the lock and seed sequence
        # A copy keeps the generator's own type (and a subclass's
        # attributes) for generator() and state.
        self._template = copy.copy(generator)
        _bitgen.attach(self, stream)
        # numpy may draw from the stream as long as this object lives.
        weakref.finalize(self, _keep, stream).atexit = False

    def __repr__(self):
        return "<%s(%s) at 0x%X>" % (type(self).__name__, type(self._template).__name__, id(self))

    def __reduce__(self):
        # Three items, the state last, as every numpy's Generator pickling
        # expects of its bit generator.
        return _rebuild, ((type(self), self.generator(), self._seed_seq),), self.state

    def __dask_tokenize__(self):
        # What the stream and the children spawned from here depend on.
        seed_seq = getattr(self._seed_seq, "state", None) or repr(self._seed_seq)
        return (type(self).__module__, type(self).__name__, self._kind.__name__, self.state, seed_seq)

    def __setstate__(self, state):
        if isinstance(state, tuple):  # numpy 2's (state, seed sequence)
            state = state[0]
        self.state = state

    def _current(self):
        generator = copy.copy(self._template)
        _bitgen.store(self, generator)
        return generator

    def generator(self):
        """An ombrix generator in this bit generator's current state: the
        values it gives next are the ones numpy would get next."""
        with self.lock:
            return self._current()

    @property
    def state(self):
        """{'bit_generator': type name, 'state': {field: value}}, the fields
        being the generator's state properties (cong, shr3, t, c, ...)."""
        with self.lock:
            return {"bit_generator": type(self._template).__name__, "state": _fields(self._current())}

    @state.setter
    def state(self, value):
        name = type(self._template).__name__
        if not isinstance(value, dict):
            raise TypeError("state must be a dict, not %s" % type(value).__name__)
        if value.get("bit_generator") != name or not isinstance(value.get("state"), dict):
            raise ValueError("state must be a dict {'bit_generator': %r, 'state': {field: value}} "
                             "from a %s bit generator" % (name, name))
        expected = sorted(_fields(self._template))
        if sorted(value["state"]) != expected:
            raise ValueError("a %s state has the fields %s, not %s"
                             % (name, ", ".join(expected), ", ".join(sorted(map(str, value["state"])))))
        # The generator's own checks refuse bad values before anything changes.
        generator = copy.copy(self._template)
        generator.__setstate__((dict(value["state"]), None))
        with self.lock:
            _bitgen.load(self, generator)

    def random_raw(self, size=None, output=True):
        """The next raw values, one 32-bit word each, as numpy.uint64: one
        value (a Python int) for size=None, else an array of that shape.
        With output=False as many values are skipped, by a jump, and None is
        returned."""
        shape = (1,) if size is None else _shape(size)
        if not output:
            count = 1
            for d in shape:
                count *= d
            self.advance(count)
            return None
        out = numpy.empty(shape, dtype=numpy.uint64)
        with self.lock:
            _bitgen.raw(self, out)
        return int(out[0]) if size is None else out

    def advance(self, delta):
        """Moves exactly delta values on (back for delta < 0, where the type
        has a past), in O(log delta) (SWB steps); returns self."""
        with self.lock:
            # A short move forward stays within the buffer.
            if type(delta) is int and 0 <= delta < 2 ** 64 and _bitgen.skip(self, delta):
                return self
            generator = self._current()
            iterators.advance(generator, delta)
            _bitgen.load(self, generator)
        return self

    def jumped(self, jumps=1):
        """A new bit generator jumps * J values ahead of this one, which
        stays where it is. J (JUMPS) is fixed per type, so jumped(0),
        jumped(1), jumped(2), ... give streams that do not overlap for J
        values each. Types whose period is too short for that raise
        ValueError, and so does a jump that would wrap around the period."""
        name = self._kind.__name__
        jumps = operator.index(jumps)
        jump, period = _JUMPS[name]
        if jump is None:
            raise ValueError("%s's period, about 2**32, is too short for streams that do not "
                             "overlap: use spawn() or a generator with a longer period"
                             % name)
        if jumps < 0:
            raise ValueError("jumped() needs a count of 0 or more, not %d" % jumps)
        if period is not None and (jumps + 1) * jump > period:
            raise ValueError("jumped(%d) would wrap around %s's period: at most jumped(%d)"
                             % (jumps, name, period // jump - 1))
        generator = self.generator()
        iterators.advance(generator, jumps * jump)
        return type(self)(generator)

    def spawn(self, n_children):
        """n_children new bit generators of this type, seeded from children
        of this one's seed sequence, as numpy's spawn does."""
        return [type(self)(seed=child) for child in self._seed_seq.spawn(n_children)]


def _jump_doc(name):
    jump = JUMPS[name]
    if jump is None:
        return "Its period is too short for jumped(), which raises ValueError."
    if name == "SWB":
        return ("jumped(i) moves i * 2**32 values on, by stepping: about 6 s for each unit "
                "of i.")
    return "jumped(i) moves i * 2**%d values on." % (jump.bit_length() - 1)


def _per_type_class(name):
    kind = getattr(iterators, name)
    return type(name, (BitGenerator,), {
        "__doc__": "%s(seed=None): numpy's bit generator over an ombrix %s.\n\n"
                   "seed is what numpy's bit generators take (None, an int, a sequence of ints, "
                   "a SeedSequence), or a %s generator whose state it copies. %s"
                   % (name, name, name, _jump_doc(name)),
        "__module__": __name__,
        "_kind": kind,
    })


_CLASSES = {name: _per_type_class(name) for name in iterators.GENERATORS}
globals().update(_CLASSES)
