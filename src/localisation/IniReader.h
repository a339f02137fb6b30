#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// Reads the string tables: UTF-8 text in INI layout, parsed once by Open and then answered
// from memory. The layout rules every language file follows:
//
//  1. Lines end at LF, CR or CRLF; a UTF-8 byte-order mark at the very start is dropped. Each
//     line is trimmed of Unicode white space at both ends (U+0009..U+000D, U+0020, U+0085,
//     U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
//  2. A trimmed line of at least 3 characters that starts with '[' and ends with ']' is a
//     section header; the name is everything between the brackets, blanks included
//     ("[ A ]" names " A "). A header is never a key-value line, even with '=' inside.
//  3. Any other line whose first '=' has at least one character before it is a key-value line:
//     key = text before the first '=', trimmed; value = the rest, trimmed (may be empty; later
//     '=' belong to it).
//  4. Everything else is ignored: blank lines, lines without '=', lines starting with '=',
//     "[]". There are no comments.
//  5. A key-value line belongs to the header above it; lines before the first header are
//     ignored.
//  6. The first header of a name creates the section. A repeated header does not reopen it:
//     key-value lines after it are ignored up to the next header of a new name. Within a
//     section the first line of a key wins.
//  7. Names and keys are compared byte for byte (case-sensitive).
//  8. A section or key the text does not define gives the caller's default.
class IniReader {
public:
    // Longer texts are refused; the shipped tables are a few kilobytes.
    static constexpr std::size_t MAX_TEXT_BYTES = 4u << 20;

    // Parses `text`, replacing any table read before. A text longer than MAX_TEXT_BYTES is
    // refused: the table is left empty, the reader is not open, and the result is false.
    bool Open(std::string_view text);
    // Drops the table. The reader never writes anything.
    void Close();
    bool IsOpen() const { return open; }

    std::string ReadValue(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const;
    // Section names in the order of their first headers.
    const std::vector<std::string>& SectionNames() const { return sectionNames; }
    // Keys of a section in the order of their first lines; empty for an unknown section.
    std::vector<std::string> KeysOf(std::string_view section) const;

private:
    struct Section {
        std::vector<std::string> keys;
        std::map<std::string, std::string, std::less<>> values;
    };

    bool open = false;
    std::vector<std::string> sectionNames;
    std::map<std::string, Section, std::less<>> sections;
};

} // namespace tw
