// The one recipe by which two words make a double in [0, 1), for the numpy
// bit generators and ombrix.random (and, through the bit generators, the
// dask arrays of doubles): 53 bits, as numpy's MT19937 and CPython's
// random() make theirs,
//     ((first >> 5) * 67108864.0 + (second >> 6)) / 9007199254740992.0.
#pragma once

#include <cstdint>

namespace ombrix::py {

// The sum above is the 53-bit integer below, which converts exactly, in
// one instruction; the division by 2**53 is exact too.
inline double unit_double(std::uint32_t first, std::uint32_t second) {
    const std::uint64_t bits = std::uint64_t{first >> 5} << 26 | second >> 6;
    return static_cast<double>(static_cast<std::int64_t>(bits)) * 0x1p-53;
}

}  // namespace ombrix::py
