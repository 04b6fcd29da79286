#pragma once
// The level's sound manager with one audio source per effect, each on a child object of its own name.
class SoundManager;

namespace content {
SoundManager& BuildSoundManager();
}
