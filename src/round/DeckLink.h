#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// A deck carried in a link's fragment, so that no server ever sees it:
//
//     https://example.com/twinsay/#deck=1.<the deck>
//
// where the deck is its text in the banks' format (UTF-8, one question a line), compressed
// with raw DEFLATE and written in URL-safe Base64 without padding; "1." is the format's
// version. The browser makes such links and opens them; the desktop reads them with
// --import-deck.
class DeckLink {
public:
    static constexpr std::string_view FRAGMENT_KEY = "deck=";
    static constexpr std::string_view VERSION = "1.";
    // Longest link read, and most text a link may unpack to: a full deck of 500 questions of
    // 100 characters of up to 4 bytes, with room to spare.
    static constexpr std::size_t MAX_LINK_BYTES = 256u << 10;
    static constexpr std::size_t MAX_TEXT_BYTES = 256u << 10;

    // The fragment's value for these questions: "1.<compressed text>".
    static std::string Encode(const std::vector<std::string>& questions);
    // `base` (a page's address, its own fragment dropped) with the deck's fragment.
    static std::string Url(std::string_view base, const std::vector<std::string>& questions);

    struct Decoded {
        std::optional<std::string> text; // the deck's text, when the link holds one
        std::string error;               // why not, in a few words
    };
    // Reads a whole link ("https://...#deck=1...."), a fragment ("#deck=..." or "deck=...") or
    // just the value ("1...."). Never throws; the text is checked to be UTF-8, not the
    // questions (OurQuestions does that when they are added).
    static Decoded Decode(std::string_view link);
};

} // namespace tw
