// ombrix._bitgen: the C side of ombrix.bitgenerator, numpy's bit-generator
// interface over an ombrix engine.
//
// A stream owns a copy of a generator's engine and a buffer of its next
// values, refilled by the vector kernels. numpy's own BitGenerator base
// keeps a bitgen_t inside each bit generator object, which every inherited
// method and every numpy consumer reads (Generator copies it; ctypes, cffi,
// random_raw and _benchmark read it in place); attach() fills it in with a
// stream and the next_* functions below, once. numpy calls those without
// the interpreter lock, while holding the bit generator's lock. The Python
// side keeps the stream (a capsule that deletes it) alive as long as the
// bit generator object lives.
//
// Python 3 only: numpy's bit generators need it.
#include "../core/capabilities.hpp"
#include "../core/compat.hpp"
#include "../core/doubles.hpp"
#include "../core/lookup.hpp"
#include "../core/ref.hpp"

#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ombrix::py {
namespace {

// numpy's bit generator, as numpy/random/bitgen.h declares it.
struct bitgen_t {
    void* state;
    std::uint64_t (*next_uint64)(void* state);
    std::uint32_t (*next_uint32)(void* state);
    double (*next_double)(void* state);
    std::uint64_t (*next_raw)(void* state);
};

constexpr char stream_name[] = "ombrix._bitgen.stream";
// numpy's name for the capsule over a bit generator's bitgen_t.
constexpr char numpy_capsule_name[] = "BitGenerator";
// Values per refill: enough that the vector kernels' set-up (a jump per
// lane) is a small part of the cost of a value. Even, so that a refill
// made for a double never splits one.
constexpr std::size_t buffer_words = 1 << 15;

struct Stream {
    // buffer[index, buffer_words) are the next values, none when index is
    // buffer_words; start is the engine before buffer[0], engine the engine
    // after buffer[buffer_words - 1]. One load and one compare tell the
    // common case.
    std::size_t index = buffer_words;
    const Capabilities* capabilities;
    PyTypeObject* base;  // the ombrix type whose engine this is
    alignas(64) word buffer[buffer_words];
    alignas(std::max_align_t) unsigned char engine[max_engine_size];
    alignas(std::max_align_t) unsigned char start[max_engine_size];

