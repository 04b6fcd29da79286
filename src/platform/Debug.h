#pragma once
// The debug log: one line per entry. Tests capture it; the headless runner writes it to log.txt.
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error };

struct LogEntry {
    LogType type;
    std::string text;
};

class Debug {
  public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);

    template <typename... A>
    static void LogFormat(fmt::format_string<A...> f, A&&... args) {
        Log(fmt::format(f, std::forward<A>(args)...));
    }

    // Every entry is kept in memory for tests; `ClearCaptured` forgets them.
    static const std::vector<LogEntry>& Captured();
    static void ClearCaptured();
    static bool Contains(std::string_view text);

    // Appends each entry as one line to the file (opened in append mode); an empty path closes it.
    // The file is rotated (kept as "path.1", "path.2") when it reaches `maxBytes`, at opening and as
    // entries are written.
    static bool SetLogFile(const std::string& path, std::uintmax_t maxBytes = std::uintmax_t{4} << 20);
    // Mirror entries to standard error (off by default so tests and dumps stay clean).
    static void SetEcho(bool echo);

    static void Write(LogType type, std::string_view text);
};

}  // namespace engine
