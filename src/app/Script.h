#pragma once
// The play script: one command per line, read in full before the run starts, then run against a
// front end (the headless runner now, the window later). docs/scripting.md lists the commands.
#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ads.h"

namespace app {

enum class CommandKind {
    Wait,                 // wait SECONDS
    Tap,                  // tap
    Drag,                 // drag DX SECONDS
    Click,                // click NAME
    Buttons,              // buttons
    AdRewarded,           // ad rewarded finished|skipped|failed
    AdRewardedAvailable,  // ad rewarded-available on|off
    AdInterstitialReady,  // ad interstitial-ready on|off
    AdClose,              // ad close
    Pause,                // pause
    Resume,               // resume
    Quit,                 // quit
    DebugWin,             // debug win
    DebugFail,            // debug fail
    DebugMoney,           // debug money
    DebugCollect,         // debug collect pet|weapon NAME [shop]
    Dump,                 // dump
    Text,                 // text NAME
};

struct Command {
    CommandKind kind = CommandKind::Dump;
    int line = 0;                                                      // 1-based line in the script
    std::string text;                                                  // the line as written, without its comment
    double seconds = 0;                                                // wait, drag
    float dx = 0;                                                      // drag: screen pixels, positive to the right
    std::string name;                                                  // click, text
    bool on = false;                                                   // ad rewarded-available / interstitial-ready
    engine::RewardedResult result = engine::RewardedResult::Finished;  // ad rewarded
    bool pet = false;                                                  // debug collect: a pet, else a weapon
    bool redirect = false;                                             // debug collect: "shop" given
};

// A line that cannot be parsed, or a command that cannot be carried out: exit status 2. The message
// starts with "<script>:<line>: ".
class ScriptError : public std::runtime_error {
  public:
    ScriptError(const std::string& origin, int line, const std::string& what);
    int line() const { return line_; }

  private:
    int line_;
};

// Thrown by a front end for a command it cannot carry out now (no such button, no advert open, ...);
// the runner turns it into a ScriptError naming the line.
class CommandRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a front end offers the script. Every call happens between frames.
class ScriptTarget {
  public:
    virtual ~ScriptTarget() = default;
    virtual void Wait(double seconds) = 0;
    virtual void Tap() = 0;
    virtual void Drag(float dx, double seconds) = 0;
    virtual void Click(const std::string& name) = 0;
    virtual std::vector<std::string> Buttons() = 0;
    virtual void AnswerRewarded(engine::RewardedResult result) = 0;
    virtual void SetRewardedAvailable(bool on) = 0;
    virtual void SetInterstitialReady(bool on) = 0;
    virtual void CloseAdvert() = 0;
    virtual void ApplicationPause(bool paused) = 0;
    virtual void Quit() = 0;
    virtual void DebugWin() = 0;
    virtual void DebugFail() = 0;
    virtual void DebugMoney() = 0;
    // The level's collected-item record, as a pet or weapon pick-up leaves it.
    virtual void DebugCollect(bool pet, const std::string& name, bool redirect) = 0;
    // One JSON object, no line break.
    virtual std::string Dump() = 0;
    // What the named UI text shows, as the player reads it (rich-text tags removed).
    virtual std::string Text(const std::string& name) = 0;
};

// Parses a whole script; the first bad line throws ScriptError. `origin` names the script in messages.
std::vector<Command> ParseScript(std::string_view text, const std::string& origin);

// Runs the commands in order; `dump` and `buttons` write one JSON line each to `out`. Stops after
// `quit`; returns true when the script quit, false when it ran to its end. Throws ScriptError.
// `beforeEach`, when set, hears each command before it runs.
bool RunScript(const std::vector<Command>& commands, ScriptTarget& target, std::ostream& out, const std::string& origin,
               const std::function<void(const Command&)>& beforeEach = {});

}  // namespace app
