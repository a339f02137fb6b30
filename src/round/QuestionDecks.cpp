/*
 * Turns the JSON deck index into a list of checked decks and answers lookups from one cached copy.
 * All reloads that copy when the resource generation has changed, and Find, Chosen and Check go
 * through it, so they share one list and one error text. Parse touches no cache and is all or
 * nothing: a single bad entry gives an empty list and a message, not a shortened list.
 */
#include "round/QuestionDecks.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <set>

#include "core/GameSettings.h"
#include "engine/system/Resources.h"

namespace tw {

namespace {

using Json = nlohmann::json;

struct Cache {
    // Starts at the largest 64-bit value, so that the first call of All sees a mismatch with any
    // ordinary generation and loads the index.
    std::uint64_t generation = ~std::uint64_t{0};
    std::vector<QuestionDeck> decks;
    std::string error;
};

Cache& IndexCache() {
    static Cache cache;
    return cache;
}

} // namespace

std::vector<QuestionDeck> QuestionDecks::Parse(std::string_view text, std::string& error) {
    const std::string origin = "deck index '" + std::string(INDEX_PATH) + "'";
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next test rejects together with valid JSON that is not an object, such as a bare
    // array.
    const Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = origin + ": not a JSON object";
        return {};
    }
    const auto list = j.find("decks");
    if (list == j.end() || !list->is_array() || list->empty()) {
        error = origin + ": no list of decks under \"decks\"";
        return {};
    }
    if (list->size() > MAX_DECKS) {
        error = origin + ": more than " + std::to_string(MAX_DECKS) + " decks";
        return {};
    }
    std::vector<QuestionDeck> decks;
    std::set<std::string, std::less<>> ids;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        const std::string where = origin + ", deck " + std::to_string(i + 1);
        // Inside the loop this lambda hides the parameter of the same name. An entry that is not
        // an object takes the entry.end() path, so a bare string in the list is reported as having
        // no "id".
        auto text = [&](const char* key, std::string& out) {
            const auto it = entry.is_object() ? entry.find(key) : entry.end();
            if (it == entry.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
                error = where + ": no \"" + key + "\"";
                return false;
            }
            out = it->get<std::string>();
            return true;
        };
        QuestionDeck deck;
        // Read before the other keys because it decides whether the two bank paths are required;
        // an absent "own" means false.
        if (entry.is_object()) {
            const auto own = entry.find("own");
            if (own != entry.end() && !own->is_boolean()) {
                error = where + ": \"own\" is not true or false";
                return {};
            }
            deck.own = own != entry.end() && own->get<bool>();
        }
        if (!text("id", deck.id) || !text("name", deck.nameSection)) return {};
        // An own deck leaves both paths empty, which is why Check must skip it.
        if (!deck.own && (!text("English", deck.englishBank) || !text("Polish", deck.polishBank))) return {};
        if (!GameSettings::IsDeckId(deck.id)) {
            error = where + ": the id '" + deck.id + "' is not letters, digits and '_'";
            return {};
        }
        if (!ids.insert(deck.id).second) {
            error = where + ": the id '" + deck.id + "' comes twice";
            return {};
        }
        decks.push_back(std::move(deck));
    }
    return decks;
}

const std::vector<QuestionDeck>& QuestionDecks::All(std::string* error) {
    Cache& cache = IndexCache();
    if (cache.generation != Resources::Generation()) {
        // Recorded before loading, so a failed load is remembered too: later calls return the same
        // error without reading the file again until the generation changes.
        cache.generation = Resources::Generation();
        cache.decks.clear();
        cache.error.clear();
        const std::optional<std::string> text = Resources::LoadText(INDEX_PATH, 1u << 20);
        if (!text)
            cache.error = "deck index '" + std::string(INDEX_PATH) + "': no readable file " +
                          (Resources::Root() / INDEX_PATH).generic_string() + ".json";
        else
            cache.decks = Parse(*text, cache.error);
    }
    if (error) *error = cache.error;
    return cache.decks;
}

// The result points into the cached vector, so it must not be kept across a reload of the index.
const QuestionDeck* QuestionDecks::Find(std::string_view id) {
    const std::vector<QuestionDeck>& decks = All();
    for (const QuestionDeck& deck : decks)
        if (deck.id == id) return &deck;
    return decks.empty() ? nullptr : &decks.front();
}

const QuestionDeck* QuestionDecks::Chosen() {
    const GameSettings* settings = GameSettings::instance();
    // Parse refuses an empty id, so with no settings the lookup matches nothing and Find falls
    // back to the first deck.
    return Find(settings ? std::string_view(settings->deck) : std::string_view());
}

std::string QuestionDecks::Check() {
    std::string error;
    const std::vector<QuestionDeck>& decks = All(&error);
    // Parse refuses an empty list, so an empty result here comes with an error text to return.
    if (decks.empty()) return error;
    for (const QuestionDeck& deck : decks) {
        if (deck.own) continue;
        for (const std::string* bank : {&deck.englishBank, &deck.polishBank})
            if (!QuestionsScrObj::Load(*bank, error)) return "deck '" + deck.id + "': " + error;
    }
    return {};
}

} // namespace tw
