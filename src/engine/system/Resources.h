#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// The game's read-only resources, named by path relative to one root folder:
// "Languages/Strings_English" (a text), "questions/Standard_English" (a question bank),
// "RODO_Info" (a template, kept in templates/RODO_Info.json).
//
// The root defaults to the source tree's assets folder (TWINSAY_SOURCE_ASSETS) and is set by
// the app. A resource path is relative and '/'-separated; paths with empty, "." or ".." parts,
// a leading '/', backslashes, colons or control characters are refused, so no resource path
// reaches outside the root.
class Resources {
public:
    // Texts larger than this are refused.
    static constexpr std::size_t MAX_TEXT_BYTES = 8u << 20;
    // Extensions tried, in this order, before the path as given.
    static constexpr std::string_view TEXT_EXTENSIONS[] = {".ini", ".txt", ".json"};

    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    // Changes whenever the root does; caches of loaded resources compare it.
    static std::uint64_t Generation();

    static bool IsValidPath(std::string_view path);

    // The file a text resource names: the root joined with the path plus ".ini", ".txt" or
    // ".json", the first that is a regular file, else the path exactly as given.
    static std::optional<std::filesystem::path> Locate(std::string_view path);
    static bool Exists(std::string_view path) { return Locate(path).has_value(); }
    // The whole text of a resource, or nullopt when the path is refused, nothing is there, it
    // cannot be read or it is larger than maxBytes (the last three are logged as errors, with
    // the path).
    static std::optional<std::string> LoadText(std::string_view path, std::size_t maxBytes = MAX_TEXT_BYTES);

    // Templates live in Root()/templates/NAME.json; NAME may contain folders.
    static std::filesystem::path TemplateFile(std::string_view name);
    static bool TemplateExists(std::string_view name);
    // The text of a template; nullopt with `error` set (not logged) when the name is refused,
    // the file is missing or unreadable, or it is larger than maxBytes.
    static std::optional<std::string> LoadTemplateText(std::string_view name, std::size_t maxBytes,
                                                       std::string& error);
    // The names of all templates under Root()/templates, sorted.
    static std::vector<std::string> TemplateNames();
};

} // namespace tw
