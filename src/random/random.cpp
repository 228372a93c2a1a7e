// ombrix._random: the C side of ombrix.random. A Source draws from one
// ombrix generator, stepping the generator object itself, and offers the two
// methods random.Random builds all the others on, random() and
// getrandbits(k), as built-in methods: ombrix.random.Random binds them onto
// each instance, so that r.random() is one dictionary lookup and one C call.
//
// It knows no generator type of its own: each type's capabilities
// (src/core/capabilities.hpp) step the object in place.
#include "../core/capabilities.hpp"
#include "../core/compat.hpp"
#include "../core/doubles.hpp"
#include "../core/lookup.hpp"
#include "../core/ref.hpp"

#include <bit>
#include <cstdint>
#include <memory>

namespace ombrix::py {
namespace {

struct SourceObject {
    PyObject_HEAD
    PyObject* generator;  // owned
    const Capabilities* capabilities;
    PyTypeObject* base;     // the ombrix type the generator is, or derives from
    iternextfunc own_next;  // its step, as the interpreter's next() calls it
    // The subclass last looked at (compared, never dereferenced), its
    // version tag then, and whether its __next__ was its own.
    PyTypeObject* seen_type;
    unsigned int seen_tag;
    bool seen_overrides;
};

SourceObject& source_of(PyObject* self) { return *reinterpret_cast<SourceObject*>(self); }

// Whether a Python subclass's own __next__ replaces the ombrix type's step.
// Where the interpreter's next() calls the type's own step, it does not.
// Otherwise the test is fill()'s (src/core/lookup.hpp): Python 3 gives a
// subclass a next-value slot that calls whatever __next__ it finds, even the
// type's own. The answer for a subclass holds while its version tag does, so
// a call normally costs a comparison or two; a class that gains or loses a
// __next__, or whose base does, gets a new tag.
int overridden(SourceObject& source, PyObject* generator) {
    PyTypeObject* type = Py_TYPE(generator);
    if (type->tp_iternext == source.own_next) return 0;
    const unsigned int tag = type_version_tag(type);
    if (type == source.seen_type && tag != 0 && tag == source.seen_tag)
        return source.seen_overrides;
    const int found = overrides_next(generator, source.base);
    if (found < 0) return -1;
    // The lookups have given the class a tag, if it can have one.
    source.seen_type = type;
    source.seen_tag = type_version_tag(type);
    source.seen_overrides = found;
    return found;
}

// The generator's next `count` values: stepped in place as the ombrix type
// steps, or by the interpreter's next() where a subclass has its own
// __next__ (whose values are checked as fill() checks them).
bool next_words(SourceObject& source, word* out, std::size_t count) {
    PyObject* generator = source.generator;
    const int by_call = overridden(source, generator);
    if (by_call < 0) return false;
    if (!by_call) {
        source.capabilities->step(generator, out, count);
        return true;
    }
    Ref held = Ref::borrow(generator);
    for (std::size_t i = 0; i < count; ++i)
        if (!next_by_call(held.get(), out[i])) return false;
    return true;
}

PyObject* source_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
    if (kwds && PyDict_Size(kwds) > 0) {
        PyErr_SetString(PyExc_TypeError, "Source() takes no keyword arguments");
        return nullptr;
    }
    PyObject* object;
    if (!PyArg_UnpackTuple(args, "Source", 1, 1, &object)) return nullptr;
    Generator generator{object};
    if (!generator.check("Random")) return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    SourceObject& source = source_of(self);
    Py_INCREF(object);
    source.generator = object;
    source.capabilities = generator.capabilities;
    source.base = generator.base;
    source.own_next = generator.base->tp_iternext;
    return self;
}

// A source holds its generator, which may hold (through a subclass's
// attributes) the Random that holds the source: the cycle is the
// collector's to find.
int source_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(source_of(self).generator);
    return 0;
}

int source_clear(PyObject* self) {
    Py_CLEAR(source_of(self).generator);
    return 0;
}

void source_dealloc(PyObject* self) {
    PyObject_GC_UnTrack(self);
    source_clear(self);
    Py_TYPE(self)->tp_free(self);
}

// A source that the collector has cleared (only ever seen from a finaliser
// that revives it) has nothing to draw from.
bool has_generator(SourceObject& source) {
    if (source.generator) return true;
    PyErr_SetString(PyExc_ValueError, "this source's generator has been released");
    return false;
}

// A double from two words, by the recipe the numpy bit generators share.
PyObject* source_random(PyObject* self) {
    SourceObject& source = source_of(self);
    word w[2];
    if (!has_generator(source) || !next_words(source, w, 2)) return nullptr;
    return PyFloat_FromDouble(unit_double(w[0], w[1]));
}

