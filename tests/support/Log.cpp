/*
 * Scans the captured debug log from its start, matching errors by part of their text or any entry
 * by its exact text. Nothing here clears the log, so earlier entries count too.
 */
#include "support/Log.h"

#include "platform/Debug.h"

namespace testsupport {

bool LoggedError(const std::string& part) {
    for (const auto& e : engine::Debug::Captured())
        if (e.type == engine::LogType::Error && e.text.find(part) != std::string::npos) return true;
    return false;
}

int ErrorCount() {
    int n = 0;
    for (const auto& e : engine::Debug::Captured())
        if (e.type == engine::LogType::Error) ++n;
    return n;
}

int CountLog(const std::string& text) {
    int n = 0;
    for (const auto& e : engine::Debug::Captured())
        if (e.text == text) ++n;
    return n;
}

}  // namespace testsupport
