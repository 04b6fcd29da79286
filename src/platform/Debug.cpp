/*
 * Holds the log in one state shared by the whole process: an entry goes to memory, then to the
 * file if one is open, then to standard error if echo is on. SetLogFile() chooses the file, and
 * OpenLog() rotates and opens it, both then and when Write() has filled it.
 */
#include "platform/Debug.h"

#include "platform/Files.h"

#include <cstdio>
#include <filesystem>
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
    std::string path;
    std::uintmax_t maxBytes = 0;
    std::uintmax_t bytes = 0;  // in the file now
    bool echo = false;
};

LogState& State() {
    // Built on first use, so logging also works from the constructors of other statics.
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

void OpenLog(LogState& s) {
    // Rotation comes before the open, so that appending starts in the new file and not in the one
    // set aside.
    RotateLog(s.path, s.maxBytes);
    s.file.reset(std::fopen(s.path.c_str(), "a"));
    std::error_code ec;
    // A file below the limit is carried on, so its earlier content has to count towards the next
    // rotation.
    const std::uintmax_t size = std::filesystem::file_size(s.path, ec);
    s.bytes = ec ? 0 : size;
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
        // Flushed at every entry, so the last lines before a crash are not left in the buffer.
        std::fflush(s.file.get());
        // The extra 1 is the newline: "done" counts as 5 bytes.
        s.bytes += text.size() + 1;
        if (s.bytes >= s.maxBytes) {
            // Closed first, so the file is not open while it is rotated. If reopening fails, later
            // entries skip the file but are still captured.
            s.file.reset();
            OpenLog(s);
        }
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

bool Debug::SetLogFile(const std::string& path, std::uintmax_t maxBytes) {
    auto& s = State();
    s.file.reset();
    s.path = path;
    s.maxBytes = maxBytes;
    if (path.empty()) return true;
    OpenLog(s);
    return s.file != nullptr;
}

void Debug::SetEcho(bool echo) { State().echo = echo; }

}  // namespace engine
