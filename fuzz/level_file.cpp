// Feeds arbitrary text to the level reader: it must either give level values inside the ranges the
// scene builder relies on, or throw ContentError.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/ContentError.h"
#include "content/LevelFile.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const content::LevelData level = content::ParseLevel(text, "fuzz.json");
        Check(std::isfinite(level.forwardSpeed), "a forward speed that is not a number");
        Check(std::isfinite(level.winUIDelay) && level.winUIDelay >= 0, "a negative win delay");
        Check(std::isfinite(level.failUIDelay) && level.failUIDelay >= 0, "a negative loss delay");
        Check(std::isfinite(level.cameraBlend.seconds), "a camera blend that is not a number");
        for (const content::CameraDef& camera : level.cameras) Check(!camera.id.empty(), "a camera without an id");
    } catch (const content::ContentError& err) {
        // The message names the file it came from.
        Check(std::string_view(err.what()).find("fuzz.json") != std::string_view::npos, "a message without the file");
    }
    return 0;
}
