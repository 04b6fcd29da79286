#pragma once
// The three tracking services: analytics (custom events with a level and parameters, level started /
// completed / failed), attribution (events made from tokens) and crash-and-analytics (named events,
// a dependency check). They share one event log: each event becomes one JSON line in `events.jsonl`
// in the data directory, written and flushed at once:
//   {"service":"analytics","event":"lose_position","level":7,"params":{"position":"(10.0, 0.0, 260.0)"},"time":12.5}
// `level` is there only for calls that have one; `time` is unscaled seconds since start, so headless
// runs on the simulated clock write the same file every time.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Engine.h"

namespace engine {

using EventValue = std::variant<std::string, int, double, bool>;

// A bag of named values in the order they were set; setting a name again replaces its value.
class EventParams {
  public:
    EventParams& Set(std::string name, std::string value) { return Put(std::move(name), std::move(value)); }
    EventParams& Set(std::string name, const char* value) { return Put(std::move(name), std::string(value)); }
    EventParams& Set(std::string name, int value) { return Put(std::move(name), value); }
    EventParams& Set(std::string name, double value) { return Put(std::move(name), value); }
    EventParams& Set(std::string name, bool value) { return Put(std::move(name), value); }

    const EventValue* Find(std::string_view name) const;
    const std::vector<std::pair<std::string, EventValue>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

  private:
    EventParams& Put(std::string name, EventValue value);
    std::vector<std::pair<std::string, EventValue>> entries_;
};

struct TrackedEvent {
    std::string service;  // "analytics", "attribution" or "crash"
    std::string event;
    std::optional<int> level;
    EventParams params;
    double time = 0;
};

// The event as its line in events.jsonl (without the line break).
std::string ToJsonLine(const TrackedEvent& event);

class EventLog {
  public:
    using Clock = std::function<double()>;
    static constexpr std::size_t kRecentLimit = 4096;

    // `file` empty: events are only kept in memory. The file and its folder are made on the first event.
    // The file is rotated (kept as "file.1", "file.2") when it reaches `maxBytes`.
    EventLog(std::filesystem::path file, Clock clock, std::uintmax_t maxBytes = std::uintmax_t{4} << 20);
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Appends one line and flushes it. A file that cannot be written is reported once as an error; the
    // events are still kept in memory.
    void Append(std::string_view service, std::string_view event, std::optional<int> level, const EventParams& params);

    // The latest events, oldest first (at most kRecentLimit, so long sessions don't grow without end).
    const std::deque<TrackedEvent>& recent() const { return recent_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    bool Open();

    std::filesystem::path file_;
    Clock clock_;
    std::ofstream out_;
    std::uintmax_t maxBytes_;
    std::uintmax_t bytes_ = 0;  // in the file now
    bool failed_ = false;
    std::deque<TrackedEvent> recent_;
};

class Analytics {
  public:
    explicit Analytics(EventLog& log) : log_(log) {}
    // The running application's service; throws std::logic_error without an Engine.
    static Analytics& Current();

    // An event without a name is refused with an error in the debug log.
    void CustomEvent(std::string_view name, int level, const EventParams& params = {});
    void LevelStarted(int level);    // "level_started"
    void LevelCompleted(int level);  // "level_completed"
    void LevelFailed(int level);     // "level_failed"

  private:
    EventLog& log_;
};

class AttributionEvent {
  public:
    explicit AttributionEvent(std::string token) : token_(std::move(token)) {}
    const std::string& token() const { return token_; }

  private:
    std::string token_;
};

class Attribution {
  public:
    explicit Attribution(EventLog& log) : log_(log) {}
    static Attribution& Current();

    // Logged under the token as its event name, without a level. An empty token is refused.
    void TrackEvent(const AttributionEvent& event);

  private:
    EventLog& log_;
};

enum class DependencyStatus { Available, Missing, Disabled, Other };
const char* DependencyStatusName(DependencyStatus status);  // "Available", "Missing", ...

class CrashAnalytics {
  public:
    using CheckDone = std::function<void(DependencyStatus)>;

    explicit CrashAnalytics(EventLog& log) : log_(log) {}
    CrashAnalytics(const CrashAnalytics&) = delete;
    CrashAnalytics& operator=(const CrashAnalytics&) = delete;
    static CrashAnalytics& Current();

    // Checks the service's dependencies. `done` is called with the result on the next frame (a real
    // service answers from another thread; here it is always the main thread, a frame later).
    void CheckAndFixDependencies(CheckDone done);
    // Takes the default app instance, which starts the service.
    void StartDefaultApp() { appStarted_ = true; }
    bool appStarted() const { return appStarted_; }
    // On at start; while off, logged events are dropped.
    void SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_ = enabled; }
    bool analyticsCollectionEnabled() const { return collectionEnabled_; }
    void LogEvent(std::string_view name, const EventParams& params = {});

    // For tests and scripts: the status the following checks report (Available at start).
    void SetDependencyStatus(DependencyStatus status) { status_ = status; }
    // Runs the answers of checks made before this call (the engine calls it at each frame start).
    void DeliverPending();

  private:
    EventLog& log_;
    bool appStarted_ = false;
    bool collectionEnabled_ = true;
    DependencyStatus status_ = DependencyStatus::Available;
    std::vector<std::pair<CheckDone, DependencyStatus>> pending_;
};

// The application's three tracking services over one event log in `<dataDir>/events.jsonl`.
class AnalyticsSystem final : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Analytics;
    explicit AnalyticsSystem(Engine& engine);
    EventLog& log() { return log_; }
    Analytics& analytics() { return analytics_; }
    Attribution& attribution() { return attribution_; }
    CrashAnalytics& crash() { return crash_; }
    void OnFrameStart() override { crash_.DeliverPending(); }

  private:
    EventLog log_;
    Analytics analytics_;
    Attribution attribution_;
    CrashAnalytics crash_;
};

}  // namespace engine
