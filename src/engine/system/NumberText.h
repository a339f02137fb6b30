#pragma once

// Pieces of the C++20 library that the browser's toolchain (libc++ 13) lacks, in one place:
// std::bit_cast, and std::to_chars / std::from_chars for floating-point numbers. Where the
// library has them, these are the library's own.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace tw {

// The bits of `from` read as a To (std::bit_cast where the library has it).
template <class To, class From> To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Reads all of `text` as a decimal number ("1.5", "-2", "3e2"; no leading space, no "+",
// no hexadecimal, whatever the C locale says). False, with `out` untouched, otherwise.
bool ParseDecimal(std::string_view text, double& out);

// The shortest decimal that reads back as the same float (0.92f is 0.92, not
// 0.9200000166893005), as a double.
double ShortestDecimal(float value);

} // namespace tw
