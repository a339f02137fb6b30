#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tw::deflate {

// Raw DEFLATE (RFC 1951, no zlib or gzip wrapper): what a browser's CompressionStream and
// DecompressionStream call "deflate-raw". Compress makes fixed-Huffman blocks with matches
// found in a 32 KiB window; Decompress reads any valid stream (stored, fixed and dynamic
// blocks).
std::string Compress(std::string_view data);

// The data of a raw DEFLATE stream, or nullopt when it is malformed, ends early, has bytes
// after its last block, or would give more than maxBytes (checked as it goes: a small stream
// that would inflate to gigabytes stops at the limit).
std::optional<std::string> Decompress(std::string_view stream, std::size_t maxBytes);

// Base64 with the URL-safe alphabet ('-' and '_'), without padding, and back; decoding takes
// padding or none and refuses any other character.
std::string ToBase64Url(std::string_view bytes);
std::optional<std::string> FromBase64Url(std::string_view text);

} // namespace tw::deflate
