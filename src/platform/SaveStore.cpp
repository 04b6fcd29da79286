#include "platform/SaveStore.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <future>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/Debug.h"
#include "platform/JsonDepth.h"
#include "platform/SaveStoreAhead.h"

namespace engine {

namespace save_detail {

std::optional<std::string> TextOutOfBounds(std::string_view text) {
    if (text.size() > kMaxValueBytes) return fmt::format("longer than {} bytes", kMaxValueBytes);
    if (JsonNestsDeeperThan(text, kMaxValueDepth)) return fmt::format("nested deeper than {} levels", kMaxValueDepth);
    return std::nullopt;
}

namespace {

bool Deeper(const nlohmann::json& value, int depth) {
    if (!value.is_structured()) return false;
    if (depth >= kMaxValueDepth) return true;
    for (const auto& inner : value)
        if (Deeper(inner, depth + 1)) return true;
    return false;
}

}  // namespace

std::optional<std::string> ValueOutOfBounds(const nlohmann::json& value) {
    if (Deeper(value, 0)) return fmt::format("nested deeper than {} levels", kMaxValueDepth);
    if (value.is_string() && value.get_ref<const std::string&>().size() > kMaxValueBytes)
        return fmt::format("longer than {} bytes", kMaxValueBytes);
    return std::nullopt;
}

std::string Shown(const nlohmann::json& value) {
    constexpr std::size_t kShown = 200;
    if (ValueOutOfBounds(value)) return "a value past the bounds";
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > kShown) {
        text.resize(kShown);
        text += "...";
    }
    return text;
}

std::int32_t Codec<std::int32_t>::FromJson(const nlohmann::json& j) {
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(v);
    }
    throw SaveValueError("expected a 32-bit integer, found " + Shown(j));
}

nlohmann::json Codec<float>::ToJson(float v) { return static_cast<double>(v); }

float Codec<float>::FromJson(const nlohmann::json& j) {
    if (j.is_number()) return static_cast<float>(j.get<double>());
    throw SaveValueError("expected a number, found " + Shown(j));
}

bool Codec<bool>::FromJson(const nlohmann::json& j) {
    if (j.is_boolean()) return j.get<bool>();
    throw SaveValueError("expected true or false, found " + Shown(j));
}

std::string Codec<std::string>::FromJson(const nlohmann::json& j) {
    if (j.is_string()) return j.get<std::string>();
    throw SaveValueError("expected a string, found " + Shown(j));
}

}  // namespace save_detail

namespace {

constexpr const char* kMemory = ":memory:";

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Leaves a statement ready for its next use whichever way the scope is left.
struct StmtUse {
    sqlite3_stmt* s;
    ~StmtUse() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsMap(std::string_view type) { return type.rfind("map<", 0) == 0; }

// The value type of a "map<K,V>" type name. Keys are strings or enums, so the first comma ends K.
std::string_view MapValueType(std::string_view type) {
    const auto comma = type.find(',');
    if (comma == std::string_view::npos || type.size() < comma + 2) return {};
    return type.substr(comma + 1, type.size() - comma - 2);
}

// Floats are kept exactly; for reading by people they print as their shortest text (0.1, not
// 0.10000000149011612).
void ShortenFloats(nlohmann::json& value, std::string_view type) {
    if (type == "float" && value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d)) return;
        const std::string text = fmt::format("{}", static_cast<float>(d));
        double shortened = d;
        std::from_chars(text.data(), text.data() + text.size(), shortened);
        value = shortened;
    } else if (IsMap(type) && value.is_object()) {
        const std::string_view inner = MapValueType(type);
        for (auto& [k, v] : value.items()) ShortenFloats(v, inner);
    }
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}

constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};
constexpr const char* kCreateEntries =
    "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";

// Asks for the write-ahead log; `mode` is the journal mode the file ended up in.
int UseWriteAheadLog(sqlite3* db, std::string& mode) {
    return sqlite3_exec(
        db, "PRAGMA journal_mode=WAL",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &mode, nullptr);
}

bool SyncPath(const std::filesystem::path& p, bool directory) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    const bool ok = (directory ? ::fsync(fd) : ::fdatasync(fd)) == 0;
    ::close(fd);
    return ok;
}

