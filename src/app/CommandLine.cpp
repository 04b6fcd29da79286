/*
 * Turns the arguments after "play" into PlayOptions in one pass, then checks what depends on the
 * whole line. Each problem is thrown as a UsageError, so a caller gets complete options or none.
 * The seed is held as text during the pass and converted afterwards.
 */
#include "app/CommandLine.h"

#include <charconv>

#include <fmt/format.h>

namespace app {

const char* UsageText() {
    return "usage:\n"
           "  eracrowd [play] [OPTIONS] [--window WxH] [--screenshot FILE] [--stats]\n"
           "                                the game in a window (with --script FILE: the script plays)\n"
           "  eracrowd play --headless --script FILE [OPTIONS]\n"
           "                                the game with no window, on a simulated clock\n"
           "  eracrowd demo                 one level played headless, printed as it happens\n"
           "  eracrowd save ...             the save store (eracrowd save --help)\n"
           "  eracrowd prefs ...            the preference store (eracrowd prefs --help)\n"
           "OPTIONS: [--data-dir DIR] [--remote-config FILE] [--level FILE] [--seed N]\n";
}

PlayOptions ParsePlayOptions(const std::vector<std::string>& args) {
    PlayOptions o;
    // Stores the argument after the flag and moves the loop's own index onto it, so the loop does
    // not read the value as a flag. The optional slot doubles as the record that the flag was
    // already given.
    auto value = [&](std::size_t& i, std::optional<std::string>& slot) {
        const std::string& flag = args[i];
        if (slot) throw UsageError(fmt::format("{} is given twice", flag));
        if (i + 1 >= args.size() || args[i + 1].empty()) throw UsageError(fmt::format("{} needs a value", flag));
        slot = args[++i];
    };
    std::optional<std::string> seed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            value(i, o.dataDir);
        } else if (a == "--remote-config") {
            value(i, o.remoteConfig);
        } else if (a == "--level") {
            value(i, o.level);
        } else if (a == "--script") {
            value(i, o.script);
        } else if (a == "--seed") {
            value(i, seed);
        } else {
            throw UsageError(fmt::format("unknown argument \"{}\"", a));
        }
    }
    if (seed) {
        const char* end = seed->data() + seed->size();
        const auto [ptr, ec] = std::from_chars(seed->data(), end, o.seed);
        // Both tests are needed: from_chars stops at the first character it cannot use, so "12x"
        // parses as 12 with ptr left at the x. A minus sign or a number beyond 64 bits is reported
        // through ec.
        if (ec != std::errc() || ptr != end)
            throw UsageError(fmt::format("--seed \"{}\" is not a whole number from 0 to 18446744073709551615", *seed));
    }
    // Checked after the loop, so --script may come before or after --headless.
    if (o.headless && !o.script) throw UsageError("play --headless needs --script FILE");
    return o;
}

}  // namespace app
