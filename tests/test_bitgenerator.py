"""ombrix.bitgenerator: every generator as a numpy bit generator, handing
numpy exactly the generator's stream (Python 3 with numpy only)."""
import copy
import ctypes
import operator
import pickle
import random

import pytest

from helpers import PY2
from states import random_state
from ombrix import iterators
from ombrix.iterators import GENERATORS, draw

if PY2:
    def test_python_2_gets_a_clear_import_error():
        with pytest.raises(ImportError, match="Python 3"):
            import ombrix.bitgenerator  # noqa: F401
else:
    numpy = pytest.importorskip("numpy")
    from numpy.random import Generator, RandomState, SeedSequence
    from numpy.random.bit_generator import ISeedSequence
    from ombrix import bitgenerator
    from ombrix.bitgenerator import BitGenerator

    def words(g, n):
        """The next n words of a copy of g, as numpy uint64."""
        return numpy.array(draw(copy.copy(g), n), dtype=numpy.uint64)

    def recipe_doubles(w):
        return ((w[0::2] >> 5).astype(float) * 67108864.0 + (w[1::2] >> 6).astype(float)) / 9007199254740992.0

    @pytest.fixture(params=GENERATORS)
    def start(request):
        return random_state(request.param, random.Random(request.param))

    def test_numpy_draws_exactly_the_stream(start):
        w = words(start, 40000)
        bg = BitGenerator(start)
        assert (bg.random_raw(10000) == w[:10000]).all()
        rng = numpy.random.Generator(BitGenerator(start))
        assert (rng.integers(0, 2 ** 32, 10000, dtype=numpy.uint32) == w[:10000]).all()
        assert (rng.random(5000) == recipe_doubles(w[10000:20000])).all()
        # The C interface, as numba would call it.
        bg = BitGenerator(start)
        c = bg.ctypes
        assert c.next_uint32(c.state) == w[0]
        assert c.next_uint64(c.state) == (int(w[1]) << 32) | int(w[2])
        assert c.next_double(c.state) == recipe_doubles(w[3:5])[0]
        f = bg.cffi
        assert f.next_uint32(f.state) == w[5]
        assert bg.random_raw() == w[6]
        assert c.state_address == f.state_address

    def test_the_state_follows_what_numpy_has_taken(start):
        bg = BitGenerator(start)
        rng = numpy.random.Generator(bg)
        rng.integers(0, 2 ** 32, 5001, dtype=numpy.uint32)  # into the second buffer
        expected = copy.copy(start)
        draw(expected, 5001)
        now = bg.generator()
        assert type(now) is type(start) and now.getstate() == expected.getstate()
        assert (bg.random_raw(3) == words(expected, 3)).all()
        # The generator it came from is untouched.
        assert start.getstate() == random_state(type(start).__name__, random.Random(type(start).__name__)).getstate()

    def test_raw_values_after_numpy_draws_continue_the_stream(start):
        w = words(start, 20000)
        bg = BitGenerator(start)
        rng = numpy.random.Generator(bg)
        taken = list(rng.integers(0, 2 ** 32, 7, dtype=numpy.uint32))
        taken += list(bg.random_raw(3))       # from the buffer only
        taken += list(rng.integers(0, 2 ** 32, 5, dtype=numpy.uint32))
        taken += list(bg.random_raw(19000))   # the buffer, then the engine
        taken += list(rng.integers(0, 2 ** 32, 985, dtype=numpy.uint32))
        assert taken == list(w)

    def test_state_round_trips_and_bad_states_change_nothing(start):
        bg = BitGenerator(start)
        bg.random_raw(777)
        saved = bg.state
        assert saved["bit_generator"] == type(start).__name__ and isinstance(saved["state"], dict)
        ahead = bg.random_raw(100)
        bg.state = saved
        assert (bg.random_raw(100) == ahead).all()
        before = bg.state
        fields = dict(saved["state"])
        name = sorted(fields)[0]
        bad_states = [
            (TypeError, [1, 2]),
            (ValueError, {"bit_generator": "MT19937", "state": fields}),
            (ValueError, {"bit_generator": saved["bit_generator"]}),
            (ValueError, {"bit_generator": saved["bit_generator"], "state": dict(fields, extra=1)}),
            (ValueError, {"bit_generator": saved["bit_generator"], "state": {}}),
            ((TypeError, ValueError, OverflowError),
             {"bit_generator": saved["bit_generator"], "state": dict(fields, **{name: "x"})}),
        ]
        for error, bad in bad_states:
            with pytest.raises(error):
                bg.state = bad
            assert bg.state == before

    def test_advance_and_skipping(start):
        w = words(start, 3000)
        bg = BitGenerator(start)
        assert bg.advance(1000) is bg
        assert (bg.random_raw(10) == w[1000:1010]).all()
        assert (bg.random_raw(5) == w[1010:1015]).all()
        assert bg.random_raw(985, output=False) is None
        assert (bg.random_raw(2) == w[2000:2002]).all()
        assert bg.random_raw((2, 3)).shape == (2, 3)

    def test_pickles_by_its_current_state(start):
        bg = BitGenerator(start)
        bg.random_raw(12345)
        for restored in (pickle.loads(pickle.dumps(bg)),
                         pickle.loads(pickle.dumps(numpy.random.Generator(bg))).bit_generator):
            assert restored.state == bg.state
        assert (pickle.loads(pickle.dumps(bg)).random_raw(5) == bg.random_raw(5)).all()

    def test_only_ombrix_generators_whose_step_is_their_own():
        class Shifted(iterators.KISS):
            def __next__(self):
                return 0
            next = __next__

        class Tagged(iterators.KISS):
            pass

        with pytest.raises(TypeError, match="overrides"):
            BitGenerator(Shifted())
        for other in (numpy.random.PCG64(), 5, iter([1, 2])):
            with pytest.raises(TypeError, match="ombrix generator"):
                BitGenerator(other)
        tagged = Tagged()
        tagged.label = "mine"
        back = BitGenerator(tagged).generator()
        assert type(back) is Tagged and back.label == "mine"
        with pytest.raises(TypeError, match="holds a"):
            from ombrix import _bitgen
            _bitgen.store(BitGenerator(iterators.Cong()), iterators.SHR3())
        for other in (numpy.random.PCG64(), object()):
            with pytest.raises((TypeError, AttributeError)):
                _bitgen.store(other, iterators.Cong())

    def test_every_distribution_runs():
        rng = numpy.random.Generator(BitGenerator(iterators.KISS()))
        assert abs(rng.standard_normal(100000).mean()) < 0.02
        assert sorted(rng.permutation(10)) == list(range(10))
        assert rng.integers(5, 9, 1000).min() >= 5
        assert 0 <= rng.uniform(size=1000).min()
        assert repr(rng.bit_generator).startswith("<KISS(KISS)")

    # --- numpy's own contract, checked as numpy checks its bit generators ---

    # The first three words from seeds 12345 and [1, 2, 3]: they fix how a
    # seed becomes a state, which is part of each stream's identity.
    SEEDED = {
        "Cong": ([4100703877, 4192725434, 3478047787], [360309433, 1171727198, 4252059775]),
        "SHR3": ([437731796, 3080364162, 2463676839], [1417143937, 3159738514, 2914438161]),
        "MWC1": ([2324135230, 452342524, 1067579686], [3111589119, 1871736324, 2533654276]),
        "MWC2": ([2324154219, 452358541, 1067615581], [3111625584, 1871757861, 2533669554]),
        "MWC64": ([350529034, 1971773730, 1682100879], [2897065249, 1403259425, 3088122063]),
        "KISS": ([3312516493, 3229103051, 613820477], [2758653464, 1295495543, 1535723917]),
        "KISS2": ([1691246780, 733307754, 2503374239], [3920153065, 1347157437, 2795349198]),
        "LFIB4": ([3003630626, 1386625654, 4115991992], [2177686206, 1308288713, 298283969]),
        "SWB": ([1267013387, 90068866, 1820079152], [3070543849, 313782866, 3940548835]),
        "LFSR113": ([2279061289, 2787719489, 2934174891], [314048573, 407334718, 763544804]),
        "LFSR88": ([1989465774, 1802431201, 2011616011], [1437886269, 2687683590, 2567638803]),
    }

    class Words(ISeedSequence):
        """A seed sequence that hands out chosen words."""

        def __init__(self, words):
            self.words = words

        def generate_state(self, n_words, dtype=numpy.uint32):
            assert dtype == numpy.uint32
            return numpy.array((self.words * n_words)[:n_words], dtype=numpy.uint32)

    @pytest.fixture(params=GENERATORS)
    def kind(request):
        return getattr(bitgenerator, request.param)

    def stream_of(bg, n):
        """The next n words of a bit generator, from its ombrix generator."""
        return numpy.array(draw(bg.generator(), n), dtype=numpy.uint64)

    def test_seeds_make_the_documented_states(kind):
        first, second = SEEDED[kind.__name__]
        assert kind(12345).random_raw(3).tolist() == first
        assert kind(SeedSequence(12345)).random_raw(3).tolist() == first
        assert kind(seed=[1, 2, 3]).random_raw(3).tolist() == second
        assert kind(numpy.array([1, 2, 3])).random_raw(3).tolist() == second
        # Fresh entropy for None: two bit generators differ.
        assert kind().random_raw(4).tolist() != kind(None).random_raw(4).tolist()
        assert isinstance(kind(5).generator(), getattr(iterators, kind.__name__))

    # Words at the edges, and the state each type makes of them.
    M16 = (36969 * 2 ** 16 - 1, 18000 * 2 ** 16 - 1)
    M64 = 698769069 * 2 ** 32 - 1
    EDGES = [
        ("SHR3", [0], (1,)),
        ("SHR3", [2 ** 32 - 1], (1,)),
        ("MWC1", [0, M16[1]], (1, 2)),
        ("MWC2", [M16[0] - 1, M16[1] - 2], (1, M16[1] - 1)),
        ("MWC2", [2 ** 32 - 1, 2 ** 32 - 1], ((2 ** 32 - 1) % (M16[0] - 1) + 1, (2 ** 32 - 1) % (M16[1] - 1) + 1)),
        ("MWC64", [0, 0], (0, 1)),
        ("MWC64", [(M64 - 1) >> 32, (M64 - 1) & 0xFFFFFFFF], (0, 1)),
        ("MWC64", [2 ** 32 - 1, 2 ** 32 - 1], divmod((2 ** 64 - 1) % (M64 - 1) + 1, 2 ** 32)),
        ("KISS", [0, 0, 0, 0], ((1, 1), (0,), (1,))),
        ("KISS2", [0, 0, 7, 0], ((0, 1), (7,), (1,))),
        ("LFSR113", [0, 1, 15, 127], (2, 9, 31, 255)),
        ("LFSR113", [2, 8, 16, 128], (2, 8, 16, 128)),
        ("LFSR88", [1, 7, 0], (3, 15, 16)),
        ("LFIB4", [0, 2], (1,) + (2, 0) * 127 + (2,)),
        ("SWB", [4], ((5,) + (4,) * 255, 0)),
        ("LFIB4", [0, 3], (0, 3) * 128),
    ]

    @pytest.mark.parametrize("name, given, state", EDGES)
    def test_every_seed_gives_a_state_on_a_long_cycle(name, given, state):
        bg = getattr(bitgenerator, name)(Words(given))
        assert bg.generator().getstate() == state
        # Such a state has a past, except where its words are not ones a
        # step writes (the LFSR words' dropped bits, SWB's table).
        if not name.startswith("LFSR") and name != "SWB":
            assert bg.advance(10).advance(-10).generator().getstate() == state

    def test_raw_doubles_and_floats_follow_the_stream(kind):
        bg = kind(2024)
        w = stream_of(bg, 4000)
        assert (bg.random_raw(1000) == w[:1000]).all()
        assert bg.random_raw() == w[1000]
        rng = Generator(kind(2024))
        assert (rng.random(500) == recipe_doubles(w[:1000])).all()
        assert rng.random(dtype=numpy.float32) == numpy.float32((int(w[1000]) >> 8) * 2.0 ** -24)
        # numpy's legacy RandomState draws doubles the same way.
        assert RandomState(kind(2024)).random_sample(3).tolist() == recipe_doubles(w[:6]).tolist()
        assert "Generator(%s)" % kind.__name__ in str(rng)

    def test_inherited_methods_find_the_stream(kind):
        bg = kind(7)
        bg._benchmark(10)
        bg._benchmark(10, "double")
        with pytest.raises(ValueError):
            bg._benchmark(10, "int32")
        w = stream_of(bg, 5)
        # numpy's own random_raw through the base class reads next_raw.
        assert (numpy.random.BitGenerator.random_raw(bg, 5) == w).all()

    def test_ctypes_and_cffi_hand_out_numpys_bitgen_t(kind):
        bg = kind(99)
        w = stream_of(bg, 4)
        c = bg.ctypes
        assert c is bg.ctypes

        class BitgenT(ctypes.Structure):
            _fields_ = [("state", ctypes.c_void_p),
                        ("next_uint64", ctypes.CFUNCTYPE(ctypes.c_uint64, ctypes.c_void_p)),
                        ("next_uint32", ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)),
                        ("next_double", ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_void_p)),
                        ("next_raw", ctypes.CFUNCTYPE(ctypes.c_uint64, ctypes.c_void_p))]

        bitgen = ctypes.cast(c.bit_generator, ctypes.POINTER(BitgenT)).contents
        assert bitgen.state == c.state_address
        assert bitgen.next_uint32(bitgen.state) == w[0]
        assert c.next_uint32(c.state) == w[1]
        cffi = pytest.importorskip("cffi")
        f = bg.cffi
        assert f is bg.cffi and f.state_address == c.state_address
        ffi = cffi.FFI()
        ffi.cdef("typedef struct { void *state; uint64_t (*next_uint64)(void *);"
                 " uint32_t (*next_uint32)(void *); double (*next_double)(void *);"
                 " uint64_t (*next_raw)(void *); } bitgen_t;")
        cbitgen = ffi.cast("bitgen_t *", f.bit_generator)
        assert cbitgen.next_raw(cbitgen.state) == w[2]
        assert f.next_uint32(f.state) == w[3]

    def test_state_pickle_and_seed_sequence_survive(kind):
        bg = kind(31)
        bg.random_raw(777)
        bg.seed_seq.spawn(3)
        rng = Generator(bg)
        for copied in (pickle.loads(pickle.dumps(rng)), copy.deepcopy(rng)):
            assert copied.bit_generator is not bg and type(copied.bit_generator) is kind
            assert copied.bit_generator.state == bg.state
            assert copied.bit_generator.seed_seq.state == bg.seed_seq.state
            assert (copied.standard_normal(100) == Generator(pickle.loads(pickle.dumps(bg))).standard_normal(100)).all()
        with pytest.raises(TypeError):
            bg.state = {"1"}
        state = bg.state
        state["bit_generator"] = "otherBitGenerator"
        with pytest.raises(ValueError):
            bg.state = state

    @pytest.mark.parametrize("seed, error", [
        ("apple", TypeError), (1.5, TypeError), ({1: 2}, TypeError),
        (-1, ValueError), ([1, -2], ValueError),
    ])
    def test_bad_seeds_are_refused(kind, seed, error):
        with pytest.raises(error):
            kind(seed)

    def test_a_generator_of_another_type_is_refused():
        with pytest.raises(TypeError, match="holds a KISS"):
            bitgenerator.KISS(iterators.Cong())
        with pytest.raises(TypeError, match="ombrix generator"):
            BitGenerator(12345)

    def test_init_runs_once_and_numpy_keeps_drawing_the_same_stream():
        bg = BitGenerator(iterators.KISS())
        w = stream_of(bg, 6)
        rng = Generator(bg)
        with pytest.raises(RuntimeError, match="once"):
            bg.__init__(iterators.KISS(5))
        with pytest.raises(RuntimeError, match="once"):
            bg.__init__(7)
        assert rng.integers(0, 2 ** 32, 6, dtype=numpy.uint32).tolist() == w.tolist()
        # Never set up: the inherited methods fail, they do not crash.
        blank = bitgenerator.KISS.__new__(bitgenerator.KISS)
        for call in (lambda: blank._benchmark(10), lambda: blank.random_raw(3), lambda: Generator(blank)):
            with pytest.raises((TypeError, AttributeError, ValueError)):
                call()

    def test_spawn_gives_children_seeded_from_the_seed_sequence(kind):
        bg = kind(42)
        children = bg.spawn(3)
        assert [type(c) for c in children] == [kind] * 3
        again = [kind(seed=s) for s in SeedSequence(42).spawn(3)]
        assert [c.random_raw(4).tolist() for c in children] == [c.random_raw(4).tolist() for c in again]
        assert len({tuple(c.random_raw(4).tolist()) for c in bg.spawn(3)}) == 3

    def test_spawn_over_a_given_state_depends_on_that_state():
        a, b = iterators.KISS(), iterators.KISS(5)
        child = lambda g: BitGenerator(g).spawn(1)[0].random_raw(4).tolist()
        assert child(a) != child(b)
        assert child(a) == child(iterators.KISS())
        # Two types whose default states are alike still differ.
        assert BitGenerator(iterators.MWC1()).seed_seq.entropy != BitGenerator(iterators.MWC2()).seed_seq.entropy

    @pytest.mark.parametrize("name", [n for n in GENERATORS if bitgenerator.JUMPS[n] and n != "SWB"])
    def test_jumped_moves_whole_jumps(name):
        bg = getattr(bitgenerator, name)(3)
        start = bg.generator()
        jump = bitgenerator.JUMPS[name]
        assert bg.jumped(0).state == bg.state
        for i in (1, 3):
            expected = iterators.jumped(start, i * jump)
            ahead = bg.jumped(i)
            assert type(ahead) is type(bg) and ahead.generator().getstate() == expected.getstate()
        assert bg.generator().getstate() == start.getstate()

    def test_swb_jumps_by_steps(monkeypatch):
        monkeypatch.setitem(bitgenerator._JUMPS, "SWB", (1000, None))
        bg = bitgenerator.SWB(3)
        w = stream_of(bg, 2005)
        assert (bg.jumped(2).random_raw(5) == w[2000:2005]).all()

    @pytest.mark.parametrize("name", ["Cong", "SHR3"])
    def test_jumped_is_refused_where_the_period_is_too_short(name):
        with pytest.raises(ValueError, match="too short"):
            getattr(bitgenerator, name)(1).jumped()

    def test_jumped_never_wraps_around_the_period():
        bg = bitgenerator.MWC1(1)
        most = bitgenerator._JUMPS["MWC1"][1] // 2 ** 40 - 1
        bg.jumped(most)
        with pytest.raises(ValueError, match="at most jumped\\(%d\\)" % most):
            bg.jumped(most + 1)
        for bad, error in ((-1, ValueError), (1.5, TypeError)):
            with pytest.raises(error):
                bg.jumped(bad)

    @pytest.mark.parametrize("size, skipped", [
        ((2 ** 32, 2 ** 32), 2 ** 64), ((3, 0), 0), (numpy.int64(7), 7), ([2, 3], 6), ((), 1),
    ])
    def test_random_raw_skips_exactly_the_size(size, skipped):
        bg = BitGenerator(iterators.KISS())
        assert bg.random_raw(size, output=False) is None
        assert bg.generator().getstate() == iterators.jumped(iterators.KISS(), skipped).getstate()

    @pytest.mark.parametrize("size, error", [((-1, -1), ValueError), (-3, ValueError), (2.5, TypeError),
                                             ((2, 2.5), TypeError), ("3", TypeError)])
    def test_random_raw_refuses_bad_sizes_either_way(size, error):
        bg = BitGenerator(iterators.KISS())
        for output in (True, False):
            with pytest.raises(error):
                bg.random_raw(size, output=output)
        assert bg.generator().getstate() == iterators.KISS().getstate()

    def test_scipy_quasi_monte_carlo_engines_take_it():
        qmc = pytest.importorskip("scipy.stats.qmc")
        import inspect
        keyword = "rng" if "rng" in inspect.signature(qmc.Sobol).parameters else "seed"
        for engine in (qmc.Sobol(2, **{keyword: Generator(bitgenerator.KISS(1))}),
                       qmc.Halton(2, **{keyword: Generator(bitgenerator.KISS(1))}),
                       qmc.LatinHypercube(2, **{keyword: Generator(bitgenerator.KISS(1))})):
            sample = engine.random(8)
            assert sample.shape == (8, 2) and ((0 <= sample) & (sample < 1)).all()
        again = qmc.LatinHypercube(2, **{keyword: Generator(bitgenerator.KISS(1))}).random(8)
        assert (qmc.LatinHypercube(2, **{keyword: Generator(bitgenerator.KISS(1))}).random(8) == again).all()

    def test_numba_draws_through_ctypes(kind):
        numba = pytest.importorskip("numba")
        bg = kind(11)
        w = stream_of(bg, 200)
        c = bg.ctypes
        next_double, next_uint32, state = c.next_double, c.next_uint32, c.state_address

        @numba.njit
        def take(n):
            doubles = numpy.empty(n)
            for i in range(n):
                doubles[i] = next_double(state)
            return doubles, next_uint32(state)

        doubles, word = take(50)
        assert (doubles == recipe_doubles(w[:100])).all() and word == w[100]
