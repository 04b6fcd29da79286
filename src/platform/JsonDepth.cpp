/*
 * Counts open brackets in one pass over the raw text and stops at the first one past the limit.
 */
#include "platform/JsonDepth.h"

#include <cstddef>

namespace engine {

bool JsonNestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace engine
