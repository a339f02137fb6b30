#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

// How much of a piece of outside input (a script's argument, a command-line value) a message
// quotes: a message stays one short line whatever was given.
constexpr std::size_t EXCERPT_BYTES = 40;

// `text` for a one-line message: whole when it is at most `limit` bytes, else its first
// `limit` bytes (never cutting a UTF-8 character in two) and "...". Control characters show
// as '?'.
std::string Shortened(std::string_view text, std::size_t limit);
// Shortened(text) in single quotes, followed by the length in bytes when it was cut:
// 'wait 99999...' (1048576 bytes).
std::string Quoted(std::string_view text, std::size_t limit = EXCERPT_BYTES);

} // namespace tw
