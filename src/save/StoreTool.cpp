/*
 * Runs one store command from start to finish: it checks the words, resolves the data directory,
 * opens a single store, then prints it as JSON or writes one key. Bad usage and unknown keys are
 * refused before the directory is resolved or a store is opened. A value is judged later, by the
 * key's own setter once the store is open. The stores report their troubles through the debug log,
 * which is copied to the error stream as the run ends.
 */
#include "save/StoreTool.h"

#include <ostream>
#include <stdexcept>

#include "platform/DataDir.h"
#include "platform/Debug.h"
#include "platform/PrefsStore.h"
#include "platform/SaveStore.h"
#include "save/SaveKeys.h"

namespace Save {
namespace {

constexpr int kRefused = 2;
constexpr int kFailed = 1;

const char* kUsage =
    "usage: eracrowd save list [--data-dir DIR]\n"
    "       eracrowd save set KEY VALUE [--data-dir DIR]\n"
    "       eracrowd prefs list [--data-dir DIR]\n"
    "       eracrowd prefs set KEY VALUE [--data-dir DIR]\n";

// What the stores logged while the tool ran (a damaged file set aside, say) goes to the user too.
class LogRelay {
  public:
    // Remembers how long the log already is, so messages captured before this run are not
    // repeated.
    explicit LogRelay(std::ostream& err) : err_(err), from_(engine::Debug::Captured().size()) {}
    ~LogRelay() {
        const auto& log = engine::Debug::Captured();
        for (std::size_t i = from_; i < log.size(); ++i)
            if (log[i].type != engine::LogType::Log) err_ << log[i].text << "\n";
    }

  private:
    std::ostream& err_;
    std::size_t from_;
};

int Refuse(std::ostream& err, const std::string& message) {
    err << "eracrowd: " << message << "\n";
    return kRefused;
}

}  // namespace

int RunStoreTool(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = argsIn;
    // Help wins wherever it stands, even in the place of a value: "save set KEY -h" prints the
    // usage and writes nothing.
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
    std::optional<std::string> dataDirOption;
    try {
        dataDirOption = engine::TakeDataDirOption(args);
    } catch (const std::invalid_argument& e) {
        err << "eracrowd: " << e.what() << "\n" << kUsage;
        return kRefused;
    }
    if (args.size() < 2 || (args[0] != "save" && args[0] != "prefs")) {
        err << kUsage;
        return kRefused;
    }
    const bool prefsOnly = args[0] == "prefs";
    const std::string& verb = args[1];
    // The counts are exact and exclude the directory option, so a value containing spaces must
    // arrive as one quoted word.
    const bool list = verb == "list" && args.size() == 2;
    const bool set = verb == "set" && args.size() == 4;
    if (!list && !set) {
        err << kUsage;
        return kRefused;
    }
    const KeyStore which = prefsOnly ? KeyStore::Prefs : KeyStore::Save;
    // Stays null for a list, which returns before the key is used; a set gets past the lookup only
    // with a key found.
    const KeyInfo* key = nullptr;
    if (set) {
        key = FindKey(which, args[2]);
        if (!key) {
            // The second lookup only improves the message: a save key given to "prefs set" is
            // still refused, with the hint "(it is a save key)".
            const KeyInfo* other = FindKey(prefsOnly ? KeyStore::Save : KeyStore::Prefs, args[2]);
            return Refuse(err, "\"" + args[2] + "\" is not a key of the " + (prefsOnly ? "preferences" : "save store") +
                                   (other ? std::string(" (it is a ") + (prefsOnly ? "save" : "prefs") + " key)" : ""));
        }
    }

    std::filesystem::path dir;
    try {
        // A read makes nothing: listing a folder that holds no store shows an empty one.
        dir = engine::ResolveDataDir(dataDirOption, /*create=*/!list);
        const std::filesystem::path file =
            dir / (prefsOnly ? engine::PrefsStoreSystem::kFileName : engine::SaveStoreSystem::kFileName);
        std::error_code ec;
        if (list && !std::filesystem::exists(file, ec)) {
            out << "{}\n";
            return 0;
        }
    } catch (const std::exception& e) {
        err << "eracrowd: " << e.what() << "\n";
        // An invalid argument counts as a refusal (2); other exceptions, such as a filesystem
        // error, count as a failure (1).
        return dynamic_cast<const std::invalid_argument*>(&e) ? kRefused : kFailed;
    }

    // Must be declared before the store: locals are destroyed in reverse order, so the relay also
    // prints what the store logs while closing.
    LogRelay relay(err);
    if (prefsOnly) {
        engine::PrefsStore prefs(dir / engine::PrefsStoreSystem::kFileName);
        // The store logged why it could not open its file; reading or writing memory would lie.
        if (prefs.inMemory()) return kFailed;
        if (list) {
            // With the replace handler, invalid UTF-8 in a stored string prints as a replacement
            // character; the default handler would throw.
            out << prefs.ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
            return 0;
        }
        try {
            key->set(KeyTargets{nullptr, &prefs}, args[3]);
        } catch (const std::invalid_argument& e) {
            return Refuse(err, "prefs key \"" + args[2] + "\" (" + key->type + "): " + e.what());
        }
        // The store said why the value did not reach its file.
        return prefs.savingProblem().empty() ? 0 : kFailed;
    }
    engine::SaveStore save(dir / engine::SaveStoreSystem::kFileName);
    if (save.inMemory()) return kFailed;
    if (list) {
        out << save.ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return 0;
    }
    try {
        // The key came from the save table, so only the save pointer is filled.
        key->set(KeyTargets{&save, nullptr}, args[3]);
    } catch (const std::invalid_argument& e) {
        return Refuse(err, "save key \"" + args[2] + "\" (" + key->type + "): " + e.what());
    }
    return save.savingProblem().empty() ? 0 : kFailed;
}

}  // namespace Save