void RemoveWithSidecars(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
    for (const char* s : kSidecars) std::filesystem::remove(p.string() + s, ec);
}

// Where a store is being made: "<file>.new-<pid>".
std::string MakingPrefix(const std::filesystem::path& file) { return file.filename().string() + ".new-"; }

// Files left by a run killed while it made a store: their process is gone.
void RemoveAbandonedMakings(const std::filesystem::path& file) {
    const std::string prefix = MakingPrefix(file);
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::vector<std::filesystem::path> gone;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size());
        pid_t pid = 0;
        const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        if (err != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
        if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) gone.push_back(entry.path());
    }
    for (const auto& p : gone) std::filesystem::remove(p, ec);
}

// A store where there is none is made whole under a passing name with no sync per step, synced once
// and linked into place: a crash leaves no store or a complete empty one.
// (Made in place, the switch to the write-ahead log and the table's creation cost seven syncs.) A
// file that appeared meanwhile is never replaced. Any trouble leaves the making to the ordinary
// open, which reports what is wrong.
void MakeFresh(const std::filesystem::path& file) {
    if (Exists(file)) return;
    for (const char* s : kSidecars)
        if (Exists(file.string() + s)) return;
    RemoveAbandonedMakings(file);
    const std::filesystem::path making = file.string() + ".new-" + std::to_string(::getpid());
    bool made = false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(making.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        // Without a journal while it is made (a half-made file is never linked), the table goes
        // straight into the file; the switch to the log then only marks the file's header, and no
        // journal, log or shared-memory file is made and removed on the way.
        std::string mode;
        made = sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_exec(db, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_exec(db, kCreateEntries, nullptr, nullptr, nullptr) == SQLITE_OK &&
               UseWriteAheadLog(db, mode) == SQLITE_OK && mode == "wal";
    }
    // The last connection's close moves the log into the file and removes it.
    made = sqlite3_close(db) == SQLITE_OK && made;
    for (const char* s : kSidecars) made = made && !Exists(making.string() + s);
    made = made && SyncPath(making, false);
    std::error_code ec;
    if (made) std::filesystem::create_hard_link(making, file, ec);
    RemoveWithSidecars(making);
    // The link is made durable by SQLite's own sync of the directory when it makes the log (or the
    // journal) at the store's first commit, before that commit counts; only a build without that sync
    // needs it here. A crash before then leaves no store, which the next start makes again.
    if (made && !ec && sqlite3_compileoption_used("DISABLE_DIRSYNC"))
        SyncPath(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."), true);
}

}  // namespace

struct SaveStore::Impl {
    std::filesystem::path file;  // empty while in memory
    std::string label;
    sqlite3* db = nullptr;
    Stmt get, put, exists, del, list;
    // The file is open but saves cannot reach it: the first save moves the store into memory.
    bool readOnly = false;
    std::string problem;  // why progress cannot be saved; empty while it can
    std::function<void(const std::string&)> listener;
    bool told = false;
    // Held commits (HoldCommits): while `holding`, writes go into one transaction, open while `inHeld`;
    // `held` is what went into it, written again unheld should the transaction be lost.
    struct HeldWrite {
        std::string key, type;
        nlohmann::json value;
        std::string text;
        bool remove = false;
    };
    bool holding = false;
    bool inHeld = false;
    std::vector<HeldWrite> held;

    ~Impl() { Close(); }

    bool Holding() const { return holding && !file.empty() && !readOnly && db; }

    // Runs `write` in the held transaction, opening it first. On failure the transaction is rolled
    // back and the code returned; what it held is then in `held`, for the caller to write unheld.
    template <typename Write>
    int InHeld(Write&& write) {
        if (!inHeld) {
            const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return rc;
            inHeld = true;
        }
        const int rc = write();
        if (rc != SQLITE_DONE) RollBackHeld();
        return rc;
    }

    void RollBackHeld() {
        if (db && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        inHeld = false;
    }

    void Close() {
        inHeld = false;
        get.reset();
        put.reset();
        exists.reset();
        del.reset();
        list.reset();
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    std::string Name() const { return file.empty() ? std::string("(in memory)") : file.string(); }
    std::string Error() const { return db ? sqlite3_errmsg(db) : std::string("out of memory"); }

    enum class Opened { Ok, Damaged, Failed };

    bool PrepareAll() {
        const std::pair<Stmt*, const char*> statements[] = {
            {&get, "SELECT type, value FROM entries WHERE key = ?1"},
            {&put,
             "INSERT INTO entries(key, type, value) VALUES(?1, ?2, ?3) "
             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&exists, "SELECT 1 FROM entries WHERE key = ?1"},
            {&del, "DELETE FROM entries WHERE key = ?1"},
            {&list, "SELECT key, type, value FROM entries ORDER BY key"},
        };
        for (const auto& [stmt, sql] : statements) {
            sqlite3_stmt* s = nullptr;
            const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
            stmt->reset(s);
            if (rc != SQLITE_OK) return false;
        }
        return true;
    }

    // Opens `path` (or memory) and gets it ready; on failure leaves nothing open and says why.
    // The file as a URI that opens it unchangeable: read without its log's index, which a full disk
    // may leave no room to make. Only the characters a URI gives meaning to are escaped.
    static std::string AsIsUri(const std::filesystem::path& path) {
        std::string uri = "file:";
        for (const char c : path.string()) {
            if (c == '%' || c == '?' || c == '#')
                uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
            else
                uri += c;
        }
        return uri + "?immutable=1";
    }

    // `readOnlyOpen`: only reads the file (for a file that cannot be written); `asIs` also leaves its
    // log's index alone.
    Opened TryOpen(const std::filesystem::path& path, std::string& why, bool readOnlyOpen = false, bool asIs = false) {
        const std::string name = path.empty() ? std::string(kMemory) : asIs ? AsIsUri(path) : path.string();
        const int flags = !readOnlyOpen ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                          : asIs        ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                        : SQLITE_OPEN_READONLY;
        if (!readOnlyOpen && !path.empty()) MakeFresh(path);
        int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            why = Error();
            Close();
            return Opened::Failed;
        }
        sqlite3_extended_result_codes(db, 1);
        // The store tool may look at the file while the game runs.
        sqlite3_busy_timeout(db, 5000);

        const auto fail = [&](int code) {
            why = Error();
            Close();
            return IsDamage(code) ? Opened::Damaged : Opened::Failed;
        };
        // Until the file has passed its checks, closing must not delete its write-ahead log: a damaged
        // file goes aside together with it.
        int persistLog = 1;
        if (!path.empty()) sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistLog);

        // A garbage file fails here with "file is not a database"; a cut-off one reports its bad pages.
        sqlite3_stmt* raw = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        Stmt check(raw);
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) {
            check.reset();
            return fail(rc);
        }
        const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        const std::string verdict = result ? result : "";
        check.reset();
        if (verdict != "ok") {
            why = verdict;
            Close();
            return Opened::Damaged;
        }

        raw = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entries'", -1, &raw,
                                nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        check.reset(raw);
        rc = sqlite3_step(check.get());
        check.reset();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
        const bool hasTable = rc == SQLITE_ROW;
        // A database whose "entries" table has other columns is not a save store; it is set aside
        // before anything in it is changed.
        if (hasTable && !PrepareAll()) {
            why = Error();
            Close();
            return Opened::Damaged;
        }
        if (readOnlyOpen) {
            if (!hasTable) {
                why = "it holds no saves to read";
                Close();
                return Opened::Failed;
            }
            file = path;
            return Opened::Ok;
        }

        // Write-ahead log with a full sync on every commit: a kill (or a power cut) at any moment keeps
        // every committed save. Where the log cannot be used, a rollback journal with full sync does
        // the same, more slowly.
        if (!path.empty()) {
            std::string mode;
            rc = UseWriteAheadLog(db, mode);
            if (rc != SQLITE_OK) return fail(rc);
            if (mode != "wal") {
                rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
                if (rc != SQLITE_OK) return fail(rc);
            }
        }
        rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        if (!hasTable) {
            rc = sqlite3_exec(db, kCreateEntries, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
            if (!PrepareAll()) return fail(sqlite3_errcode(db));
        }
        persistLog = 0;
        if (!path.empty()) sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistLog);
        file = path;
        return Opened::Ok;
    }

    // Moves the damaged file and its journal files aside under one new timestamped name, never
    // replacing an existing file. Returns the new name of the main file, or none with `why` set.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string& why) {
        const std::string base = path.string() + ".damaged-" + UtcStamp();
        std::string target;
        for (int n = 1;; ++n) {
            target = n == 1 ? base : fmt::format("{}-{}", base, n);
            bool taken = Exists(target);
            for (const char* s : kSidecars) taken = taken || Exists(target + s);
            if (!taken) break;
        }
        std::error_code ec;
        std::filesystem::rename(path, target, ec);
        if (ec) {
            why = ec.message();
            return std::nullopt;
        }
        // The journals go with it, so that the fresh store cannot replay them. An empty journal holds
        // nothing and the shared-memory index is rebuilt from the log: those are just removed.
        for (const char* s : kSidecars) {
            const std::filesystem::path side = path.string() + s;
            if (!Exists(side)) continue;
            const bool empty = std::filesystem::file_size(side, ec) == 0 && !ec;
            bool moved = false;
            if (std::string_view(s) != "-shm" && !empty) {
                std::filesystem::rename(side, target + s, ec);
                moved = !ec;
            }
            if (!moved) std::filesystem::remove(side, ec);
        }
        return std::filesystem::path(target);
    }

    void Open(const std::filesystem::path& path) {
        std::string why;
        Opened result = Opened::Failed;
        if (!path.empty()) {
            std::error_code ec;
            if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
            result = ec ? Opened::Failed : TryOpen(path, why);
            if (ec) why = ec.message();
            if (result == Opened::Damaged) {
                const std::string damage = why;
                if (const auto aside = MoveAside(path, why)) {
                    Debug::LogError(fmt::format("{} {} is damaged ({}); moved it to {} and started a fresh store",
                                                label, path.string(), damage, aside->string()));
                    result = TryOpen(path, why);
                } else {
                    Debug::LogError(fmt::format("{} {} is damaged ({}) and could not be moved aside ({})", label,
                                                path.string(), damage, why));
                    result = Opened::Failed;
                }
            }
            if (result == Opened::Ok && sqlite3_db_readonly(db, "main") == 1) {
                readOnly = true;
                CannotSave(fmt::format("{} is read-only", path.string()));
            }
            // A file that can be read but not made ready for saving (a full disk): play on what it
            // holds rather than on an empty store.
            if (result == Opened::Failed && Exists(path)) {
                std::string readWhy;
                if (TryOpen(path, readWhy, true) == Opened::Ok || TryOpen(path, readWhy, true, true) == Opened::Ok) {
                    readOnly = true;
                    CannotSave(fmt::format("{} cannot be written ({})", path.string(), why));
                    return;
                }
                why += "; reading it failed too: " + readWhy;
            }
            if (result == Opened::Failed)
                Debug::LogError(fmt::format("{} {} could not be opened ({}); saves are kept in memory for this run",
                                            label, path.string(), why));
        }
        if (result != Opened::Ok && TryOpen({}, why) != Opened::Ok)
            throw std::runtime_error("Could not open an in-memory save store: " + why);
    }

    // The file went bad while in use: set it aside and go on with a fresh one. What a held transaction
    // held goes with it, as it would have had it been committed there.
    void Recover() {
        const std::filesystem::path path = file;
        held.clear();
        Close();
        if (path.empty()) {
            std::string why;
            if (TryOpen({}, why) != Opened::Ok)
                throw std::runtime_error("Could not reopen the in-memory save store: " + why);
            return;
        }
        std::string why;
        Opened result = Opened::Failed;
        if (const auto aside = MoveAside(path, why)) {
            Debug::LogError(fmt::format("{} {} is damaged; moved it to {} and started a fresh store", label,
                                        path.string(), aside->string()));
            result = TryOpen(path, why);
        }
        if (result != Opened::Ok) {
            Debug::LogError(fmt::format("{} {} could not be reopened ({}); saves are kept in memory for this run",
                                        label, path.string(), why));
            if (TryOpen({}, why) != Opened::Ok)
                throw std::runtime_error("Could not open an in-memory save store: " + why);
        }
    }

    void CannotSave(const std::string& why) {
        if (!problem.empty()) return;
        problem = why;
        Debug::LogError(fmt::format("{}: progress cannot be saved: {}; playing on what it holds", label, why));
        Tell();
    }

    void Tell() {
        if (problem.empty() || told || !listener) return;
        told = true;
        listener(problem);
    }

    static bool IsWriteFailure(int rc) {
        switch (rc & 0xff) {
            case SQLITE_READONLY:
            case SQLITE_FULL:
            case SQLITE_IOERR:
            case SQLITE_CANTOPEN:
            case SQLITE_PERM:
                return true;
            default:
                return false;
        }
    }

    // Saves cannot reach the file: everything it holds moves into memory, where this run goes on.
    void Detach(const std::string& why) {
        struct Row {
            std::string key, type;
            sqlite3_value* value;
        };
        std::vector<Row> rows;
        if (db && list) {
            sqlite3_stmt* s = list.get();
            StmtUse guard{s};
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                rows.push_back(Row{key ? std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(s, 0))) : "",
                                   type ? type : "", sqlite3_value_dup(sqlite3_column_value(s, 2))});
            }
        }
        // Read inside an open held transaction, the rows carry what it holds.
        held.clear();
        const std::string name = Name();
        CannotSave(why);
        Close();
        readOnly = false;
        file.clear();
        std::string openWhy;
        if (TryOpen({}, openWhy) != Opened::Ok)
            throw std::runtime_error("Could not open an in-memory save store: " + openWhy);
        for (Row& r : rows) {
            sqlite3_stmt* s = put.get();
            StmtUse guard{s};
            sqlite3_bind_text(s, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, r.type.data(), static_cast<int>(r.type.size()), SQLITE_TRANSIENT);
            sqlite3_bind_value(s, 3, r.value);
            sqlite3_step(s);
            sqlite3_value_free(r.value);
        }
        Debug::LogError(fmt::format("{} {}: {} values kept in memory for this run", label, name, rows.size()));
    }

    static nlohmann::json Column(sqlite3_stmt* s, int col, std::string_view type) {
        const int kind = sqlite3_column_type(s, col);
        if (type == "bool") return sqlite3_column_int64(s, col) != 0;
        if (type == "int") {
            if (kind == SQLITE_INTEGER) return sqlite3_column_int64(s, col);
        } else if (type == "float") {
            // NaN is kept by SQLite as NULL.
            if (kind == SQLITE_NULL) return std::numeric_limits<double>::quiet_NaN();
            if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) return sqlite3_column_double(s, col);
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        const std::string_view view =
            text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string_view{};
        // A value past the bounds is never parsed: it reads as a note of what is wrong, which no type
        // accepts, so its load reports it and gives the default.
        if (const auto why = save_detail::TextOutOfBounds(view)) return nlohmann::json::array({"unreadable: " + *why});
        std::string str(view);
        if (IsMap(type)) {
            nlohmann::json parsed = nlohmann::json::parse(str, nullptr, false);
            // Unreadable text stays a string, which no map accepts: its load reports it.
            if (!parsed.is_discarded()) return parsed;
        }
        return str;
    }
};

