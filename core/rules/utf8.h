// SPDX-License-Identifier: GPL-3.0-or-later
// File names read as UTF-8 one code point at a time. A name is bytes, and not every name is
// UTF-8: each byte that does not begin a valid sequence is kept apart, to stand for itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorbix {

// What nextCodePoint() gives for a byte that is not part of a valid UTF-8 sequence.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point of the UTF-8 sequence at `at`, which is moved past it; an invalid byte, a
// sequence cut short, one too long for its value or a surrogate is kNotUtf8 and moves by one
// byte, so that each such byte stands for itself.
char32_t nextCodePoint(std::string_view s, std::size_t& at);

// Appends the UTF-8 sequence of the code point `cp`.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace quorbix
