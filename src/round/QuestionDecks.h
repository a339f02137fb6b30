#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "localisation/SystemLanguage.h"
#include "round/QuestionsScrObj.h"

namespace tw {

// One deck of the quick game: a name in the string tables and a question bank per language.
struct QuestionDeck {
    std::string id;          // how the settings file names it: letters, digits, '_'
    std::string nameSection; // the string-table section of its name
    std::string englishBank; // resource paths of its banks
    std::string polishBank;
    // The players' own deck (OurQuestions): no banks of its own in the assets.
    bool own = false;

    // The resource path of the bank for a game language: English for English, Polish for any
    // other (as the round picks its bank).
    const std::string& BankFor(SystemLanguage language) const {
        return language == SystemLanguage::English ? englishBank : polishBank;
    }
};

// The decks the quick-game lobby offers, in the order it shows them, read from the index
// "questions/Decks" (assets/questions/Decks.json):
//
//     {"decks": [{"id": "Mixed", "name": "Deck_Mixed",
//                 "English": "questions/Standard_English", "Polish": "questions/Standard_Polish"},
//                ...,
//                {"id": "Ours", "name": "Deck_Ours", "own": true}]}
//
// An "own" deck is the players' own (OurQuestions), the same in both languages.
// The first deck is the default. A new deck is two bank files, a line here and a name in each
// string table; no code. The index is read once and kept (until the resource root changes).
class QuestionDecks {
public:
    static constexpr std::string_view INDEX_PATH = "questions/Decks";
    static constexpr std::size_t MAX_DECKS = 32;

    // The shipped decks; empty (with `error`) when the index cannot be used.
    static const std::vector<QuestionDeck>& All(std::string* error = nullptr);
    // The deck of that id, or the default deck for an id that names none (an empty one, a
    // deck no longer shipped); null only when there are no decks.
    static const QuestionDeck* Find(std::string_view id);
    // The deck chosen in the settings (the default when nothing was chosen).
    static const QuestionDeck* Chosen();

    // Reads an index's text; empty with `error` when it is not one (not JSON, a deck without
    // an id, a name or both banks, an id twice, too many decks).
    static std::vector<QuestionDeck> Parse(std::string_view text, std::string& error);
    // Checks the index and loads every deck's banks; the first problem, or empty. Run at
    // start-up beside the template check, so that a broken deck stops the game with its file
    // named instead of failing in the lobby.
    static std::string Check();
};

} // namespace tw
