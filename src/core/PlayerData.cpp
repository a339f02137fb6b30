#include "core/PlayerData.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>

namespace tw {

namespace {

std::string_view Bool(bool value) {
    return value ? "true" : "false";
}

// Streams the parser's events into a record. Known members are taken from the top-level object
// only; anything nested below it is walked (for the depth limit) and dropped. Returning false
// from any event stops the parser at once.
class RecordReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    PlayerData record;

    bool null() override { return Scalar(); }
    bool boolean(bool value) override {
        if (bool* field = BoolField()) {
            *field = value;
            return true;
        }
        return Scalar();
    }
    bool number_integer(number_integer_t value) override {
        if (IsCurrent("completedGamesNumber")) {
            if (value < std::numeric_limits<std::int32_t>::min() ||
                value > std::numeric_limits<std::int32_t>::max())
                return false;
            record.completedGamesNumber = static_cast<std::int32_t>(value);
            return true;
        }
        return Scalar();
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (IsCurrent("completedGamesNumber")) {
            if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int32_t>::max()))
                return false;
            record.completedGamesNumber = static_cast<std::int32_t>(value);
            return true;
        }
        return Scalar();
    }
    bool number_float(number_float_t, const string_t&) override { return Scalar(); }
    bool string(string_t&) override { return Scalar(); }
    bool binary(binary_t&) override { return false; } // JSON text has no binary values

    bool start_object(std::size_t) override { return Open(); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override {
        if (depth == 0) return false; // the top must be an object
        return Open();
    }
    bool end_array() override { return Close(); }

    bool key(string_t& name) override {
        if (depth != 1) return true;
        if (!seen.insert(name).second) return false; // a member named twice is ambiguous
        current = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    int depth = 0;
    std::string current; // name of the top-level member whose value comes next
    std::set<std::string, std::less<>> seen;

    bool IsCurrent(std::string_view name) const { return depth == 1 && current == name; }

    static bool IsKnown(std::string_view name) {
        return name == "vibration" || name == "sound" || name == "RODOAccepted" ||
               name == "bumpButtonInMainMenu" || name == "completedGamesNumber" || name == "howToPlayWatched";
    }

    bool* BoolField() {
        if (depth != 1) return nullptr;
        if (current == "vibration") return &record.vibration;
        if (current == "sound") return &record.sound;
        if (current == "RODOAccepted") return &record.RODOAccepted;
        if (current == "bumpButtonInMainMenu") return &record.bumpButtonInMainMenu;
        if (current == "howToPlayWatched") return &record.howToPlayWatched;
        return nullptr;
    }

    // A value that fits no field: fine below the top level and for unknown members; for a known
    // member it is the wrong type; as the whole document it is not an object.
    bool Scalar() const {
        if (depth == 0) return false;
        return !(depth == 1 && IsKnown(current));
    }

    bool Open() {
        if (depth == 1 && IsKnown(current)) return false; // a known member holding a container
        if (++depth > PlayerData::MAX_DEPTH) return false;
        return true;
    }

    bool Close() {
        --depth;
        return true;
    }
};

} // namespace

std::string PlayerData::ToJson() const {
    std::string json;
    json.reserve(160);
    json += "{\"vibration\":";
    json += Bool(vibration);
    json += ",\"sound\":";
    json += Bool(sound);
    json += ",\"RODOAccepted\":";
    json += Bool(RODOAccepted);
    json += ",\"bumpButtonInMainMenu\":";
    json += Bool(bumpButtonInMainMenu);
    json += ",\"completedGamesNumber\":";
    json += std::to_string(completedGamesNumber);
    json += ",\"howToPlayWatched\":";
    json += Bool(howToPlayWatched);
    json += '}';
    return json;
}

std::optional<PlayerData> PlayerData::FromJson(std::string_view json) {
    if (json.size() > MAX_JSON_BYTES) return std::nullopt;
    try {
        RecordReader reader;
        // Strict: nothing but white space may follow the object. Comments are not JSON.
        if (!nlohmann::json::sax_parse(json.begin(), json.end(), &reader,
                                       nlohmann::json::input_format_t::json,
                                       /*strict=*/true, /*ignore_comments=*/false))
            return std::nullopt;
        return reader.record;
    } catch (...) {
        // The parser reports errors through the reader; this only catches running out of memory.
        return std::nullopt;
    }
}

} // namespace tw
