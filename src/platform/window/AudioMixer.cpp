/*
 * Synthesises a sound for each clip from its name and length, and mixes the playing voices into
 * the audio device's stream. Open comes first, since it sets the sample rate and channel count the
 * rest relies on. Sync then matches the mixer's voices to the engine's by id, starting new ones
 * and marking missing ones to fade. SDL runs Callback, and through it Mix, on its own thread while
 * holding the device lock; Sync takes the same lock around the shared voices, finished ids and
 * pause flag. Mix retires ended voices and records their ids, so Sync does not start them again.
 */
#include "platform/window/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine::gl {
namespace {

constexpr float kTwoPi = 6.28318530718f;
// A voice over this limit is passed over, not queued; a later Sync starts it if the engine still
// lists it and there is room.
constexpr std::size_t kMaxVoices = 32;

// 32-bit FNV-1a, relying on unsigned wrap-around. Unlike std::hash it gives the same value on
// every platform, so a clip keeps its sound.
std::uint32_t Fnv(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Matches anywhere in the name, not whole words, and expects lower case already.
bool Has(const std::string& lower, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

enum class Recipe { Blip, Shot, Laser, Coin, Fanfare, Fall, Rise, Whoosh, Click, Hit, Boom, Music };

// The first matching list wins, so the order of the tests matters: "LevelComplete" is a Fanfare
// because "complete" is tried before "level", and "ArrowHit" is a Hit although "arrow" belongs to
// Shot.
Recipe RecipeFor(const std::string& lower, bool loop) {
    if (Has(lower, {"music", "bgm", "theme", "ambien"})) return Recipe::Music;
    if (Has(lower, {"laser", "zap", "beam"})) return Recipe::Laser;
    if (Has(lower, {"explo", "boom", "blast"})) return Recipe::Boom;
    // A weapon's hit is a hit, not another shot.
    if (Has(lower, {"hit"})) return Recipe::Hit;
    if (Has(lower, {"shoot", "gun", "fire", "shot", "bullet", "pistol", "rifle", "arrow", "bow"})) return Recipe::Shot;
    if (Has(lower, {"coin", "money", "cash", "gold", "reward", "collect", "pick"})) return Recipe::Coin;
    if (Has(lower, {"win", "victory", "complete", "success", "finish"})) return Recipe::Fanfare;
    if (Has(lower, {"lose", "fail", "lost", "gameover", "death", "die", "dead", "down"})) return Recipe::Fall;
    if (Has(lower, {"level", "age", "upgrade", "evolve", "year", "up"})) return Recipe::Rise;
    if (Has(lower, {"gate", "whoosh", "swipe", "swoosh", "jump", "spin", "wheel"})) return Recipe::Whoosh;
    if (Has(lower, {"click", "button", "tap", "ui", "select"})) return Recipe::Click;
    if (Has(lower, {"pop", "hurt", "break", "trap", "punch", "enemy", "kill"})) return Recipe::Hit;
    return loop ? Recipe::Music : Recipe::Blip;
}

// A little noise generator that repeats for the same seed.
struct Noise {
    // Must not be zero, as the shifts would then give zero for ever; the caller sets the lowest
    // bit to ensure that.
    std::uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the low 16 bits onto -1 to 1: 0 gives -1 and 65535 gives 1.
        return static_cast<float>(state & 0xFFFF) / 32767.5f - 1.0f;
    }
};

// Phases here count whole cycles, not radians, so the fraction alone is the place in the wave.
float Square(float phase) { return std::fmod(phase, 1.0f) < 0.5f ? 1.0f : -1.0f; }
// Climbs from -1 at the start of a cycle to 1 at its middle and back; a phase of 0.25 gives 0.
float Tri(float phase) {
    const float p = std::fmod(phase, 1.0f);
    return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
}

}  // namespace

std::vector<float> SynthesiseClip(const std::string& clipName, float lengthSeconds, bool loop, int rate) {
    std::string lower = clipName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // This hash fixes both the pitch and the noise, so a name sounds alike each time. A remainder
    // of 500 gives pitch 1.02; the range is 0.82 to just under 1.22.
    const std::uint32_t h = Fnv(lower);
    const Recipe recipe = RecipeFor(lower, loop);
    // The rest of the name picks the pitch, so "Shoot1" and "Shoot2" differ.
    const float pitch = 0.82f + 0.4f * static_cast<float>(h % 1000) / 1000.0f;
    float natural = 0.12f;
    switch (recipe) {
        case Recipe::Shot:
            natural = 0.11f;
            break;
        case Recipe::Laser:
            natural = 0.22f;
            break;
        case Recipe::Coin:
            natural = 0.28f;
            break;
        case Recipe::Fanfare:
            natural = 0.75f;
            break;
        case Recipe::Fall:
            natural = 0.5f;
            break;
        case Recipe::Rise:
            natural = 0.42f;
            break;
        case Recipe::Whoosh:
            natural = 0.35f;
            break;
        case Recipe::Click:
            natural = 0.05f;
            break;
        case Recipe::Hit:
            natural = 0.16f;
            break;
        case Recipe::Boom:
            natural = 0.7f;
            break;
        case Recipe::Music:
            natural = 8.0f;
            break;
        case Recipe::Blip:
            natural = 0.12f;
            break;
    }
    float seconds = natural;
    // A one-shot can be shortened by its clip's length but not stretched: a Shot with a 2 s clip
    // stays at 0.11 s, with 0.05 s it is cut to that. A loop takes the clip's length as given, so
    // it repeats in step with the clip.
    if (lengthSeconds > 0 && (loop || lengthSeconds < natural)) seconds = lengthSeconds;
    // The lower bound keeps the division by seconds below sound; the upper one caps a clip at
    // about 1.3 million samples at 44100 Hz.
    seconds = std::clamp(seconds, 0.02f, 30.0f);
    const int n = static_cast<int>(seconds * static_cast<float>(rate));
    std::vector<float> out(static_cast<std::size_t>(n));
    Noise noise{h | 1u};
    // A hit's weapon: an arrow thuds low, a shotgun's pellets rattle in noise, a rifle cracks bright.
    const bool thud = Has(lower, {"arrow"});
    const bool rattle = Has(lower, {"shotgun"});
    const bool crack = !rattle && Has(lower, {"rifle"});
    // Both carry over from sample to sample: phase adds up so a gliding pitch does not jump, and
    // low is the memory of a one-pole low-pass filter.
    float phase = 0, low = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float k = t / seconds;  // 0..1 through the sound
        float s = 0;
        // Advances the phase by one sample, so a recipe calls it once per sample; a second call
        // would double the pitch.
        auto tone = [&](float freq) {
            phase += freq / static_cast<float>(rate);
            return phase;
        };
        switch (recipe) {
            case Recipe::Shot: {
                const float env = std::exp(-t * 38.0f);
                // Moves 35% of the way to each new noise value. In these filters a smaller share
                // gives a duller sound.
                low += (noise.Next() - low) * 0.35f;
                s = env * (0.8f * low + 0.5f * std::sin(kTwoPi * tone(140.0f * pitch * (1.0f - 0.5f * k))));
                break;
            }
            case Recipe::Laser:
                // The pitch drops from about 1600 Hz towards a floor of 200 Hz, where the name's
                // pitch factor is 1.
                s = 0.45f * Square(tone(1400.0f * pitch * std::exp(-t * 9.0f) + 200.0f)) * std::exp(-t * 10.0f);
                break;
            case Recipe::Coin: {
                const float f = (t < 0.07f ? 988.0f : 1319.0f) * pitch;
                // The decay is counted from the second note's start, so the first note holds its
                // level for its 0.07 s.
                s = 0.35f * Square(tone(f)) * std::exp(-std::max(0.0f, t - 0.07f) * 11.0f);
                break;
            }
            case Recipe::Fanfare: {
                static const float kNotes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
                // At t = 0.3 this is note 2, with 0.02 s of it played. The cap lets the last note
                // ring on from 0.42 s, and its slower decay below gives it time to.
                const int note = std::min(3, static_cast<int>(t / 0.14f));
                const float local = t - 0.14f * static_cast<float>(note);
                const float env = std::exp(-local * (note == 3 ? 3.0f : 9.0f));
                s = 0.32f * env * (Tri(tone(kNotes[note] * pitch)) + 0.3f * Square(phase * 2.0f));
                break;
            }
            case Recipe::Fall:
                // Slides down to 28% of the starting pitch. The last factor is a 12.5 ms fade-in
                // that avoids a click at the start.
                s = 0.4f * Tri(tone(620.0f * pitch * (1.0f - 0.72f * k))) * (1.0f - k) * std::min(1.0f, t * 80.0f);
                break;
            case Recipe::Rise: {
                // Halfway through, k = 0.5 gives step 0.5 and 1.8 times the base pitch; the sixth
                // and last step reaches about 2.33 times.
                const float step = std::floor(k * 6.0f) / 6.0f;  // a stepped climb
                s = 0.33f * Square(tone(330.0f * pitch * (1.0f + 1.6f * step))) * (1.0f - k * 0.8f) *
                    std::min(1.0f, t * 80.0f);
                break;
            }
            case Recipe::Whoosh: {
                const float env = std::sin(3.14159f * k);
                // The filter opens as the sound goes on, so the noise brightens, while the squared
                // envelope starts and ends at silence.
                const float cut = 0.05f + 0.5f * k * pitch;
                low += (noise.Next() - low) * std::min(0.9f, cut);
                s = 0.7f * env * env * low;
                break;
            }
            case Recipe::Click:
                // A 4 ms burst of noise gives the tick, and a quickly dying 1800 Hz tone gives it
                // body.
                s = (t < 0.004f ? 0.6f : 0.0f) * noise.Next() +
                    0.35f * std::sin(kTwoPi * tone(1800.0f * pitch)) * std::exp(-t * 90.0f);
                break;
            case Recipe::Hit: {
                // The decay sets the weapon's length: an arrow dies away fastest and a shotgun
                // rings longest.
                const float env = std::exp(-t * (thud ? 30.0f : rattle ? 16.0f : 22.0f));
                low += (noise.Next() - low) * (crack ? 0.85f : 0.5f);
                const float body = (thud ? 140.0f : crack ? 420.0f : 220.0f) * pitch * (1.0f - 0.6f * k);
                s = env * ((rattle ? 0.6f : 0.4f) * low + 0.4f * std::sin(kTwoPi * tone(body)));
                break;
            }
            case Recipe::Boom: {
                // A crack of noise that falls into a low rumble.
                const float env = std::exp(-t * 5.0f) * std::min(1.0f, t * 400.0f);
                // The filter's share falls from 0.68 at the start to about 0.23 after 0.1 s and on
                // towards 0.08, which turns the crack into a rumble.
                low += (noise.Next() - low) * (0.08f + 0.6f * std::exp(-t * 14.0f));
                s = env * (0.6f * low + 0.35f * std::sin(kTwoPi * tone(70.0f * pitch * (1.0f - 0.4f * k))));
                break;
            }
            case Recipe::Music: {
                // A soft looping arpeggio: four chords, eighth notes.
                static const float kChords[4][3] = {{261.6f, 329.6f, 392.0f},
                                                    {220.0f, 261.6f, 329.6f},
                                                    {174.6f, 220.0f, 261.6f},
                                                    {196.0f, 246.9f, 293.7f}};
                const float beat = 0.25f;
                const int step = static_cast<int>(t / beat);
                // Eight steps of 0.25 s give each chord 2 s, so the four chords fill the natural
                // length of 8 s. At t = 2.3 the step is 9, the chord is 1 and 0.05 s of the note
                // has played.
                const int chord = (step / 8) % 4;
                const float local = t - beat * static_cast<float>(step);
                const float f = kChords[chord][step % 3] * pitch;
                s = 0.16f * Tri(tone(f)) * std::exp(-local * 6.0f) +
                    0.05f * std::sin(kTwoPi * t * kChords[chord][0] * 0.5f);
                break;
            }
            case Recipe::Blip:
                s = 0.35f * Square(tone(660.0f * pitch * (1.0f + 0.5f * k))) * (1.0f - k);
                break;
        }
        out[static_cast<std::size_t>(i)] = s;
    }
    // Soft edges so nothing clicks; a loop's ends already meet.
    if (!loop) {
        // About 5 ms, or a quarter of a very short sound. The last sample is scaled to exactly 0;
        // with fewer than four samples the fade is 0 and the loop, with its division, does not
        // run.
        const int fade = std::min(n / 4, rate / 200);
        for (int i = 0; i < fade; ++i)
            out[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    return out;
}

AudioMixer::~AudioMixer() {
    // Closing the device ends the callback before the voices it reads are destroyed with this
    // object.
    if (device_) SDL_CloseAudioDevice(device_);
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioMixer::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &AudioMixer::Callback;
    want.userdata = this;
    // The final 0 allows no changes, so SDL converts for the hardware and the callback can count
    // on float samples.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // Zero means failure, and Sync and voiceCount check for it, so without a device they do
    // nothing.
    if (!device_) {
        error = std::string("no audio device: ") + SDL_GetError();
        return false;
    }
    rate_ = have.freq;
    channels_ = have.channels;
    // A device opens paused. It is started last because the callback divides by channels_ and Mix
    // uses rate_.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

std::shared_ptr<const AudioMixer::Sound> AudioMixer::SoundFor(const AudioClip& clip, bool loop) {
    // Name, looping and length all change the samples, so all three are in the key, as in
    // "Theme#loop#8.000000".
    const std::string key = clip.name + (loop ? "#loop" : "") + "#" + std::to_string(clip.length);
    auto it = sounds_.find(key);
    if (it != sounds_.end()) return it->second;
    auto sound = std::make_shared<Sound>();
    sound->samples = SynthesiseClip(clip.name, clip.length, loop, rate_);
    sounds_.emplace(key, sound);
    return sound;
}

void AudioMixer::Sync(const std::vector<AudioVoice>& voices, bool paused) {
    if (!device_) return;
    // Sounds are made outside the lock; the callback only ever sees finished ones.
    std::vector<std::shared_ptr<const Sound>> sounds;
    sounds.reserve(voices.size());
    // A voice without a clip still takes a null place, which keeps the two lists in step by index.
    for (const AudioVoice& v : voices) sounds.push_back(v.clip ? SoundFor(*v.clip, v.loop) : nullptr);
    SDL_LockAudioDevice(device_);
    paused_ = paused;
    // Clears the marks; the loop below sets them again for voices the engine still lists, and what
    // stays unmarked is faded out.
    for (Voice& v : voices_) v.seen = false;
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const AudioVoice& ev = voices[i];
        if (!sounds[i]) continue;
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == ev.id; });
        if (it == voices_.end()) {
            if (voices_.size() >= kMaxVoices) continue;
            // A sound may end here while the engine still lists its id; without this check it
            // would start over.
            if (std::find(finished_.begin(), finished_.end(), ev.id) != finished_.end())
                continue;  // a wall of identical shots adds nothing
            Voice v;
            v.id = ev.id;
            v.sound = sounds[i];
            v.loop = ev.loop;
            // Join a long sound where the engine says it is; a short one starts from its beginning.
            const double at = static_cast<double>(ev.time) * rate_;
            const double size = static_cast<double>(v.sound->samples.size());
            // A time of 10 s in an 8 s loop starts 2 s in. A one-shot placed past its end is
            // silent, and the next unpaused Mix retires it.
            v.position = ev.time > 0.1f ? (v.loop && size > 0 ? std::fmod(at, size) : at) : 0.0;
            v.volume = v.target = ev.volume;
            v.seen = true;
            voices_.push_back(std::move(v));
        } else {
            // Only the target changes; Mix moves the volume there gradually, so a sudden change
            // does not click.
            it->target = ev.volume;
            it->seen = true;
            // A voice that is listed again before its fade has finished comes back up instead of
            // being dropped.
            it->stopping = false;
        }
    }
    for (Voice& v : voices_)
        if (!v.seen) v.stopping = true;  // the engine stopped it: fade out quickly
    SDL_UnlockAudioDevice(device_);
}

