#pragma once

// The players' own deck as it comes from outside: a file in the banks' format (first byte
// even) or a shared deck's link (odd). Merging a text either adds questions that keep every
// rule (trimmed, 1 to 100 characters, one line, nothing invisible or tag-like, no two the same
// once normalised, at most 500) or, refused whole, adds none; a link either gives UTF-8 text
// within its limit or a reason; and what a link carries comes back the same through a new link.

#include <set>

#include "Common.h"
#include "engine/system/Utf8.h"
#include "round/DeckLink.h"
#include "round/OurQuestions.h"
#include "round/QuestionRules.h"

namespace tw::fuzz {

class DeckCheck {
public:
    std::string operator()(std::string_view input) {
        if (input.empty()) return {};
        const bool file = (static_cast<unsigned char>(input[0]) & 1) == 0;
        input.remove_prefix(1);
        if (file) return CheckMerge(input);
        const DeckLink::Decoded d = DeckLink::Decode(input);
        if (!d.text) return d.error.empty() ? "a refused link gave no reason" : "";
        if (d.text->size() > DeckLink::MAX_TEXT_BYTES) return "a link unpacked past its limit";
        if (!utf8::Decode(*d.text)) return "a link gave text that is not UTF-8";
        std::size_t refused = 0;
        const std::vector<std::string> lines = OurQuestions::ParseLines(*d.text, refused);
        const DeckLink::Decoded again = DeckLink::Decode("#deck=" + DeckLink::Encode(lines));
        std::string expected;
        for (const std::string& l : lines)
            expected += l + "\n";
        if (!again.text || *again.text != expected) return "a deck sent on in a new link came back otherwise";
        return CheckMerge(*d.text);
    }

private:
    CountingLogSink quiet;

    static std::string CheckMerge(std::string_view text) {
        OurQuestions deck; // not in a scene: nothing is saved
        deck.MergeText("Kept question\n");
        const OurQuestions::Merge merge = deck.MergeText(text);
        if (merge.refusedWhole() && merge.added != 0) return "a text refused whole added questions";
        if (deck.Count() != 1 + merge.added) return "the deck did not grow by what the merge said it added";
        if (deck.Count() > OurQuestions::MAX_QUESTIONS) return "the deck holds more than its cap";
        std::set<std::string> seen;
        for (const std::string& q : deck.Questions()) {
            std::string clean;
            if (QuestionRules::Check(q, clean) != QuestionRules::Problem::None || clean != q)
                return "a stored question breaks the rules: " + Quote(q, 200);
            if (!seen.insert(QuestionRules::Normalise(q)).second)
                return "two stored questions are the same: " + Quote(q, 200);
        }
        // The same text again adds nothing new.
        if (!merge.refusedWhole() && deck.MergeText(text).added != 0)
            return "a text merged twice added questions twice";
        return {};
    }
};

} // namespace tw::fuzz
