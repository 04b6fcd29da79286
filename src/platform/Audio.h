#pragma once
// Sound as data: clips are names with lengths, sources keep their own play clock, and every start is
// recorded so tests and the window (which makes the actual noise) can read what began playing.
// Audio runs on unscaled time: a time scale of 0 does not stop it, the global pause does.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/TickingList.h"

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;  // seconds
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource : public Component {
  public:
    AudioClipRef clip;
    bool loop = false;
    bool mute = false;         // plays on, silently
    bool playOnAwake = false;  // play whenever the object becomes active

    float volume() const { return volume_; }
    void SetVolume(float v);  // held to 0..1
    float pitch = 1.0f;       // playback rate

    // From the start; a source that is already playing starts over.
    void Play();
    // The clip on top of whatever plays, without touching isPlaying; null uses nothing.
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
    // Stops the clip and this source's one-shots.
    void Stop();
    void Pause();
    void UnPause();

    // True from Play until the clip ends or Stop; stays true while the global pause holds it.
    bool isPlaying() const { return playing_ && !paused_; }
    float time() const { return time_; }
    std::uint64_t playId() const { return playId_; }  // changes with every Play

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AudioSystem;
    float volume_ = 1.0f;
    float time_ = 0;
    std::uint64_t playId_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    TickEntry tick_;
};

// One start of a sound, in the order they happened.
struct AudioPlayRecord {
    std::int64_t frame = 0;
    double time = 0;     // unscaled seconds since start
    std::string object;  // name of the source's object
    std::string clip;
    bool oneShot = false;
    float volume = 1;  // the source's volume times the one-shot scale (mute and the global volume apart)
    bool muted = false;
    std::uint64_t id = 0;  // matches the voice it started
};

// A sound that is sounding now, for a front end to keep its mixer in step.
struct AudioVoice {
    std::uint64_t id = 0;
    Ref<AudioSource> source;
    AudioClipRef clip;
    float time = 0;
    float volume = 1;  // effective: source volume, one-shot scale, mute and the global volume
    bool loop = false;
    bool oneShot = false;
};

class AudioSystem : public EngineSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Audio;
    explicit AudioSystem(Engine& e) : engine_(e) {}

    // Clips by name: registering a name again replaces its length.
    AudioClipRef RegisterClip(std::string name, float lengthSeconds);
    AudioClipRef FindClip(std::string_view name) const;  // null when unknown
    std::vector<std::string> ClipNames() const;

    bool paused() const { return paused_; }
    void SetPaused(bool p) { paused_ = p; }
    float volume() const { return volume_; }
    void SetVolume(float v);  // held to 0..1

    const std::vector<AudioPlayRecord>& playLog() const { return log_; }
    void ClearPlayLog() { log_.clear(); }
    int CountPlays(std::string_view clipName) const;
    // What sounds now; while paused() the front end holds these where they are.
    std::vector<AudioVoice> Voices() const;

    void OnAfterUpdate() override;

  private:
    friend class AudioSource;
    struct OneShot {
        std::uint64_t id;
        Ref<AudioSource> source;
        AudioClipRef clip;
        float time;
        float scale;
    };
    std::uint64_t Record(const AudioSource& s, const AudioClip& c, bool oneShot, float volumeScale);
    void StopOneShots(const AudioSource& s);

    Engine& engine_;
    std::vector<AudioClipRef> clips_;
    TickingList<AudioSource, &AudioSource::tick_> sources_;
    std::vector<OneShot> oneShots_;
    std::vector<AudioPlayRecord> log_;
    std::uint64_t nextId_ = 1;
    bool paused_ = false;
    float volume_ = 1.0f;
};

// The listener's global switches on the running engine.
class AudioListener {
  public:
    static bool pause();
    static void SetPause(bool paused);
    static float volume();
    static void SetVolume(float v);
};

}  // namespace engine
