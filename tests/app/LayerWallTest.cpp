// The layers' wall, beyond what the build's include paths enforce: no include climbs out of
// its folder with "../" (which the include paths cannot stop), and SDL is included only by the
// backends and the executable, so the engine and the game stay portable.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// "file:line: why" for every include of the tree under `src` that breaks the wall.
std::vector<std::string> WallBreaches(const fs::path& src) {
    std::vector<std::string> breaches;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& file = entry.path();
        if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp")) continue;
        const std::string relative = fs::relative(file, src).generic_string();
        const bool mayUseSdl = relative.starts_with("backends/") || relative.starts_with("app/");
        std::ifstream in(file);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::size_t at = line.find("#include");
            if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
            const std::size_t open = line.find_first_of("\"<", at);
            if (open == std::string::npos) continue;
            const std::size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
            const std::string name =
                line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
            const std::string where = relative + ":" + std::to_string(n) + ": ";
            if (name.starts_with("../") || name.find("/../") != std::string::npos)
                breaches.push_back(where + "\"" + name + "\" climbs out of its folder");
            if (!mayUseSdl && (name.starts_with("SDL") || name.starts_with("SDL2/")))
                breaches.push_back(where + "<" + name +
                                   "> is SDL, which only src/backends and src/app include");
        }
    }
    return breaches;
}

TEST(LayerWall, NoIncludeClimbsOutOrReachesSdlFromTheEngineOrTheGame) {
    const fs::path src = fs::path(TWINSAY_SOURCE_ASSETS).parent_path() / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    for (const std::string& breach : WallBreaches(src))
        ADD_FAILURE() << breach;
}

// The check itself catches both holes the include paths let through.
TEST(LayerWall, CatchesARelativeIncludeAndAnEngineFileCallingSdl) {
    const fs::path tree =
        fs::temp_directory_path() /
        ("twinsay-wall-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(tree);
    fs::create_directories(tree / "round");
    fs::create_directories(tree / "engine/system");
    fs::create_directories(tree / "backends/sdl");
    std::ofstream(tree / "round/Sneaky.cpp") << "#include \"../menus/UI_MainMenu.h\"\n";
    std::ofstream(tree / "engine/system/Ticks.cpp")
        << "#include <SDL2/SDL.h>\nint t() { return SDL_GetTicks(); }\n";
    std::ofstream(tree / "backends/sdl/Fine.cpp") << "#include <SDL2/SDL.h>\n";
    const std::vector<std::string> breaches = WallBreaches(tree);
    fs::remove_all(tree);
    const auto count = [&](const char* what) {
        return std::count_if(breaches.begin(), breaches.end(),
                             [&](const std::string& b) { return b.find(what) != std::string::npos; });
    };
    ASSERT_EQ(breaches.size(), 2u);
    EXPECT_EQ(count("round/Sneaky.cpp:1: \"../menus/UI_MainMenu.h\" climbs out"), 1);
    EXPECT_EQ(count("engine/system/Ticks.cpp:1: <SDL2/SDL.h> is SDL"), 1);
}

} // namespace