SaveStore::SaveStore(std::filesystem::path file, std::string label) : impl_(std::make_unique<Impl>()) {
    impl_->label = std::move(label);
    impl_->Open(file);
}

SaveStore::~SaveStore() {
    try {
        CommitHeld();
    } catch (const std::exception& err) {
        Debug::LogError(fmt::format("Could not commit the last saves to {}: {}", impl_->Name(), err.what()));
    }
}

const std::filesystem::path& SaveStore::file() const { return impl_->file; }
bool SaveStore::inMemory() const { return impl_->file.empty(); }
const std::string& SaveStore::savingProblem() const { return impl_->problem; }

void SaveStore::OnSavingProblem(std::function<void(const std::string&)> listener) {
    impl_->listener = std::move(listener);
    impl_->told = false;
    impl_->Tell();
}

namespace {

// Runs one use of a statement; when the file turns out to be damaged, sets it aside and runs the use
// once more on the fresh store. `use` binds, steps and reads, and returns the last step's code.
template <typename Impl, typename Use>
int Run(Impl& impl, Stmt Impl::*which, std::string_view what, Use&& use, bool writes = false) {
    if (writes && impl.readOnly) impl.Detach(fmt::format("{} is read-only", impl.file.string()));
    for (int attempt = 0;; ++attempt) {
        int rc;
        {
            sqlite3_stmt* s = (impl.*which).get();
            StmtUse guard{s};
            rc = use(s);
        }
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return rc;
        // A save the file cannot take (a full disk, a file made read-only) is kept in memory with
        // everything else, once.
        if (writes && attempt == 0 && !impl.file.empty() && Impl::IsWriteFailure(rc)) {
            impl.Detach(fmt::format("saving to {} failed ({})", impl.file.string(), impl.Error()));
            continue;
        }
        if (!IsDamage(rc) || attempt > 0) {
            Debug::LogError(fmt::format("Could not {} {}: {}", what, impl.Name(), impl.Error()));
            return rc;
        }
        impl.Recover();
    }
}

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

std::optional<SaveStore::Entry> SaveStore::Read(std::string_view key) const {
    std::optional<Entry> found;
    Run(*impl_, &Impl::get, fmt::format("read save key \"{}\" from", key), [&](sqlite3_stmt* s) {
        found.reset();
        BindText(s, 1, key);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            Entry e;
            e.key = std::string(key);
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            e.type = type ? type : "";
            e.value = Impl::Column(s, 1, e.type);
            found = std::move(e);
        }
        return rc;
    });
    return found;
}

