"""ombrix.random.Random: random.Random's methods over an ombrix generator,
which every draw moves on, exactly as that many next() calls would."""
import copy
import gc
import pickle
import random as standard
import sys
import weakref

import pytest

from helpers import PY2, Inverted, Plain, Scripted
from ombrix import iterators
from ombrix.iterators import GENERATORS, KISS, draw
from ombrix.random import Random

# Bit counts at the edges of the layout: none, within one word, one word,
# two words, and several with a partial last word.
BIT_COUNTS = [0, 1, 31, 32, 33, 63, 64, 65, 96, 100, 1000]
# A seed that each type's own seeding rules take (LFIB4 and SWB seed a table).
SEEDS = dict((name, (list(range(256)),) if name in ("LFIB4", "SWB") else (7,)) for name in GENERATORS)


def kind_of(name):
    return getattr(iterators, name)


def double(w1, w2):
    return ((w1 >> 5) * 67108864.0 + (w2 >> 6)) / 9007199254740992.0


def bits(words, k):
    """getrandbits(k) from these words, laid out as CPython's Mersenne
    Twister lays them, and how many words it takes."""
    if k <= 32:
        return (words[0] >> (32 - k) if k else 0), (1 if k else 0)
    count = (k - 1) // 32 + 1
    value = words[count - 1] >> (32 * count - k)
    for word in reversed(words[:count - 1]):
        value = value << 32 | word
    return value, count


def draws(r):
    """A little of everything that moves the stream, gauss() included."""
    return [r.random(), r.getrandbits(70), r.gauss(0.0, 1.0), r.randrange(1000), r.random()]


@pytest.mark.parametrize("name", GENERATORS)
def test_random_and_getrandbits_take_the_generators_words(name):
    g = kind_of(name)()
    words = list(draw(copy.copy(g), 2 + sum(bits([0] * 40, k)[1] for k in BIT_COUNTS)))
    r = Random(g)
    assert r.random() == double(words[0], words[1])
    used = 2
    for k in BIT_COUNTS:
        value, count = bits(words[used:], k)
        assert r.getrandbits(k) == value, k
        used += count
    # The generator itself moved, by exactly the words drawn.
    assert r.generator is g
    assert list(draw(g, 3)) == list(draw(kind_of(name)(), used + 3))[used:]


class MersenneWords(iterators.Cong):
    """A subclass whose own __next__ hands out CPython's Mersenne Twister
    words: the Random over it must give what the Mersenne Twister gives."""

    def __init__(self, seed):
        iterators.Cong.__init__(self)
        self.twister = standard.Random(seed)

    def __next__(self):
        return self.twister.getrandbits(32)

    next = __next__


@pytest.mark.parametrize("seed", [1, 2019])
def test_layout_is_the_mersenne_twisters(seed):
    ours, theirs = Random(MersenneWords(seed)), standard.Random(seed)
    # The Mersenne Twister refuses getrandbits(0) before Python 3.9.
    counts = [k for k in BIT_COUNTS if k or sys.version_info >= (3, 9)]
    for k in counts + [32 * 40, 12345]:
        assert ours.getrandbits(k) == theirs.getrandbits(k), k
        assert ours.random() == theirs.random()


def test_subclasses_own_next_is_honoured():
    words = [w ^ 0xFFFFFFFF for w in draw(KISS(), 6)]
    r = Random(Inverted())
    assert [r.random(), r.getrandbits(64), r.getrandbits(32)] == [
        double(words[0], words[1]), words[3] << 32 | words[2], words[4]]
    assert draws(Random(Plain())) == draws(Random(iterators.SWB()))


@pytest.mark.parametrize("words, expected", [([0, 0], 0.0), ([0xFFFFFFFF] * 2, 1.0 - 2.0 ** -53),
                                             ([1 << 31, 1 << 31], 0.5 + 2.0 ** -28)])
def test_random_spans_zero_to_just_below_one(words, expected):
    assert Random(Scripted(words)).random() == expected


def test_a_next_given_to_a_class_later_is_honoured():
    # Random remembers what it found for a class until the class, or a base
    # between it and the ombrix type, changes.
    class Middle(iterators.Cong):
        pass

    class Late(Middle):
        pass

    r, reference = Random(Late()), iterators.Cong()
    assert r.getrandbits(32) == next(reference)
    for owner in (Late, Middle):
        owner.__next__ = owner.next = lambda self: 5
        assert r.getrandbits(32) == 5
        del owner.__next__, owner.next
        assert r.getrandbits(32) == next(reference)


