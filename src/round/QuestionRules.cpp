#include "round/QuestionRules.h"

#include <optional>
#include <vector>

#include "engine/system/Utf8.h"

namespace tw {

namespace {

// Spaces of every width, each read as a plain space.
bool IsSpace(char32_t cp) {
    return cp == U' ' || cp == U'\t' || cp == 0xA0 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

bool IsLineBreak(char32_t cp) {
    return cp == U'\n' || cp == U'\r' || cp == 0x0B || cp == 0x0C || cp == 0x85 || cp == 0x2028 ||
           cp == 0x2029;
}

// Controls, marks that change the direction of the text around them, and characters that
// show nothing: a question holding one could read otherwise than it looks.
bool IsControlOrInvisible(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || cp == 0x061C ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) ||
           (cp >= 0xE000 && cp <= 0xF8FF);
}

// A letter or digit, lowercased and without its accent: Polish letters in both cases and the
// accented Latin letters we borrow ("cliché"). Zero for punctuation and other symbols.
// clang-format off
char32_t FoldLetter(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp - 'A' + 'a';
    if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9')) return cp;
    switch (cp) {
    case U'ą': case U'Ą': case U'á': case U'Á': case U'à': case U'À': case U'â': case U'Â': case U'ä': case U'Ä':
        return 'a';
    case U'ć': case U'Ć': case U'ç': case U'Ç':
        return 'c';
    case U'ę': case U'Ę': case U'é': case U'É': case U'è': case U'È': case U'ê': case U'Ê': case U'ë': case U'Ë':
        return 'e';
    case U'í': case U'Í': case U'ï': case U'Ï':
        return 'i';
    case U'ł': case U'Ł':
        return 'l';
    case U'ń': case U'Ń': case U'ñ': case U'Ñ':
        return 'n';
    case U'ó': case U'Ó': case U'ö': case U'Ö': case U'ô': case U'Ô':
        return 'o';
    case U'ś': case U'Ś':
        return 's';
    case U'ú': case U'Ú': case U'ü': case U'Ü':
        return 'u';
    case U'ź': case U'Ź': case U'ż': case U'Ż':
        return 'z';
    default:
        break;
    }
    // Any other letter of another script stays as it is; Latin-1 and general punctuation,
    // × and ÷ do not count as letters.
    const bool punctuation = cp < 0xC0 || cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x206F) ||
                             (cp >= 0x3000 && cp <= 0x303F);
    return punctuation ? 0 : cp;
}
// clang-format on

bool IsArticle(std::string_view word) {
    return word == "a" || word == "an" || word == "the";
}

} // namespace

QuestionRules::Problem QuestionRules::Check(std::string_view text, std::string& question) {
    question.clear();
    const std::optional<std::u32string> cps = utf8::Decode(text);
    if (!cps) return Problem::NotUtf8;
    std::u32string clean;
    for (const char32_t cp : *cps) {
        if (IsLineBreak(cp)) return Problem::LineBreak;
        if (IsSpace(cp)) {
            if (!clean.empty() && clean.back() != U' ') clean.push_back(U' ');
            continue;
        }
        if (IsControlOrInvisible(cp)) return Problem::ControlCharacter;
        clean.push_back(cp);
    }
    if (!clean.empty() && clean.back() == U' ') clean.pop_back();
    if (clean.empty()) return Problem::Empty;
    for (std::size_t i = 0; i + 1 < clean.size(); ++i) {
        const char32_t next = clean[i + 1];
        if (clean[i] == U'<' && ((next >= U'a' && next <= U'z') || (next >= U'A' && next <= U'Z') ||
                                 next == U'/' || next == U'!' || next == U'?'))
            return Problem::Markup;
    }
    if (clean.size() > MAX_CHARACTERS) return Problem::TooLong;
    question = utf8::Encode(clean);
    return Problem::None;
}

std::string QuestionRules::Normalise(std::string_view question) {
    const std::u32string cps = utf8::Decode(question).value_or(std::u32string());
    std::vector<std::string> words(1);
    for (const char32_t cp : cps) {
        if (cp == U'\'' || cp == U'\u2019') continue;
        const char32_t folded = FoldLetter(cp);
        if (folded == 0) {
            if (!words.back().empty()) words.emplace_back();
        } else {
            utf8::Append(words.back(), folded);
        }
    }
    std::string out;
    for (const std::string& word : words) {
        if (word.empty() || IsArticle(word)) continue;
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

} // namespace tw
