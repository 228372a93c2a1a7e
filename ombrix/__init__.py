"""ombrix: classic 32-bit pseudo-random number generators."""
import os
import sys

__version__ = "0.2.0"


def get_include():
    # type: () -> str
    """The folder that holds the C++ engine headers (``<ombrix/...>``), for
    building C++ extensions against them."""
    here = os.path.dirname(os.path.abspath(__file__))
    installed = os.path.join(here, "include")
    if os.path.isdir(installed):
        return installed
    # A source checkout: the headers sit beside the package.
    return os.path.join(os.path.dirname(here), "include")


def __getattr__(name):
    # ombrix.random on first use (Python 3.7 and later): libraries that
    # take the top-level package of a bit generator's type for its array
    # library (dask) look for ombrix.random.default_rng there.
    if name == "random":
        import importlib

        return importlib.import_module("ombrix.random")
    numpy = sys.modules.get("numpy")
    if numpy is not None and hasattr(numpy, name):
        # dask.array.random's Generator.permutation asks the package of the
        # bit generator's type for numpy's functions.
        raise AttributeError(
            "module 'ombrix' has no attribute %r: ombrix is not an array library, which dask "
            "takes the package of a bit generator's type for (dask.array.random's "
            "Generator.permutation); use ombrix.dask for dask arrays of a generator's stream, "
            "or numpy.random.Generator(bit_generator) for numpy's methods" % name)
    raise AttributeError("module 'ombrix' has no attribute %r" % name)