    bool empty() const { return index == buffer_words; }
    void refill() {
        std::memcpy(start, engine, capabilities->engine_size);
        capabilities->generate(engine, reinterpret_cast<char*>(buffer), buffer_words);
        index = 0;
    }
    // The engine as the values handed out so far leave it.
    void current(void* out) const {
        if (empty()) {
            std::memcpy(out, engine, capabilities->engine_size);
            return;
        }
        std::memcpy(out, start, capabilities->engine_size);
        const std::uint64_t steps = index;
        capabilities->jump(out, &steps, 1, false);
    }
    void reset(const void* from) {
        std::memcpy(engine, from, capabilities->engine_size);
        index = buffer_words;
    }
};

// The calls numpy makes per value are leaves: the common case reads the
// buffer, and the refill, out of line, is the only call they make.
[[gnu::noinline]] word next_after_refill(Stream& stream) {
    stream.refill();
    stream.index = 1;
    return stream.buffer[0];
}

inline word next_word(Stream& stream) {
    const std::size_t i = stream.index;
    if (i < buffer_words) [[likely]] {
        stream.index = i + 1;
        return stream.buffer[i];
    }
    return next_after_refill(stream);
}

[[gnu::noinline]] double next_double_slow(Stream& stream) {
    const word first = next_word(stream);
    return unit_double(first, next_word(stream));
}

// Each on a line of its own: a branch that straddles a 32-byte boundary
// runs from the legacy decoders on many Intel processors (the jump
// conditional code erratum's fix), which costs these calls 10-20%.
#define OMBRIX_HOT_LEAF [[gnu::aligned(64)]]

OMBRIX_HOT_LEAF std::uint32_t next_uint32(void* state) {
    return next_word(*static_cast<Stream*>(state));
}
OMBRIX_HOT_LEAF std::uint64_t next_raw(void* state) {
    return next_word(*static_cast<Stream*>(state));
}
// The first word is the high half.
OMBRIX_HOT_LEAF std::uint64_t next_uint64(void* state) {
    auto& stream = *static_cast<Stream*>(state);
    const std::uint64_t high = next_word(stream);
    return high << 32 | next_word(stream);
}
OMBRIX_HOT_LEAF double next_double(void* state) {
    auto& stream = *static_cast<Stream*>(state);
    const std::size_t i = stream.index;
    if (i + 2 <= buffer_words) [[likely]] {
        stream.index = i + 2;
        return unit_double(stream.buffer[i], stream.buffer[i + 1]);
    }
    return next_double_slow(stream);
}

void delete_stream(PyObject* capsule) {
    delete static_cast<Stream*>(PyCapsule_GetPointer(capsule, stream_name));
}

// The bitgen_t inside a numpy bit generator object, found through the
// capsule numpy's base class makes over it; TypeError where there is none,
// or where it does not lie inside the object.
bitgen_t* numpy_bitgen_of(PyObject* bit_generator) {
    Ref capsule = Ref::steal(PyObject_GetAttrString(bit_generator, "capsule"));
    if (!capsule) return nullptr;
    if (!PyCapsule_IsValid(capsule.get(), numpy_capsule_name)) {
        PyErr_Format(PyExc_TypeError, "%.200s has no numpy bit-generator state",
                     Py_TYPE(bit_generator)->tp_name);
        return nullptr;
    }
    auto* bitgen = static_cast<bitgen_t*>(PyCapsule_GetPointer(capsule.get(), numpy_capsule_name));
    const auto* begin = reinterpret_cast<const char*>(bit_generator);
    const auto* end = begin + Py_TYPE(bit_generator)->tp_basicsize;
    const auto* at = reinterpret_cast<const char*>(bitgen);
    if (at < begin || at + sizeof(bitgen_t) > end) {
        PyErr_Format(PyExc_TypeError, "%.200s's numpy bit-generator state is not its own",
                     Py_TYPE(bit_generator)->tp_name);
        return nullptr;
    }
    return bitgen;
}

// The stream behind a bit generator that attach() filled in.
Stream* stream_of(PyObject* bit_generator) {
    bitgen_t* bitgen = numpy_bitgen_of(bit_generator);
    if (!bitgen) return nullptr;
    if (bitgen->next_raw != next_raw || !bitgen->state) {
        PyErr_Format(PyExc_TypeError, "%.200s is not an ombrix bit generator",
                     Py_TYPE(bit_generator)->tp_name);
        return nullptr;
    }
    return static_cast<Stream*>(bitgen->state);
}

// The generator's type must be the stream's own (or derive from it).
bool same_type(const Stream& stream, PyObject* generator) {
    PyTypeObject* base = nullptr;
    if (capabilities_of(Py_TYPE(generator), &base) == stream.capabilities) return true;
    PyErr_Format(PyExc_TypeError, "this bit generator holds a %.100s, not a %.200s",
                 stream.base->tp_name, Py_TYPE(generator)->tp_name);
    return false;
}

PyObject* new_stream(PyObject*, PyObject* object) {
    Generator generator{object};
    if (!generator.check_own_step("BitGenerator")) return nullptr;
    auto* stream = new (std::nothrow) Stream;
    if (!stream) return PyErr_NoMemory();
    stream->capabilities = generator.capabilities;
    stream->base = generator.base;
    generator.capabilities->load(object, stream->engine);
    PyObject* capsule = PyCapsule_New(stream, stream_name, delete_stream);
    if (!capsule) delete stream;
    return capsule;
}

// attach(bit_generator, stream): fills in the bitgen_t of a numpy bit
// generator whose base class has just been initialised. Once only: numpy
// Generators copy the bitgen_t, so its stream must never change.
PyObject* attach(PyObject*, PyObject* args) {
    PyObject *bit_generator, *capsule;
    if (!PyArg_ParseTuple(args, "OO:attach", &bit_generator, &capsule)) return nullptr;
    auto* stream = static_cast<Stream*>(PyCapsule_GetPointer(capsule, stream_name));
    if (!stream) return nullptr;
    bitgen_t* bitgen = numpy_bitgen_of(bit_generator);
    if (!bitgen) return nullptr;
    if (bitgen->state) {
        PyErr_SetString(PyExc_RuntimeError, "this bit generator already has its stream");
        return nullptr;
    }
    *bitgen = {stream, next_uint64, next_uint32, next_double, next_raw};
    Py_RETURN_NONE;
}

// store(bit_generator, generator): the generator takes the stream's current
// state.
PyObject* store_into(PyObject*, PyObject* args) {
    PyObject *bit_generator, *generator;
    if (!PyArg_ParseTuple(args, "OO:store", &bit_generator, &generator)) return nullptr;
    Stream* stream = stream_of(bit_generator);
    if (!stream || !same_type(*stream, generator)) return nullptr;
    alignas(std::max_align_t) unsigned char engine[max_engine_size];
    stream->current(engine);
    stream->capabilities->store(generator, engine);
    Py_RETURN_NONE;
}

// load(bit_generator, generator): the stream starts again from the
// generator's state.
PyObject* load_from(PyObject*, PyObject* args) {
    PyObject *bit_generator, *generator;
    if (!PyArg_ParseTuple(args, "OO:load", &bit_generator, &generator)) return nullptr;
    Stream* stream = stream_of(bit_generator);
    if (!stream || !same_type(*stream, generator)) return nullptr;
    alignas(std::max_align_t) unsigned char engine[max_engine_size];
    stream->capabilities->load(generator, engine);
    stream->reset(engine);
    Py_RETURN_NONE;
}

// skip(bit_generator, count) -> whether the buffer held the next `count`
// values, which are then passed over; otherwise nothing changes, and the
// caller jumps. Short skips keep the buffer rather than refill it.
PyObject* skip(PyObject*, PyObject* args) {
    PyObject* bit_generator;
    unsigned long long count;
    if (!PyArg_ParseTuple(args, "OK:skip", &bit_generator, &count)) return nullptr;
    Stream* stream = stream_of(bit_generator);
    if (!stream) return nullptr;
    if (count > buffer_words - stream->index) Py_RETURN_FALSE;
    stream->index += static_cast<std::size_t>(count);
    Py_RETURN_TRUE;
}

// Words to 8-byte items, zero-extended.
void widen(const word* in, std::uint64_t* out, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi32(w, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 2), _mm_unpackhi_epi32(w, zero));
    }
