#pragma once
// The save store's file made ahead of its opening, on a thread of its own, so that the making and its
// sync overlap the rest of start-up (the content's reading) instead of adding to it.
#include <filesystem>
#include <future>

namespace engine {

// Makes an empty store at `file` where there is none, as opening the store would, and leaves an
// existing file alone. Nothing may open the store at `file` before the making is over: wait on the
// result first (letting the last copy go waits too). Trouble is left to the opening, which reports it.
std::shared_future<void> MakeStoreAhead(std::filesystem::path file);

}  // namespace engine
