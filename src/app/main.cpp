#include <cstdio>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/GameScene.h"

int main(int argc, char** argv) {
    using namespace tw::app;
    CommandLineResult cli = ParseCommandLine(argc, argv);
    if (!cli.run) {
        std::fputs(cli.message.c_str(), cli.messageIsError ? stderr : stdout);
        std::fputc('\n', cli.messageIsError ? stderr : stdout);
        return cli.exitCode;
    }
    App app(std::move(cli.options), {RegisterGameComponents, BuildGameScene});
    return app.Run();
}