namespace {

// The text kept for a map (an object), checked against the bounds; none, logged, when it cannot be kept.
std::optional<std::string> Encode(std::string_view key, const nlohmann::json& value) {
    if (const auto why = save_detail::ValueOutOfBounds(value)) {
        Debug::LogError(fmt::format("Could not save key \"{}\": the value is {}", key, *why));
        return std::nullopt;
    }
    std::string text;
    if (value.is_object() || value.is_array()) {
        try {
            text = value.dump();
        } catch (const nlohmann::json::exception& err) {
            Debug::LogError(fmt::format("Could not save key \"{}\": {}", key, err.what()));
            return std::nullopt;
        }
        if (text.size() > save_detail::kMaxValueBytes) {
            Debug::LogError(fmt::format("Could not save key \"{}\": the value is longer than {} bytes", key,
                                        save_detail::kMaxValueBytes));
            return std::nullopt;
        }
    }
    return text;
}

int StepPut(sqlite3_stmt* s, std::string_view key, const std::string& type, const nlohmann::json& value,
            const std::string& text) {
    BindText(s, 1, key);
    BindText(s, 2, type);
    if (value.is_boolean()) {
        sqlite3_bind_int(s, 3, value.get<bool>() ? 1 : 0);
    } else if (value.is_number_integer()) {
        sqlite3_bind_int64(s, 3, value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        sqlite3_bind_double(s, 3, value.get<double>());
    } else if (value.is_string()) {
        BindText(s, 3, value.get_ref<const std::string&>());
    } else {
        BindText(s, 3, text);
    }
    return sqlite3_step(s);
}

// Whether the row `s` stands on (type, value) holds exactly what StepPut would bind.
bool RowHolds(sqlite3_stmt* s, std::string_view type, const nlohmann::json& value, const std::string& text) {
    const auto* storedType = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (!storedType || std::string_view(storedType, static_cast<std::size_t>(sqlite3_column_bytes(s, 0))) != type)
        return false;
    const int kind = sqlite3_column_type(s, 1);
    if (value.is_boolean()) return kind == SQLITE_INTEGER && sqlite3_column_int64(s, 1) == (value.get<bool>() ? 1 : 0);
    if (value.is_number_integer())
        return kind == SQLITE_INTEGER && sqlite3_column_int64(s, 1) == value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isnan(d)) return kind == SQLITE_NULL;
        const double stored = sqlite3_column_double(s, 1);
        // To the bit: -0.0 is not 0.0 here.
        return kind == SQLITE_FLOAT && std::memcmp(&stored, &d, sizeof d) == 0;
    }
    if (kind != SQLITE_TEXT) return false;
    const std::string_view want = value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : text;
    const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    return stored && std::string_view(stored, static_cast<std::size_t>(sqlite3_column_bytes(s, 1))) == want;
}