@pytest.mark.parametrize(
    "values, error",
    [([1, -1], OverflowError), ([2 ** 32, 1], OverflowError), (["1", 1], TypeError), ([1.0, 1], TypeError),
     ([1], StopIteration)],
)
def test_a_subclasss_values_must_be_words(values, error):
    with pytest.raises(error):
        Random(Scripted(values)).random()


def test_default_generator_is_a_fresh_kiss_with_its_default_seeds():
    for r in (Random(), Random(None)):
        assert type(r.generator) is KISS
        assert draws(r) == draws(Random(KISS()))
    assert Random().generator is not Random().generator


# The arguments each public method of random.Random that draws is called
# with; shuffle() gets a fresh list each time.
ARGUMENTS = {
    "random": (), "getrandbits": (70,), "randrange": (2 ** 80,), "randint": (1, 6),
    "choice": ("abcdefg",), "shuffle": None, "sample": (list(range(50)), 5), "uniform": (1.0, 2.0),
    "triangular": (), "normalvariate": (0.0, 1.0), "gauss": (0.0, 1.0), "lognormvariate": (0.0, 1.0),
    "expovariate": (1.5,), "vonmisesvariate": (0.0, 1.0), "gammavariate": (2.0, 1.0),
    "betavariate": (2.0, 3.0), "paretovariate": (2.0,), "weibullvariate": (1.0, 2.0),
    "choices": ("abcdefg",), "randbytes": (7,), "binomialvariate": (10, 0.3),
}
# Those this interpreter's random.Random has.
DRAWING = sorted(name for name in dir(standard.Random) if name in ARGUMENTS)
# Those that set up, save or restore the stream rather than draw from it.
NOT_DRAWING = {"seed", "getstate", "setstate", "jumpahead"}


def test_every_public_method_is_called_here():
    public = set(name for name in dir(standard.Random) if not name.startswith("_"))
    assert public - NOT_DRAWING - {"VERSION"} == set(DRAWING)


def calls(r, method):
    """Three calls of a method: each result and the arguments after it."""
    made = []
    for _ in range(3):
        arguments = (list(range(30)),) if method == "shuffle" else ARGUMENTS[method]
        made.append((getattr(r, method)(*arguments), arguments))
    return made


@pytest.mark.parametrize("method", DRAWING)
@pytest.mark.parametrize("name", ["KISS", "LFIB4", "LFSR88"])
def test_every_public_method_draws_from_the_generator(name, method):
    r, twin = Random(kind_of(name)()), Random(kind_of(name)())
    before = r.generator.getstate()
    assert calls(r, method) == calls(twin, method)
    assert r.generator.getstate() != before
    if method == "shuffle":
        assert calls(r, method)[0][1][0] != list(range(30))


def keeping(r, duplicate):
    """The draws of a duplicate of r, then of r: the same when the stream is
    kept and the duplicate is independent of r."""
    other = duplicate(r)
    return draws(other), draws(r)


DUPLICATES = [("copy", copy.copy), ("deepcopy", copy.deepcopy)] + [
    ("pickle %d" % protocol, lambda r, protocol=protocol: pickle.loads(pickle.dumps(r, protocol)))
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1)
]


@pytest.mark.parametrize("how, duplicate", DUPLICATES, ids=[how for how, _ in DUPLICATES])
@pytest.mark.parametrize("name", GENERATORS)
def test_copies_and_pickles_keep_the_stream(name, how, duplicate):
    r = Random(kind_of(name)())
    r.random()
    r.gauss(0.0, 1.0)  # leaves the second of a pair pending
    assert r.gauss_next is not None
    ours, original = keeping(r, duplicate)
    assert ours == original


def test_copy_of_a_subclass_generator_keeps_its_type_and_attributes():
    g = Inverted()
    g.label = "mine"
    r = Random(g)
    other = copy.deepcopy(r)
    assert type(other.generator) is Inverted and other.generator.label == "mine"
    assert draws(other) == draws(r)


@pytest.mark.parametrize("name", GENERATORS)
def test_getstate_and_setstate_keep_the_stream_in_place(name):
    g = kind_of(name)()
    r = Random(g)
    r.gauss(0.0, 1.0)
    state = r.getstate()
    first = draws(r)
    r.setstate(state)
    assert r.generator is g
    assert draws(r) == first
    r.setstate(state)  # a state restores as often as it is given
    assert draws(r) == first
    assert pickle.loads(pickle.dumps(state)) == state


