#include "localisation/IniReader.h"

#include <array>

namespace tw {

namespace {

bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The UTF-8 forms of the white space beyond ASCII that is trimmed from lines, keys and values
// (the characters with Unicode's White_Space property).
constexpr std::array<std::string_view, 19> WIDE_SPACE = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// Byte length of the white-space character `text` starts (or, at the back, ends) with; 0 if none.
// In valid UTF-8 a lead byte never appears inside another character, so matching whole byte
// sequences at either end is exact.
std::size_t LeadingSpace(std::string_view text) {
    if (text.empty()) return 0;
    if (IsAsciiSpace(text.front())) return 1;
    if (static_cast<unsigned char>(text.front()) < 0x80) return 0;
    for (std::string_view space : WIDE_SPACE)
        if (text.starts_with(space)) return space.size();
    return 0;
}

std::size_t TrailingSpace(std::string_view text) {
    if (text.empty()) return 0;
    if (IsAsciiSpace(text.back())) return 1;
    if (static_cast<unsigned char>(text.back()) < 0x80) return 0;
    for (std::string_view space : WIDE_SPACE)
        if (text.ends_with(space)) return space.size();
    return 0;
}

std::string_view Trim(std::string_view text) {
    while (std::size_t n = LeadingSpace(text))
        text.remove_prefix(n);
    while (std::size_t n = TrailingSpace(text))
        text.remove_suffix(n);
    return text;
}

} // namespace

bool IniReader::Open(std::string_view text) {
    Close();
    if (text.size() > MAX_TEXT_BYTES) return false;
    if (text.starts_with(BOM)) text.remove_prefix(BOM.size());

    Section* current = nullptr; // null before the first header and after a repeated one
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view raw = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            text.remove_prefix(end + (crlf ? 2 : 1));
        }

        const std::string_view line = Trim(raw);
        if (line.size() >= 3 && line.front() == '[' && line.back() == ']') {
            const std::string_view name = line.substr(1, line.size() - 2);
            auto [it, created] = sections.try_emplace(std::string(name));
            if (created) {
                sectionNames.emplace_back(name);
                current = &it->second;
            } else {
                current = nullptr;
            }
            continue;
        }

        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0 || current == nullptr) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (current->values.try_emplace(std::string(key), value).second) current->keys.emplace_back(key);
    }
    open = true;
    return true;
}

void IniReader::Close() {
    open = false;
    sectionNames.clear();
    sections.clear();
}

std::string IniReader::ReadValue(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const auto s = sections.find(section);
    if (s == sections.end()) return std::string(defaultValue);
    const auto v = s->second.values.find(key);
    if (v == s->second.values.end()) return std::string(defaultValue);
    return v->second;
}

std::vector<std::string> IniReader::KeysOf(std::string_view section) const {
    const auto s = sections.find(section);
    if (s == sections.end()) return {};
    return s->second.keys;
}

} // namespace tw