// Writes again, each in a commit of its own, what a held transaction that was lost held.
template <typename Impl, typename HeldWrite>
void WriteUnheld(Impl& impl, std::vector<HeldWrite> writes) {
    const bool holding = impl.holding;
    impl.holding = false;
    for (const HeldWrite& w : writes) {
        if (w.remove)
            Run(
                impl, &Impl::del, fmt::format("delete save key \"{}\" from", w.key),
                [&](sqlite3_stmt* s) {
                    BindText(s, 1, w.key);
                    return sqlite3_step(s);
                },
                true);
        else
            Run(
                impl, &Impl::put, fmt::format("save key \"{}\" to", w.key),
                [&](sqlite3_stmt* s) { return StepPut(s, w.key, w.type, w.value, w.text); }, true);
    }
    impl.holding = holding;
}

}  // namespace

void SaveStore::HoldCommits() { impl_->holding = true; }

void SaveStore::CommitHeld() {
    Impl& impl = *impl_;
    impl.holding = false;
    if (!impl.inHeld) return;
    if (sqlite3_exec(impl.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        impl.inHeld = false;
        impl.held.clear();
        return;
    }
    impl.RollBackHeld();
    WriteUnheld(impl, std::exchange(impl.held, {}));
}

void SaveStore::Write(std::string_view key, const std::string& type, const nlohmann::json& value) {
    const std::optional<std::string> text = Encode(key, value);
    if (!text) return;
    Impl& impl = *impl_;
    // Saving what the key holds already (the money saved every few seconds, most of the time
    // unchanged) has nothing to commit.
    if (!impl.file.empty() && !impl.readOnly) {
        bool same = false;
        Run(impl, &Impl::get, fmt::format("read save key \"{}\" from", key), [&](sqlite3_stmt* s) {
            BindText(s, 1, key);
            const int rc = sqlite3_step(s);
            same = rc == SQLITE_ROW && RowHolds(s, type, value, *text);
            return rc;
        });
        if (same) return;
    }
    if (impl.Holding()) {
        const int rc = impl.InHeld([&] {
            sqlite3_stmt* s = impl.put.get();
            StmtUse guard{s};
            return StepPut(s, key, type, value, *text);
        });
        if (rc == SQLITE_DONE) {
            impl.held.push_back(Impl::HeldWrite{std::string(key), type, value, *text});
            return;
        }
        WriteUnheld(impl, std::exchange(impl.held, {}));
    }
    Run(
        *impl_, &Impl::put, fmt::format("save key \"{}\" to", key),
        [&](sqlite3_stmt* s) { return StepPut(s, key, type, value, *text); }, true);
}

void SaveStore::Save(const Changes& changes) {
    std::vector<std::string> texts;
    for (const Entry& e : changes.entries()) {
        auto text = Encode(e.key, e.value);
        if (!text) return;
        texts.push_back(std::move(*text));
    }
    Impl& impl = *impl_;
    if (impl.Holding()) {
        const int rc = impl.InHeld([&] {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const Entry& e = changes.entries()[i];
                sqlite3_stmt* s = impl.put.get();
                StmtUse guard{s};
                const int put = StepPut(s, e.key, e.type, e.value, texts[i]);
                if (put != SQLITE_DONE) return put;
            }
            return SQLITE_DONE;
        });
        if (rc == SQLITE_DONE) {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const Entry& e = changes.entries()[i];
                impl.held.push_back(Impl::HeldWrite{e.key, e.type, e.value, texts[i]});
            }
            return;
        }
        // Lost with the held transaction: all of it is written again unheld, these changes last.
        WriteUnheld(impl, std::exchange(impl.held, {}));
    }
    if (impl_->readOnly) impl_->Detach(fmt::format("{} is read-only", impl_->file.string()));
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = impl_->db;
        int failed = SQLITE_OK;
        std::string what;
        const auto step = [&](int rc, std::string_view doing) {
            if (failed == SQLITE_OK && rc != SQLITE_OK && rc != SQLITE_DONE) {
                failed = rc;
                what = std::string(doing);
            }
            return failed == SQLITE_OK;
        };
        if (step(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "start a save in")) {
            for (std::size_t i = 0; i < texts.size() && failed == SQLITE_OK; ++i) {
                const Entry& e = changes.entries()[i];
                sqlite3_stmt* s = impl_->put.get();
                StmtUse guard{s};
                step(StepPut(s, e.key, e.type, e.value, texts[i]), fmt::format("save key \"{}\" to", e.key));
            }
            step(failed == SQLITE_OK ? sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) : SQLITE_OK,
                 "commit a save to");
        }
        if (failed == SQLITE_OK) return;
        const std::string error = impl_->Error();
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (attempt == 0 && !impl_->file.empty() && Impl::IsWriteFailure(failed)) {
            impl_->Detach(fmt::format("saving to {} failed ({})", impl_->file.string(), error));
            continue;
        }
        Debug::LogError(fmt::format("Could not {} {}: {}; none of its {} values was saved", what, impl_->Name(), error,
                                    changes.entries().size()));
        return;
    }
}

