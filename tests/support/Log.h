#pragma once
// What the engine's debug log captured during a test.
#include <string>

namespace testsupport {

// An error entry containing `part`.
bool LoggedError(const std::string& part);
int ErrorCount();
// Entries whose text is exactly `text`.
int CountLog(const std::string& text);

}  // namespace testsupport