def test_setstate_from_another_type_draws_from_a_new_generator():
    cong = iterators.Cong()
    r = Random(cong)
    source = Random(iterators.LFSR113(9))
    r.setstate(source.getstate())
    assert type(r.generator) is iterators.LFSR113 and r.generator is not source.generator
    assert cong.getstate() == iterators.Cong().getstate()  # left as it was
    assert draws(r) == draws(source)


@pytest.mark.parametrize("name", GENERATORS)
def test_seed_reseeds_the_generator_by_its_own_rules(name):
    kind, seeds = kind_of(name), SEEDS[name]
    r = Random(kind())
    r.gauss(0.0, 1.0)
    r.seed(*seeds)
    assert r.gauss_next is None
    assert draws(r) == draws(Random(kind(*seeds)))
    r.seed()
    assert draws(r) == draws(Random(kind()))


def test_seed_takes_keywords_and_reports_the_generators_errors():
    r = Random(KISS())
    r.seed(seed_cong=9)
    assert draws(r) == draws(Random(KISS(seed_cong=9)))
    with pytest.raises(ValueError):
        Random(iterators.Cong()).seed("not a number")
    with pytest.raises(TypeError):
        r.seed(version=2)


@pytest.mark.parametrize("generator", [5, None.__class__, KISS, iter([1, 2]), standard.Random()])
def test_only_ombrix_generators_are_drawn_from(generator):
    if generator is None.__class__:
        generator = object()
    with pytest.raises(TypeError) as info:
        Random(generator)
    assert "Random() needs an ombrix generator, not " in str(info.value)


@pytest.mark.parametrize(
    "k, error",
    [(-1, ValueError), (-2 ** 70, ValueError), (2 ** 70, OverflowError), (1.5, TypeError), ("3", TypeError),
     (None, TypeError)],
)
def test_getrandbits_refuses_bad_counts_without_drawing(k, error):
    r = Random(KISS())
    with pytest.raises(error):
        r.getrandbits(k)
    assert r.generator.getstate() == KISS().getstate()


def test_getrandbits_takes_anything_with_index():
    class Eight(object):
        def __index__(self):
            return 8

    assert Random(KISS()).getrandbits(Eight()) == Random(KISS()).getrandbits(8)
    assert Random(KISS()).getrandbits(True) == next(KISS()) >> 31


def bad_states():
    good = Random(KISS()).getstate()
    return [
        ("a Mersenne Twister's", standard.Random().getstate(), ValueError),
        ("not a sequence", None, ValueError),
        ("too short", good[:3], ValueError),
        ("another format", ("other",) + good[1:], ValueError),
        ("not a type", good[:1] + (KISS(),) + good[2:], TypeError),
        ("not a generator type", good[:1] + (int,) + good[2:], TypeError),
        ("gauss_next", good[:3] + ("0.5",), TypeError),
        ("fields missing", good[:2] + (({}, None),) + good[3:], KeyError),
        ("a field refused", good[:2] + (({"cong": -1, "shr3": 1, "mwc_upper": 1, "mwc_lower": 1}, None),)
         + good[3:], OverflowError),
    ]


@pytest.mark.parametrize("label, state, error", bad_states(), ids=[label for label, _, _ in bad_states()])
def test_bad_states_are_refused_leaving_everything_as_it_was(label, state, error):
    g = KISS()
    r = Random(g)
    r.gauss(0.0, 1.0)
    saved = r.getstate()
    with pytest.raises(error):
        r.setstate(state)
    assert r.generator is g and r.getstate() == saved


def test_a_subclass_of_random_keeps_its_own_methods():
    class Halves(Random):
        def random(self):
            return 0.5

    class Doubled(Random):
        def getrandbits(self, k):
            return super(Doubled, self).getrandbits(k) * 2

    assert Halves(KISS()).random() == 0.5 and Halves(KISS()).uniform(0.0, 4.0) == 2.0
    assert Doubled(KISS()).getrandbits(8) == 2 * Random(KISS()).getrandbits(8)
    assert Doubled(KISS()).random() == Random(KISS()).random()


def test_a_cycle_through_the_generator_is_collected():
    g = Inverted()
    r = Random(g)
    g.owner = r
    gone = weakref.ref(r)
    del g, r
    gc.collect()
    assert gone() is None


@pytest.mark.skipif(not PY2, reason="Python 2's random.Random alone has jumpahead()")
def test_jumpahead_points_to_the_jumps():
    with pytest.raises(NotImplementedError) as info:
        Random().jumpahead(5)
    assert "ombrix.iterators.advance" in str(info.value)