bool SaveStore::KeyExists(std::string_view key) const {
    const int rc = Run(*impl_, &Impl::exists, fmt::format("look up save key \"{}\" in", key), [&](sqlite3_stmt* s) {
        BindText(s, 1, key);
        return sqlite3_step(s);
    });
    return rc == SQLITE_ROW;
}

void SaveStore::DeleteKey(std::string_view key) {
    Impl& impl = *impl_;
    if (impl.Holding()) {
        const int rc = impl.InHeld([&] {
            sqlite3_stmt* s = impl.del.get();
            StmtUse guard{s};
            BindText(s, 1, key);
            return sqlite3_step(s);
        });
        if (rc == SQLITE_DONE) {
            impl.held.push_back(Impl::HeldWrite{std::string(key), {}, {}, {}, true});
            return;
        }
        WriteUnheld(impl, std::exchange(impl.held, {}));
    }
    Run(
        *impl_, &Impl::del, fmt::format("delete save key \"{}\" from", key),
        [&](sqlite3_stmt* s) {
            BindText(s, 1, key);
            return sqlite3_step(s);
        },
        true);
}

std::vector<SaveStore::Entry> SaveStore::Entries() const {
    std::vector<Entry> out;
    Run(*impl_, &Impl::list, "list the save store", [&](sqlite3_stmt* s) {
        out.clear();
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            Entry e;
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            e.key = key ? std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(s, 0))) : "";
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            e.type = type ? type : "";
            e.value = Impl::Column(s, 2, e.type);
            out.push_back(std::move(e));
        }
        return rc;
    });
    return out;
}

