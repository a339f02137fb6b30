#include "engine/system/Resources.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "engine/system/Log.h"

#ifndef TWINSAY_SOURCE_ASSETS
#define TWINSAY_SOURCE_ASSETS "assets"
#endif

namespace tw {

namespace {

std::filesystem::path& RootStorage() {
    static std::filesystem::path root = TWINSAY_SOURCE_ASSETS;
    return root;
}

std::uint64_t generation = 1;

bool IsRegularFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

enum class ReadStatus { Ok, Unreadable, TooLarge };

// Reads at most maxBytes; one byte more means the file is too large (it may have grown since
// its size was asked).
ReadStatus ReadLimited(const std::filesystem::path& file, std::size_t maxBytes, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return ReadStatus::Unreadable;
    out.clear();
    char buffer[16384];
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (out.size() + got > maxBytes) return ReadStatus::TooLarge;
        out.append(buffer, got);
    }
    return in.bad() ? ReadStatus::Unreadable : ReadStatus::Ok;
}

} // namespace

void Resources::SetRoot(std::filesystem::path root) {
    RootStorage() = std::move(root);
    ++generation;
}

const std::filesystem::path& Resources::Root() {
    return RootStorage();
}

std::uint64_t Resources::Generation() {
    return generation;
}

bool Resources::IsValidPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char ch : part) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
        }
        start = slash + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::Locate(std::string_view path) {
    if (!IsValidPath(path)) return std::nullopt;
    const std::filesystem::path base = Root() / std::filesystem::path(path);
    for (std::string_view ext : TEXT_EXTENSIONS) {
        std::filesystem::path candidate = base;
        candidate += ext;
        if (IsRegularFile(candidate)) return candidate;
    }
    if (IsRegularFile(base)) return base;
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path, std::size_t maxBytes) {
    if (!IsValidPath(path)) {
        Log::Error("[Resources] refused resource path '" + std::string(path) + "'");
        return std::nullopt;
    }
    const auto file = Locate(path);
    if (!file) return std::nullopt;
    std::string text;
    switch (ReadLimited(*file, maxBytes, text)) {
    case ReadStatus::Ok:
        return text;
    case ReadStatus::TooLarge:
        Log::Error("[Resources] '" + std::string(path) + "' is larger than " + std::to_string(maxBytes) +
                   " bytes");
        return std::nullopt;
    case ReadStatus::Unreadable:
        break;
    }
    Log::Error("[Resources] cannot read '" + std::string(path) + "'");
    return std::nullopt;
}

std::filesystem::path Resources::TemplateFile(std::string_view name) {
    std::filesystem::path p = Root() / "templates" / std::filesystem::path(name);
    p += ".json";
    return p;
}

bool Resources::TemplateExists(std::string_view name) {
    return IsValidPath(name) && IsRegularFile(TemplateFile(name));
}

std::optional<std::string> Resources::LoadTemplateText(std::string_view name, std::size_t maxBytes,
                                                       std::string& error) {
    if (!IsValidPath(name)) {
        error = "refused template name";
        return std::nullopt;
    }
    const std::filesystem::path file = TemplateFile(name);
    if (!IsRegularFile(file)) {
        error = "no file " + file.generic_string();
        return std::nullopt;
    }
    std::string text;
    switch (ReadLimited(file, maxBytes, text)) {
    case ReadStatus::Ok:
        return text;
    case ReadStatus::TooLarge:
        error = "larger than " + std::to_string(maxBytes) + " bytes";
        break;
    case ReadStatus::Unreadable:
        error = "cannot read " + file.generic_string();
        break;
    }
    return std::nullopt;
}

std::vector<std::string> Resources::TemplateNames() {
    std::vector<std::string> names;
    const std::filesystem::path folder = Root() / "templates";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return names;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        std::filesystem::path rel = it->path().lexically_relative(folder);
        rel.replace_extension();
        names.push_back(rel.generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tw