int AudioMixer::voiceCount() const {
    if (!device_) return 0;
    SDL_LockAudioDevice(device_);
    const int n = static_cast<int>(voices_.size());
    SDL_UnlockAudioDevice(device_);
    return n;
}

void AudioMixer::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* mixer = static_cast<AudioMixer*>(self);
    // 4096 bytes of stereo floats are 512 frames, a frame being one sample per channel.
    const int frames = bytes / static_cast<int>(sizeof(float)) / mixer->channels_;
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

void AudioMixer::Mix(float* out, int frames) {
    // SDL expects the callback to fill the whole buffer. Voices add onto these zeros, and a paused
    // mixer leaves them as silence.
    std::fill(out, out + frames * channels_, 0.0f);
    if (paused_) return;                                            // held where they are
    // At 44100 Hz this is 1/441 per sample, so going from silence to full volume takes 441
    // samples.
    const float step = 1.0f / (0.01f * static_cast<float>(rate_));  // 10 ms volume ramps
    for (Voice& v : voices_) {
        const auto& s = v.sound->samples;
        const double size = static_cast<double>(s.size());
        for (int i = 0; i < frames; ++i) {
            if (v.position >= size) {
                // An empty loop must stop here, because fmod by zero would make the position NaN.
                if (!v.loop || size <= 0) break;
                v.position = std::fmod(v.position, size);
            }
            const float goal = v.stopping ? 0.0f : v.target;
            // A remaining gap smaller than the step is closed in one go, so a fade lands exactly
            // on 0 and the test in done can see it.
            v.volume += std::clamp(goal - v.volume, -step, step);
            const float sample = s[static_cast<std::size_t>(v.position)] * v.volume;
            for (int c = 0; c < channels_; ++c) out[i * channels_ + c] += sample;
            // One sample per frame is right because the clips were made at the device's own rate.
            v.position += 1.0;
        }
    }
    for (int i = 0; i < frames * channels_; ++i) out[i] = std::tanh(out[i]);  // gentle limit when many sound at once
    auto done = [](const Voice& v) {
        // A voice whose target is merely 0 is kept, since it may be turned up again; only one told
        // to stop leaves at zero volume.
        return (v.stopping && v.volume <= 0.0f) ||
               (!v.loop && v.position >= static_cast<double>(v.sound->samples.size()));
    };
    // Ids are noted before the voices are erased, as they cannot be read afterwards.
    for (const Voice& v : voices_)
        if (done(v)) finished_.push_back(v.id);
    // Keeps the list short for the search in Sync: on passing 256 ids, only the newest 128 stay.
    if (finished_.size() > 256) finished_.erase(finished_.begin(), finished_.end() - 128);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), done), voices_.end());
}

}  // namespace engine::gl
