// tiptoe: the game, its headless runner and its scenario player.
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppName.h"
#include "app/Drive.h"
#include "app/Game.h"
#include "app/Monkey.h"
#include "app/Options.h"
#include "app/Scenario.h"
#include "app/Validator.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

// Parses the command line, then hands over to one mode, whose result becomes the exit code. Bad
// options exit with 2 on stderr; help and version print and exit with 0 before the log level or
// preferences are set up.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Options options;
    std::string error;
    if (!app::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "tiptoe: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tiptoe %s\n", TIPTOE_VERSION);
        return 0;
    }
    engine::Log::SetPrintLevel(options.logLevel);
    engine::Prefs::SetAppName(app::kOrganisation, app::kApplication);
    // The first match wins, so a scenario given together with validate runs the scenario; with no
    // mode chosen the game starts.
    if (!options.scenario.empty()) return app::RunScenario(options.scenario, options);
    if (options.drive) return app::RunDrive(options);
    if (options.validate) return app::RunValidator(options);
    if (options.monkeySeed) return app::RunMonkey(options);
    return app::RunGame(options);
}