nlohmann::json SaveStore::ToJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (Entry& e : Entries()) {
        ShortenFloats(e.value, e.type);
        out[e.key] = std::move(e.value);
    }
    return out;
}

void SaveStore::LogUnreadable(std::string_view key, std::string_view why) const {
    Debug::LogError(
        fmt::format("Save key \"{}\" in {} cannot be read ({}); using its default", key, impl_->Name(), why));
}

std::shared_future<void> MakeStoreAhead(std::filesystem::path file) {
    try {
        return std::async(std::launch::async,
                          [file = std::move(file)] {
                              try {
                                  MakeFresh(file);
                              } catch (const std::exception&) {
                                  // The opening makes it the ordinary way and says what is wrong.
                              }
                          })
            .share();
    } catch (const std::system_error&) {
        // No thread to be had: the opening makes the store itself.
        std::promise<void> none;
        none.set_value();
        return none.get_future().share();
    }
}

SaveStoreSystem::SaveStoreSystem(Engine& engine)
    : store_(engine.config().dataDir.empty() ? std::filesystem::path{} : engine.config().dataDir / kFileName) {}

SaveStore& Saves() {
    if (!Engine::HasCurrent()) throw std::logic_error("the save store needs a running application (no Engine)");
    return Engine::Current().GetSystem<SaveStoreSystem>().store();
}

}  // namespace engine
