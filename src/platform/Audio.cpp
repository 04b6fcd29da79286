/*
 * Keeps the clocks behind playing sounds and reports what sounds, producing no audio itself. Play
 * and PlayOneShot both go through AudioSystem::Record, which logs the start and hands out the id
 * that later marks its voice. A source's main clip keeps its state in the source, while one-shots
 * live in a list in the system. OnAfterUpdate advances both kinds, and Voices joins them into one
 * snapshot.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "platform/Engine.h"

namespace engine {

namespace {
// NaN becomes 0 before the clamp, so a stored volume is a number in 0..1.
float Clamp01OrZero(float v) { return std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }
}  // namespace

// ---- source ----

void AudioSource::SetVolume(float v) { volume_ = Clamp01OrZero(v); }

void AudioSource::OnEnable() {
    // Enlisting the source is what lets OnAfterUpdate advance its clock and Voices report it.
    gameObject().engine().GetSystem<AudioSystem>().sources_.Start(*this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    decltype(AudioSystem::sources_)::Stop(*this);
    // Nothing is kept for a later enable: the source then stays silent unless playOnAwake or a new
    // Play starts it.
    playing_ = paused_ = false;
    time_ = 0;
    if (auto* sys = gameObject().engine().FindSystem<AudioSystem>()) sys->StopOneShots(*this);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning(fmt::format("AudioSource on '{}' is disabled or inactive; nothing played", name()));
        return;
    }
    // With no clip, whatever state the source had is left as it was.
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    time_ = 0;
    // A restart gets a fresh id, so a front end can tell it from the same voice carrying on.
    playId_ = gameObject().engine().GetSystem<AudioSystem>().Record(*this, *clip, false, 1.0f);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning(fmt::format("AudioSource on '{}' is disabled or inactive; nothing played", name()));
        return;
    }
    if (!oneShot) return;
    auto& sys = gameObject().engine().GetSystem<AudioSystem>();
    // Negative scales become 0, but there is no upper limit: 2 doubles the source's volume.
    const float scale = std::max(0.0f, volumeScale);
    const std::uint64_t id = sys.Record(*this, *oneShot, true, scale);
    sys.oneShots_.push_back({id, Ref<AudioSource>(this), oneShot, 0.0f, scale});
}

void AudioSource::Stop() {
    playing_ = paused_ = false;
    time_ = 0;
    if (auto* sys = gameObject().engine().FindSystem<AudioSystem>()) sys->StopOneShots(*this);
}

void AudioSource::Pause() {
    // playing_ stays set and time_ is kept, so UnPause resumes at the same point.
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

// ---- system ----

AudioClipRef AudioSystem::RegisterClip(std::string name, float lengthSeconds) {
    auto clip = std::make_shared<const AudioClip>(AudioClip{name, std::max(0.0f, lengthSeconds)});
    for (auto& c : clips_) {
        if (c->name == name) {
            // Holders of the old clip keep it with its old length; only later lookups see the new
            // one.
            c = clip;
            return clip;
        }
    }
    clips_.push_back(clip);
    return clip;
}

AudioClipRef AudioSystem::FindClip(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

std::vector<std::string> AudioSystem::ClipNames() const {
    std::vector<std::string> out;
    for (const auto& c : clips_) out.push_back(c->name);
    return out;
}

void AudioSystem::SetVolume(float v) { volume_ = Clamp01OrZero(v); }

std::uint64_t AudioSystem::Record(const AudioSource& s, const AudioClip& c, bool oneShot, float volumeScale) {
    AudioPlayRecord r;
    r.frame = engine_.time().frameCount;
    r.time = engine_.time().unscaledTime;
    r.object = s.name();
    r.clip = c.name;
    r.oneShot = oneShot;
    r.volume = s.volume() * volumeScale;
    r.muted = s.mute;
    // Ids start at 1 and keep counting when the log is cleared.
    r.id = nextId_++;
    log_.push_back(std::move(r));
    return log_.back().id;
}

void AudioSystem::StopOneShots(const AudioSource& s) {
    // One-shots whose source no longer exists are dropped in the same pass.
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [&](const OneShot& o) { return !o.source || o.source.get() == &s; }),
                    oneShots_.end());
}

int AudioSystem::CountPlays(std::string_view clipName) const {
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [&](auto& r) { return r.clip == clipName; }));
}

std::vector<AudioVoice> AudioSystem::Voices() const {
    std::vector<AudioVoice> out;
    for (const auto& r : sources_.items()) {
        const AudioSource* s = r.get();
        // The list can still hold dead or stopped entries until the next Sweep, so they are
        // filtered here.
        if (!s || !decltype(sources_)::Ticking(*s) || !s->playing_ || s->paused_ || !s->clip) continue;
        out.push_back({s->playId_, r, s->clip, s->time_, s->mute ? 0.0f : s->volume_ * volume_, s->loop, false});
    }
    for (const auto& o : oneShots_) {
        const AudioSource* s = o.source.get();
        if (!s) continue;
        // A muted voice stays listed at volume 0. Otherwise the factors multiply: source 0.5,
        // scale 0.5 and global 0.8 give 0.2.
        out.push_back({o.id, o.source, o.clip, o.time, s->mute ? 0.0f : s->volume_ * o.scale * volume_, false, true});
    }
    return out;
}

void AudioSystem::OnAfterUpdate() {
    // Sweeping comes before the pause check, so the list is tidied during a long pause too.
    sources_.Sweep();
    if (paused_) return;
    const float dt = engine_.time().unscaledDeltaTime;
    sources_.ForEach([dt](AudioSource& s) {
        if (!s.playing_ || s.paused_) return;
        // A clip set to null during play counts as length 0, which ends playback in this update.
        const float length = s.clip ? s.clip->length : 0.0f;
        // A negative pitch counts as 0 and holds the clock still.
        s.time_ += dt * std::max(0.0f, s.pitch);
        if (s.time_ < length) return;
        // A loop of length 0 ends instead, since fmod by 0 would give NaN.
        if (s.loop && length > 0) {
            // The overshoot is kept, so loops don't drift: at length 2, a time of 2.25 becomes
            // 0.25.
            s.time_ = std::fmod(s.time_, length);
        } else {
            s.playing_ = false;
            s.time_ = 0;
        }
    });
    for (auto& o : oneShots_) {
        if (const AudioSource* s = o.source.get()) o.time += dt * std::max(0.0f, s->pitch);
    }
    // PlayOneShot rejects null clips, so o.clip can be read here.
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [](const OneShot& o) { return !o.source || o.time >= o.clip->length; }),
                    oneShots_.end());
}

// ---- listener ----

bool AudioListener::pause() { return Engine::Current().GetSystem<AudioSystem>().paused(); }
void AudioListener::SetPause(bool paused) { Engine::Current().GetSystem<AudioSystem>().SetPaused(paused); }
float AudioListener::volume() { return Engine::Current().GetSystem<AudioSystem>().volume(); }
void AudioListener::SetVolume(float v) { Engine::Current().GetSystem<AudioSystem>().SetVolume(v); }

}  // namespace engine
