#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

// The rules a question of the players' own deck (and any question we ship) is held to, and
// the one way of telling two questions apart that every check uses.
class QuestionRules {
public:
    QuestionRules() = delete;

    // Longest question, in characters (code points), once its spaces are trimmed: it fits the
    // question screen in six lines and a summary row scrolls it in about 18 s.
    static constexpr std::size_t MAX_CHARACTERS = 100;

    enum class Problem {
        None,
        Empty,            // nothing but spaces
        TooLong,          // over MAX_CHARACTERS
        NotUtf8,          // not valid UTF-8
        LineBreak,        // more than one line
        ControlCharacter, // a control, a direction override or an invisible character
        Markup,           // an HTML or XML tag ("<b>", "</script>"): no question needs one
    };

    // Checks a question as a player typed or pasted it. On None, `question` holds it trimmed,
    // with every kind of space made a plain one and runs of spaces made one.
    static Problem Check(std::string_view text, std::string& question);

    // The words of a question as two players would hear them: lowercase, without accents or
    // punctuation, the English articles dropped and single spaces between words. Apostrophes
    // join ("children's" is "childrens"); any other punctuation separates ("pick-up" is
    // "pick up"). Two questions are the same question when these are equal.
    static std::string Normalise(std::string_view question);
};

} // namespace tw
