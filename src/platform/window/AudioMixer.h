#pragma once
// Makes the engine's sounds audible: every clip name gets a short synthesised sound of its own (a
// shot, a coin, a whoosh, a fanfare, ... picked from words in the name, pitched by the rest of it),
// and the mixer keeps one voice per sound the engine says is playing, at the engine's volume, held
// while the global pause holds. Without an audio device it stays silent and says so once.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace engine::gl {

// Mono samples in -1..1 at `rate` for a clip of that name; `lengthSeconds` > 0 trims longer recipes
// (a looping clip is synthesised to its full length so that it loops seamlessly).
std::vector<float> SynthesiseClip(const std::string& clipName, float lengthSeconds, bool loop, int rate);

class AudioMixer {
  public:
    AudioMixer() = default;
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // False (with the reason) when no audio device can be opened; Sync is then a no-op.
    bool Open(std::string& error);
    bool isOpen() const { return device_ != 0; }

    // Brings the mixer in step with the engine's voices, once a frame.
    void Sync(const std::vector<AudioVoice>& voices, bool paused);
    int voiceCount() const;

  private:
    struct Sound {
        std::vector<float> samples;
    };
    struct Voice {
        std::uint64_t id = 0;
        std::shared_ptr<const Sound> sound;
        double position = 0;  // samples
        float volume = 0;
        float target = 0;
        bool loop = false;
        bool stopping = false;
        bool seen = false;
    };
    static void Callback(void* self, std::uint8_t* stream, int bytes);
    void Mix(float* out, int frames);
    std::shared_ptr<const Sound> SoundFor(const AudioClip& clip, bool loop);

    std::uint32_t device_ = 0;
    int rate_ = 44100;
    int channels_ = 2;
    bool paused_ = false;  // read by the callback under the device lock
    std::map<std::string, std::shared_ptr<const Sound>> sounds_;
    std::vector<Voice> voices_;            // shared with the callback: touched only under the device lock
    std::vector<std::uint64_t> finished_;  // recently ended voices, so a short sound is not started twice
};

}  // namespace engine::gl
