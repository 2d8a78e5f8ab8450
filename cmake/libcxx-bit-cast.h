// std::bit_cast where the standard library leaves it out: Emscripten 3.1.6's
// libc++ does, though its clang has the builtin that libc++ builds it on.
// Included ahead of every source of the browser build
// (src/platform/web/sources.cmake); the tests compare bit patterns with it.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From), "bit_cast between types of different sizes");
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
