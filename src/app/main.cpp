#include <cstdio>
#include <cstring>
#include <memory>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/GameScene.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/SceneDump.h"
#include "backends/web/WebPage.h"
#include "engine/system/Files.h"
#include "engine/templates/Template.h"
#include "localisation/GameLanguage.h"

namespace {

// The browser owns the frame loop: main() starts the game and hands the page one frame at a
// time (emscripten_set_main_loop at the display's rate), so nothing here ever blocks or
// sleeps. The game lives as long as the page.
std::unique_ptr<tw::app::App> game;
bool firstFrameShown = false;

// Every change of the data folder ends in a rename (a save replacing the file, a damaged file
// kept aside): right after one, the page writes the folder back to IndexedDB, so that a
// closed tab or a reload loses nothing already saved.
int (*plainRename)(const char*, const char*) = nullptr;

int RenameAndPersist(const char* from, const char* to) {
    const int result = plainRename(from, to);
    if (result == 0) tw::web::PersistData();
    return result;
}

// The page passes at most --language, --region and --data-dir, each with its value (boot.js
// drops what these rules refuse). Those are read here by the rules ParseCommandLine reads them
// by; the browser build links no command-line parser (its set-up, static objects included, was
// a noticeable part of a phone's start). A --language or --region value the rules refuse comes
// from the page's address and is dropped, said on standard error, as if it had not been given:
// no address may stop the game. Anything else (another option, a repeat) is refused as the
// parser would refuse it: status 2, with what was wrong.
bool ReadPageArguments(int argc, char** argv, tw::app::CommandLineResult& result) {
    tw::app::CommandLineOptions o;
    bool language = false, region = false, dataDir = false;
    if (argc < 1 || (argc - 1) % 2 != 0) return false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* name = argv[i];
        const std::string value = argv[i + 1] ? argv[i + 1] : "";
        if (value.empty() || value[0] == '-') return false;
        if (std::strcmp(name, "--language") == 0 && !language) {
            language = true;
            if (auto known = tw::app::LanguageFromArgument(value))
                o.language = *known;
            else
                std::fprintf(stderr, "twinsay: dropped --language '%s': not a language name or code\n", value.c_str());
        } else if (std::strcmp(name, "--region") == 0 && !region) {
            region = true;
            if (tw::app::IsRegionArgument(value))
                o.region = value;
            else
                std::fprintf(stderr, "twinsay: dropped --region '%s': not a region code\n", value.c_str());
        } else if (std::strcmp(name, "--data-dir") == 0 && !dataDir) {
            dataDir = true;
            o.dataDir = value;
        } else {
            return false;
        }
    }
    result = {};
    result.run = true;
    result.options = std::move(o);
    return true;
}

std::string DumpGame() {
    return game ? game->DumpJson() : std::string("null");
}

// What the page's mirror of the screen reads a few times a second (SceneDump.h: DumpShown).
std::string DumpShownGame() {
    if (!game) return "null";
    return tw::app::DumpShown(game->GetEngine(), game->ScreenSize())
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void BrowserFrame() {
    if (game->Frame()) {
        if (!firstFrameShown) {
            firstFrameShown = true;
            tw::web::NotifyFirstFrame();
        }
        return;
    }
    emscripten_cancel_main_loop();
    if (const std::string failure = game->Failure(); !failure.empty()) {
        std::fprintf(stderr, "twinsay: %s\n", failure.c_str());
        game->Finish();
        game.reset();
        tw::web::NotifyFailed();
        return;
    }
    // The game ended itself (consent declined): the page says so and offers a new start.
    const bool polish = tw::GameLanguage::currentDeviceLanguageSystem == tw::SystemLanguage::Polish;
    game->Finish();
    game.reset();
    tw::web::NotifyClosed(polish ? "pl" : "en");
}

} // namespace
#endif

int main(int argc, char** argv) {
    using namespace tw::app;
    CommandLineResult cli;
#ifdef __EMSCRIPTEN__
    tw::web::SendLogToConsole();
    if (!ReadPageArguments(argc, argv, cli)) {
        std::string given;
        for (int i = 1; i < argc; ++i)
            given += std::string(i > 1 ? " " : "") + (argv[i] ? argv[i] : "");
        std::fprintf(stderr, "twinsay: the page passed arguments the game does not take: %s\n", given.c_str());
        tw::web::NotifyFailed();
        return tw::app::EXIT_USAGE;
    }
#else
    cli = ParseCommandLine(argc, argv);
#endif
    if (!cli.run) {
        std::fputs(cli.message.c_str(), cli.messageIsError ? stderr : stdout);
        std::fputc('\n', cli.messageIsError ? stderr : stdout);
        return cli.exitCode;
    }
#ifdef __EMSCRIPTEN__
    plainRename = tw::ActiveFileOps().rename;
    tw::ActiveFileOps().rename = &RenameAndPersist;
    // Only the first screen's classes before the first frame; the rest, and the check of
    // every template (they come with the build), in the frames after it: registering and
    // checking everything first was a large part of a phone's start.
    game = std::make_unique<App>(std::move(cli.options), GameHooks{RegisterFirstScreenComponents, BuildGameScene});
    game->CheckTemplatesAfterFirstFrame();
    std::string error;
    if (!game->Launch(error)) {
        std::fprintf(stderr, "twinsay: %s\n", error.c_str());
        game.reset();
        tw::web::NotifyFailed();
        return App::EXIT_STARTUP_FAILED;
    }
    tw::web::ExposeDump(&DumpGame, &DumpShownGame);
    tw::web::ExposeTextFieldDemo([] { tw::Template::Instantiate("TextFieldDemo"); });
    emscripten_set_main_loop(&BrowserFrame, 0, false);
    return 0;
#else
    App app(std::move(cli.options), {RegisterGameComponents, BuildGameScene});
    return app.Run();
#endif
}
