#include "platform/Debug.h"

#include <cstdio>
#include <memory>

namespace engine {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

struct LogState {
    std::vector<LogEntry> captured;
    std::unique_ptr<std::FILE, FileCloser> file;
    bool echo = false;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogType type) {
    switch (type) {
        case LogType::Warning:
            return "Warning: ";
        case LogType::Error:
            return "Error: ";
        default:
            return "";
    }
}

}  // namespace

void Debug::Log(std::string_view text) { Write(LogType::Log, text); }
void Debug::LogWarning(std::string_view text) { Write(LogType::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogType::Error, text); }

void Debug::Write(LogType type, std::string_view text) {
    auto& s = State();
    // Keep memory bounded on long runs: tests look at recent entries.
    if (s.captured.size() >= 100000) s.captured.erase(s.captured.begin(), s.captured.begin() + 50000);
    s.captured.push_back(LogEntry{type, std::string(text)});
    if (s.file) {
        // The file holds the exact texts, one per line: testers grep for them.
        std::fprintf(s.file.get(), "%.*s\n", static_cast<int>(text.size()), text.data());
        std::fflush(s.file.get());
    }
    if (s.echo) std::fprintf(stderr, "%s%.*s\n", Prefix(type), static_cast<int>(text.size()), text.data());
}

const std::vector<LogEntry>& Debug::Captured() { return State().captured; }
void Debug::ClearCaptured() { State().captured.clear(); }

bool Debug::Contains(std::string_view text) {
    for (const auto& e : State().captured)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

bool Debug::SetLogFile(const std::string& path) {
    auto& s = State();
    s.file.reset();
    if (path.empty()) return true;
    s.file.reset(std::fopen(path.c_str(), "a"));
    return s.file != nullptr;
}

void Debug::SetEcho(bool echo) { State().echo = echo; }

}  // namespace engine
