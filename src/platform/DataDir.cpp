/*
 * Settles which folder the game's files go in and takes the matching option out of the argument
 * list. The value from TakeDataDirOption() is meant for ResolveDataDir(), which puts it before the
 * environment and the user database; failures surface as exceptions.
 */
#include "platform/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace engine {
namespace {

std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to nothing counts as unset, so an empty HOME still leads to the user
    // database.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

std::filesystem::path HomeDir() {
    if (auto home = Env("HOME")) return *home;
    // No HOME (a service account, a bare environment): ask the user database.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    throw std::runtime_error("No data directory: HOME is not set and the user has no home folder; use --data-dir DIR");
}

}  // namespace

std::filesystem::path ResolveDataDir(const std::optional<std::string>& cliValue, bool create) {
    std::filesystem::path dir;
    if (cliValue) {
        if (cliValue->empty()) throw std::invalid_argument("--data-dir needs a folder");
        dir = *cliValue;
    } else if (auto xdg = Env("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute()) {
        // A relative XDG_DATA_HOME is invalid and is ignored, as the base-directory rules say.
        dir = std::filesystem::path(*xdg) / "eracrowd";
    } else {
        dir = HomeDir() / ".local" / "share" / "eracrowd";
    }
    std::error_code ec;
    dir = std::filesystem::absolute(dir, ec);
    // A reader gets the path of a missing folder back with nothing made. A path that exists goes
    // on to the checks below, so a plain file there still throws.
    if (!create && !ec && !std::filesystem::exists(dir, ec)) return dir;
    if (!ec) std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir))
        throw std::runtime_error("Cannot use data directory " + dir.string() + ": " +
                                 (ec ? ec.message() : std::string("not a folder")));
    return dir;
}

std::optional<std::string> TakeDataDirOption(std::vector<std::string>& args) {
    static constexpr std::string_view kOption = "--data-dir";
    std::optional<std::string> value;
    // The index advances only past arguments that stay, because an erase slides the next one into
    // place i: {"a", "--data-dir", "x", "b"} becomes {"a", "b"} with the value "x".
    for (std::size_t i = 0; i < args.size();) {
        const std::string& a = args[i];
        if (a == kOption) {
            if (i + 1 >= args.size()) throw std::invalid_argument("--data-dir needs a folder");
            // Copied before the erase, which shifts the later arguments down.
            value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        } else if (a.size() > kOption.size() && a.compare(0, kOption.size(), kOption) == 0 &&
                   a[kOption.size()] == '=') {
            // "--data-dir=" yields an empty string here; ResolveDataDir() is what rejects it.
            value = a.substr(kOption.size() + 1);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return value;
}

}  // namespace engine
