// Command-line parsing for tiptoe.
#include "app/Options.h"

#include <cerrno>
#include <cstdlib>

#include "engine/core/Json.h"

namespace app {
namespace {

// Turns the argument list into an Options value in one pass from left to right that stops at the
// first bad argument. ParseOptions matches each argument by name, takes the next one as its value
// where the option needs one, and checks numbers on the spot. Rules about which options go
// together are tested after the loop, so the order on the command line does not matter to them. A
// repeated option overwrites the earlier one. On failure error holds the message and out keeps
// what was parsed before it.
constexpr long kMaxWindowSide = 16384;

// Reads a non-negative decimal number that must use up the whole text: "60" gives 60, while "60x",
// "-5" and "" are refused. out is written only on success, so a caller must not read it after
// false.
bool ParseLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so a leftover ERANGE
    // from earlier work would reject a good number.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < 0 || errno == ERANGE) return false;
    out = value;
    return true;
}

}  // namespace

std::string UsageText() {
    return "Usage: tiptoe [options]\n"
           "  --scene NAME        start in that scene (default: the first of the build list)\n"
           "  --headless          run without a window\n"
           "  --frames N          headless: run N frames and exit\n"
           "  --fullscreen | --windowed | --size WxH\n"
           "  --log LEVEL         debug, info, warning (default), error, off\n"
           "  --scenario FILE     play a scenario file headless and check its expectations\n"
           "  --jitter SEED       scenario: taps and presses up to 0.6 s late and a little off target\n"
           "  --trace FILE        write one JSON line per event (log, load, scene, sound, prefs, timeScale)\n"
           "  --screenshot OUT.png [--frames N]   render N frames (default 60) at 1280x720 and save a PNG\n"
           "  --drive             play-test: the window frozen between commands read from stdin (one\n"
           "                      JSON step a line: screen taps, keys, gestures, seconds, shot, quit)\n"
           "  --validate          check every scene of the build list and report faults\n"
           "  --monkey SEED --seconds S   random play, reproducible by seed (headless)\n"
           "  --assets DIR        the assets folder (default: the one built in)\n"
           "  --data DIR          where saved progress lives (default: the user's data folder; a scenario\n"
           "                      starts a fresh one of its own unless given this)\n"
           "  --help, --version\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves the loop's own index on, so the value is not parsed again as an option. The next
        // argument is taken whatever it looks like: "--scene --headless" asks for a scene called
        // "--headless". The message can still name the option, because arg was bound before the
        // index moved.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") out.help = true;
        else if (arg == "--version") out.version = true;
        else if (arg == "--headless") out.headless = true;
        else if (arg == "--fullscreen") out.fullscreen = true;
        else if (arg == "--windowed") out.fullscreen = false;
        else if (arg == "--validate") out.validate = true;
        else if (arg == "--drive") out.drive = true;
        else if (arg == "--scene") {
            if (!value(out.scene)) return false;
        } else if (arg == "--scenario") {
            if (!value(out.scenario)) return false;
        } else if (arg == "--trace") {
            if (!value(out.trace)) return false;
        } else if (arg == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (arg == "--assets") {
            if (!value(out.assets)) return false;
        } else if (arg == "--data") {
            if (!value(out.dataDir)) return false;
        } else if (arg == "--frames") {
            long n;
            if (!value(text)) return false;
            if (!ParseLong(text, n)) {
                error = "--frames wants a whole number, found \"" + engine::Shorten(text) + "\"";
                return false;
            }
            out.frames = n;
        } else if (arg == "--size") {
            if (!value(text)) return false;
            auto x = text.find('x');
            long w, h;
            // No display shows more than 16384 pixels a side; a larger window fails to open.
            bool ok = x != std::string::npos && ParseLong(text.substr(0, x), w) && ParseLong(text.substr(x + 1), h);
            // ok has to come first: w and h are unset when the split or a parse failed, and ||
            // stops before reading them. "1280x720" splits at index 4 into 1280 and 720;
            // "1280x720x2" fails because the second part, "720x2", is not a number.
            if (!ok || w < 64 || h < 64 || w > kMaxWindowSide || h > kMaxWindowSide) {
                error = "--size wants WxH from 64x64 to 16384x16384, found \"" + engine::Shorten(text) + "\"";
                return false;
            }
            out.width = int(w);
            out.height = int(h);
        } else if (arg == "--log") {
            if (!value(text)) return false;
            if (!engine::Log::ParseLevel(text, out.logLevel)) {
                error = "--log wants debug, info, warning, error or off, found \"" + engine::Shorten(text) + "\"";
                return false;
            }
        } else if (arg == "--monkey") {
            long seed;
            if (!value(text)) return false;
            if (!ParseLong(text, seed)) {
                error = "--monkey wants a whole-number seed, found \"" + engine::Shorten(text) + "\"";
                return false;
            }
            out.monkeySeed = static_cast<unsigned long>(seed);
        } else if (arg == "--jitter") {
            long seed;
            if (!value(text)) return false;
            if (!ParseLong(text, seed)) {
                error = "--jitter wants a whole-number seed, found \"" + engine::Shorten(text) + "\"";
                return false;
            }
            out.jitterSeed = static_cast<unsigned long>(seed);
        } else if (arg == "--seconds") {
            if (!value(text)) return false;
            char* end = nullptr;
            double s = std::strtod(text.c_str(), &end);
            // Written as !(s > 0) so that "nan", which compares false with everything, is refused
            // too. An empty value parses as 0 and fails here as well, and "inf" fails the upper
            // bound.
            if (*end != '\0' || !(s > 0) || s > 1e6) {
                error = "--seconds wants a positive number, found \"" + engine::Shorten(text) + "\"";
                return false;
            }
            out.monkeySeconds = s;
        } else {
            error = "unknown option \"" + engine::Shorten(arg) + "\" (try --help)";
            return false;
        }
    }
    // monkeySeed is an optional, so this asks whether a seed was given, not whether it is nonzero;
    // "--monkey 0" counts. The same goes for jitterSeed below.
    if (out.drive && (out.headless || !out.scenario.empty() || out.monkeySeed || out.validate)) {
        error = "--drive plays in the window alone (not with --headless, --scenario, --monkey or --validate)";
        return false;
    }
    if (out.jitterSeed && out.scenario.empty()) {
        error = "--jitter goes with --scenario";
        return false;
    }
    return true;
}

}  // namespace app
