#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::utf8 {

// The code points of a UTF-8 text, or none when it is not valid UTF-8 (overlong forms,
// surrogates and code points above U+10FFFF included).
std::optional<std::u32string> Decode(std::string_view text);
// Appends the UTF-8 form of a code point.
void Append(std::string& out, char32_t cp);
std::string Encode(std::u32string_view text);

} // namespace tw::utf8
