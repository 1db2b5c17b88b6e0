// Included first in every file of the web edition. Debian's emscripten 3.1.6 comes with
// libc++ 13, which lacks two C++20 pieces the program uses; these stand in for them there.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) To bit_cast(const From& from)
noexcept {
  To to;
  memcpy(&to, &from, sizeof(To));
  return to;
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
namespace std::ranges {
inline constexpr struct {
  template <class Range, class Predicate>
  constexpr bool operator()(Range&& range, Predicate predicate) const {
    return std::all_of(std::begin(range), std::end(range), predicate);
  }
} all_of{};
}  // namespace std::ranges
#endif
