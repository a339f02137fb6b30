#pragma once

// The settings file and the deck index, the two small JSON files beside the banks: any text
// parses or is refused without throwing; settings that parse hold only values the game knows
// and, written back, read back as themselves, keys of a later version included; a deck index
// that parses holds only usable decks (ids of letters, digits and '_', unique, every field
// set), and a refused one gives a reason and no deck. The first byte picks the file: even for
// the settings, odd for the deck index.

#include <set>

#include "Common.h"
#include "core/GameSettings.h"
#include "round/QuestionDecks.h"

namespace tw::fuzz {

class SettingsCheck {
public:
    std::string operator()(std::string_view input) {
        if (input.empty()) return {};
        const bool settingsFile = (static_cast<unsigned char>(input[0]) & 1) == 0;
        input.remove_prefix(1);
        return settingsFile ? CheckSettings(input) : CheckDeckIndex(input);
    }

private:
    CountingLogSink quiet;

    static std::string CheckSettings(std::string_view text) {
        GameSettings settings;
        std::string error;
        if (!settings.Parse(text, error)) {
            if (error.empty()) return "a refused settings text gave no reason";
            if (!settings.deck.empty() || settings.language != GameSettings::LANGUAGE_DEVICE)
                return "a refused settings text left values other than the defaults";
            return {};
        }
        if (!settings.deck.empty() && !GameSettings::IsDeckId(settings.deck))
            return "the deck '" + settings.deck + "' is no deck id";
        if (settings.language != "Device" && settings.language != "English" && settings.language != "Polish")
            return "the language '" + settings.language + "' is none of the game's";
        const std::string written = settings.ToJson();
        GameSettings again;
        if (!again.Parse(written, error)) return "the settings written back are refused: " + error;
        if (again.deck != settings.deck || again.language != settings.language)
            return "the settings written back read back otherwise: " + written;
        if (again.ToJson() != written) return "writing the settings twice gives two texts: " + written;
        return {};
    }

    static std::string CheckDeckIndex(std::string_view text) {
        std::string error;
        const std::vector<QuestionDeck> decks = QuestionDecks::Parse(text, error);
        if (decks.empty()) return error.empty() ? "a refused deck index gave no reason" : "";
        if (!error.empty()) return "a deck index was read and refused at once: " + error;
        if (decks.size() > QuestionDecks::MAX_DECKS) return "more decks than the limit";
        std::set<std::string> ids;
        for (const QuestionDeck& deck : decks) {
            if (!GameSettings::IsDeckId(deck.id)) return "the deck id '" + deck.id + "' is no deck id";
            if (!ids.insert(deck.id).second) return "the deck id '" + deck.id + "' comes twice";
            if (deck.nameSection.empty() || deck.englishBank.empty() || deck.polishBank.empty())
                return "the deck '" + deck.id + "' lacks a field";
        }
        return {};
    }
};

} // namespace tw::fuzz
