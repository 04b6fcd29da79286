/*
 * Records what the game reports to three tracking services in one shared log. Each service checks
 * its input and hands the event to EventLog::Append, which stamps the time, writes a JSON line if
 * the file can be opened and keeps the event in memory either way. AnalyticsSystem owns the log
 * and passes it by reference to the services, so the log has to be built before them. Dependency
 * checks bypass the log: their answers wait in a queue until the next frame start.
 */
#include "platform/Analytics.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "platform/Debug.h"
#include "platform/Files.h"

namespace engine {
namespace {

// Shared lookup behind the three Current() methods; `pick` is a plain function pointer, so the
// lambdas passed in cannot capture anything.
template <typename T>
T& Service(const char* what, T& (*pick)(AnalyticsSystem&)) {
    if (!Engine::HasCurrent())
        throw std::logic_error(std::string("the ") + what + " service needs a running application (no Engine)");
    return pick(Engine::Current().GetSystem<AnalyticsSystem>());
}

}  // namespace

// ---- parameters ----

EventParams& EventParams::Put(std::string name, EventValue value) {
    // A linear search that overwrites in place, so a name set again keeps its first position in
    // the output.
    for (auto& [key, old] : entries_) {
        if (key == name) {
            old = std::move(value);
            return *this;
        }
    }
    entries_.emplace_back(std::move(name), std::move(value));
    return *this;
}

const EventValue* EventParams::Find(std::string_view name) const {
    for (const auto& [key, value] : entries_)
        if (key == name) return &value;
    return nullptr;
}

std::string ToJsonLine(const TrackedEvent& e) {
    // The ordered variant keeps keys in insertion order, where the default nlohmann object would
    // sort them.
    nlohmann::ordered_json line;
    line["service"] = e.service;
    line["event"] = e.event;
    if (e.level) line["level"] = *e.level;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // Named references: clang 14 cannot capture a structured binding in a lambda.
    for (const auto& entry : e.params.entries()) {
        const std::string& key = entry.first;
        // Each alternative keeps its own JSON type: an int or double becomes a number, a bool true
        // or false, a string quoted text.
        std::visit([&](const auto& v) { params[key] = v; }, entry.second);
    }
    line["params"] = std::move(params);
    line["time"] = e.time;
    // Texts the game builds are UTF-8; a stray bad byte must not cost the event.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// ---- the log ----

EventLog::EventLog(std::filesystem::path file, Clock clock, std::uintmax_t maxBytes)
    : file_(std::move(file)), clock_(std::move(clock)), maxBytes_(maxBytes) {}

bool EventLog::Open() {
    if (out_.is_open()) return true;
    // A failure is final for this log: once failed_ is set, no later event tries the file again.
    if (failed_ || file_.empty()) return false;
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    // Rotation comes before the open, while this log holds no handle on the file.
    RotateLog(file_, maxBytes_);
    out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
    // The file is opened for appending, so what an earlier run left in it counts towards the
    // limit.
    const std::uintmax_t size = std::filesystem::file_size(file_, ec);
    // On error file_size returns the largest possible value, which must not get into the count.
    bytes_ = ec ? 0 : size;
    if (!out_) {
        failed_ = true;
        Debug::LogError("analytics: cannot write events to " + file_.string() + ": " +
                        (ec ? ec.message() : std::string(std::strerror(errno))));
        return false;
    }
    return true;
}

void EventLog::Append(std::string_view service, std::string_view event, std::optional<int> level,
                      const EventParams& params) {
    // Milliseconds are plenty and keep the lines short.
    const double now = clock_ ? std::round(clock_() * 1000.0) / 1000.0 : 0.0;
    TrackedEvent e{std::string(service), std::string(event), level, params, now};
    if (Open()) {
        const std::string line = ToJsonLine(e);
        out_ << line << '\n';
        out_.flush();
        // The extra one is the line break.
        bytes_ += line.size() + 1;
        if (out_ && bytes_ >= maxBytes_) out_.close();  // the next event rotates the file and opens a fresh one
        // Catches a failed write or flush as well as a failed close on the line above.
        if (!out_) {
            failed_ = true;
            out_.close();
            Debug::LogError("analytics: writing events to " + file_.string() + " failed; later events stay in memory");
        }
    }
    // Runs whether or not the file took the event; the 4097th event pushes out the oldest.
    recent_.push_back(std::move(e));
    if (recent_.size() > kRecentLimit) recent_.pop_front();
}

// ---- analytics ----

Analytics& Analytics::Current() {
    return Service<Analytics>("analytics", [](AnalyticsSystem& s) -> Analytics& { return s.analytics(); });
}

void Analytics::CustomEvent(std::string_view name, int level, const EventParams& params) {
    if (name.empty()) {
        Debug::LogError("analytics: custom event without a name refused (level " + std::to_string(level) + ")");
        return;
    }
    log_.Append("analytics", name, level, params);
}

void Analytics::LevelStarted(int level) { log_.Append("analytics", "level_started", level, {}); }
void Analytics::LevelCompleted(int level) { log_.Append("analytics", "level_completed", level, {}); }
void Analytics::LevelFailed(int level) { log_.Append("analytics", "level_failed", level, {}); }

// ---- attribution ----

Attribution& Attribution::Current() {
    return Service<Attribution>("attribution", [](AnalyticsSystem& s) -> Attribution& { return s.attribution(); });
}

void Attribution::TrackEvent(const AttributionEvent& event) {
    // The token serves as the event's name in the log, so an empty one would leave the line
    // unidentifiable.
    if (event.token().empty()) {
        Debug::LogError("attribution: event without a token refused");
        return;
    }
    log_.Append("attribution", event.token(), std::nullopt, {});
}

// ---- crash and analytics ----

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::Missing:
            return "Missing";
        case DependencyStatus::Disabled:
            return "Disabled";
        case DependencyStatus::Other:
            return "Other";
    }
    return "Unknown";
}

CrashAnalytics& CrashAnalytics::Current() {
    return Service<CrashAnalytics>("crash-and-analytics",
                                   [](AnalyticsSystem& s) -> CrashAnalytics& { return s.crash(); });
}

void CrashAnalytics::CheckAndFixDependencies(CheckDone done) {
    // The status is fixed here, at the time of the call; a later SetDependencyStatus does not
    // change this answer. An empty callback is dropped.
    if (done) pending_.emplace_back(std::move(done), status_);
}

void CrashAnalytics::LogEvent(std::string_view name, const EventParams& params) {
    // Comes before the name check, so with collection off even a nameless event passes without an
    // error.
    if (!collectionEnabled_) return;
    if (name.empty()) {
        Debug::LogError("crash: event without a name refused");
        return;
    }
    log_.Append("crash", name, std::nullopt, params);
}

void CrashAnalytics::DeliverPending() {
    std::vector<std::pair<CheckDone, DependencyStatus>> due;
    // A callback may ask for another check; it lands in the emptied queue and is answered next
    // frame.
    due.swap(pending_);
    for (auto& [done, status] : due) done(status);
}

// ---- the application's services ----

AnalyticsSystem::AnalyticsSystem(Engine& engine)
    : log_(engine.config().dataDir.empty() ? std::filesystem::path() : engine.config().dataDir / "events.jsonl",
           [&engine] { return engine.time().unscaledTime; }),
      analytics_(log_),
      attribution_(log_),
      crash_(log_) {}

}  // namespace engine