#endif
    for (; i < n; ++i) out[i] = in[i];
}

// The engine's next n values into out[0, n), one word to each 8-byte item,
// a buffer's worth at a time (the buffer holds nothing still to be handed
// out when this runs): the words stay in cache between the kernel writing
// them and their widening, and each piece's kernel set-up is the one the
// refills use.
void widen_from_engine(Stream& stream, std::uint64_t* out, std::size_t n) {
    if (n == 0) return;  // the buffer still holds values to hand out
    while (n > 0) {
        const std::size_t count = n < buffer_words ? n : buffer_words;
        stream.capabilities->generate(stream.engine, reinterpret_cast<char*>(stream.buffer), count);
        widen(stream.buffer, out, count);
        out += count;
        n -= count;
    }
    stream.index = buffer_words;
}

// raw(bit_generator, out): the next len(out) values into a writable
// C-contiguous buffer of 8-byte items, one word each; the buffered values
// first, then straight from the engine.
PyObject* raw(PyObject*, PyObject* args) {
    PyObject *bit_generator, *out;
    if (!PyArg_ParseTuple(args, "OO:raw", &bit_generator, &out)) return nullptr;
    Stream* stream = stream_of(bit_generator);
    if (!stream) return nullptr;
    Py_buffer view;
    if (PyObject_GetBuffer(out, &view, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) < 0)
        return nullptr;
    if (view.itemsize != 8) {
        PyBuffer_Release(&view);
        PyErr_SetString(PyExc_TypeError, "raw() needs a buffer of 8-byte items");
        return nullptr;
    }
    auto* values = static_cast<std::uint64_t*>(view.buf);
    std::size_t n = static_cast<std::size_t>(view.len / 8);
    while (n > 0 && !stream->empty()) {
        *values++ = stream->buffer[stream->index++];
        --n;
    }
    widen_from_engine(*stream, values, n);
    PyBuffer_Release(&view);
    Py_RETURN_NONE;
}

PyMethodDef functions[] = {
    {"stream", new_stream, METH_O,
     "stream(generator) -> a new stream over a copy of an ombrix generator's state."},
    {"attach", attach, METH_VARARGS,
     "attach(bit_generator, stream): numpy's state of the bit generator draws from the stream."},
    {"store", store_into, METH_VARARGS,
     "store(bit_generator, generator): the generator takes the stream's current state."},
    {"load", load_from, METH_VARARGS,
     "load(bit_generator, generator): the stream starts again from the generator's state."},
    {"skip", skip, METH_VARARGS,
     "skip(bit_generator, count) -> whether the buffered values covered count, now passed over."},
    {"raw", raw, METH_VARARGS,
     "raw(bit_generator, out): the next values into a buffer of 8-byte items."},
    {nullptr, nullptr, 0, nullptr},
};

ModuleDefinition definition = {"_bitgen", "ombrix._bitgen", functions};

PyObject* initialise_module() {
    if (!intern_capabilities_key()) return nullptr;
    // The generator types carry the capabilities: load their module first.
    Ref generators = Ref::steal(PyImport_ImportModule("ombrix.iterators._iterators_zinthe"));
    if (!generators) return nullptr;
    return create_module(definition);
}

}  // namespace
}  // namespace ombrix::py

OMBRIX_MODULE_ENTRY(_bitgen) {
    PyObject* module = ombrix::py::initialise_module();
    OMBRIX_MODULE_RETURN(module);
}