// The k of getrandbits(k): an integer, or anything with __index__, from 0 to
// the largest Py_ssize_t (OverflowError above it).
bool read_bit_count(PyObject* bits, Py_ssize_t& k) {
    Ref index = Ref::steal(PyNumber_Index(bits));
    if (!index) return false;
    k = is_native_int(index.get()) ? native_int_value(index.get()) : PyLong_AsSsize_t(index.get());
    if (k == -1 && PyErr_Occurred()) {
        if (integer_sign(index.get()) >= 0) return false;
        PyErr_Clear();  // below the range: refused as negative, as any negative is
    }
    if (k >= 0) return true;
    PyErr_SetString(PyExc_ValueError, "number of bits must be non-negative");
    return false;
}

// k bits laid out as CPython's Mersenne Twister lays them: k <= 32 takes the
// top k bits of one word; for more, the first word is the least significant
// 32 bits, the next the 32 above them, and so on, the last word giving its
// top bits. getrandbits(0) is 0 and takes no word.
PyObject* source_getrandbits(PyObject* self, PyObject* bits) {
    SourceObject& source = source_of(self);
    Py_ssize_t k;
    if (!read_bit_count(bits, k)) return nullptr;
    if (k == 0) return PyLong_FromLong(0);
    if (!has_generator(source)) return nullptr;
    if (k <= 32) {
        word w;
        if (!next_words(source, &w, 1)) return nullptr;
        return PyLong_FromUnsignedLong(w >> (32 - k));
    }
    if (k <= 64) {
        word w[2];
        if (!next_words(source, w, 2)) return nullptr;
        const std::uint64_t high = w[1] >> (64 - k);
        return PyLong_FromUnsignedLongLong(high << 32 | w[0]);
    }
    const std::size_t count = (static_cast<std::size_t>(k) - 1) / 32 + 1;
    std::unique_ptr<word[], void (*)(void*)> words(
        static_cast<word*>(PyMem_Malloc(count * sizeof(word))), PyMem_Free);
    if (!words) return PyErr_NoMemory();
    if (!next_words(source, words.get(), count)) return nullptr;
    words[count - 1] >>= 32 * count - static_cast<std::size_t>(k);
    // The words as little-endian bytes, which is what the conversion reads.
    if constexpr (std::endian::native != std::endian::little)
        for (std::size_t i = 0; i < count; ++i) {
            const word w = words[i];
            words[i] = w >> 24 | (w >> 8 & 0xFF00) | (w << 8 & 0xFF0000) | w << 24;
        }
    return _PyLong_FromByteArray(reinterpret_cast<const unsigned char*>(words.get()),
                                 count * sizeof(word), /*little_endian=*/1, /*is_signed=*/0);
}

PyObject* source_generator(PyObject* self, void*) {
    PyObject* generator = source_of(self).generator;
    if (!generator) generator = Py_None;
    Py_INCREF(generator);
    return generator;
}

constexpr char random_name[] = "random";
using RandomMethod = NoArguments<random_name, source_random>;

PyMethodDef source_methods[] = {
    {"random", RandomMethod::entry(), RandomMethod::flags,
     "random() -> the next float in [0.0, 1.0), from the generator's next two words."},
    {"getrandbits", source_getrandbits, METH_O,
     "getrandbits(k) -> a non-negative int of k bits, from the generator's next\n"
     "ceil(k / 32) words."},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef source_getset[] = {
    {table_text("generator"), source_generator, nullptr,
     table_text("The ombrix generator that this source draws from."), nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject source_type = {};

bool ready_source_type() {
    if (source_type.tp_flags & Py_TPFLAGS_READY) return true;  // a second import
    init_static_object(source_type);
    source_type.tp_name = "ombrix._random.Source";
    source_type.tp_basicsize = sizeof(SourceObject);
    source_type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    source_type.tp_doc =
        "Source(generator)\n\n"
        "Draws from an ombrix generator, moving the generator itself: the core\n"
        "of ombrix.random.Random.";
    source_type.tp_new = source_new;
    source_type.tp_dealloc = source_dealloc;
    source_type.tp_traverse = source_traverse;
    source_type.tp_clear = source_clear;
    source_type.tp_free = PyObject_GC_Del;
    source_type.tp_methods = source_methods;
    source_type.tp_getset = source_getset;
    return PyType_Ready(&source_type) == 0;
}

PyMethodDef no_functions[] = {{nullptr, nullptr, 0, nullptr}};
ModuleDefinition definition = {"_random", "ombrix._random", no_functions};

PyObject* initialise_module() {
    if (!intern_capabilities_key() || !ready_source_type()) return nullptr;
    Ref module = Ref::steal(create_module(definition));
    if (!module) return nullptr;
    Py_INCREF(&source_type);  // the module's reference, which AddObject takes
    if (PyModule_AddObject(module.get(), "Source", reinterpret_cast<PyObject*>(&source_type)) < 0) {
        Py_DECREF(&source_type);
        return nullptr;
    }
    return module.release();
}

}  // namespace
}  // namespace ombrix::py

OMBRIX_MODULE_ENTRY(_random) {
    PyObject* module = ombrix::py::initialise_module();
    OMBRIX_MODULE_RETURN(module);
}
