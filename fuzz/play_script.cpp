// Feeds arbitrary text to the play-script reader, then runs what it read against a front end that
// accepts some commands and refuses others: parsing either gives commands or throws ScriptError
// naming the script and a line, and running does the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "app/Script.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Answers every command; refuses clicks on anything but one button, texts but one, and closing an advert.
class Target final : public app::ScriptTarget {
  public:
    void Wait(double) override {}
    void Tap() override {}
    void Drag(float, double) override {}
    void Click(const std::string& name) override {
        if (name != "NextLevelButton") throw app::CommandRefused("no button named \"" + name + "\"");
    }
    std::vector<std::string> Buttons() override { return {"NextLevelButton"}; }
    void AnswerRewarded(engine::RewardedResult) override {}
    void SetRewardedAvailable(bool) override {}
    void SetInterstitialReady(bool) override {}
    void CloseAdvert() override { throw app::CommandRefused("no advert is open"); }
    void ApplicationPause(bool) override {}
    void Quit() override {}
    void DebugWin() override {}
    void DebugFail() override {}
    void DebugMoney() override {}
    void DebugCollect(bool, const std::string&, bool) override {}
    std::string Dump() override { return "{}"; }
    // As the game: only a text the scene holds is read, and it shows the game's own words.
    std::string Text(const std::string& name) override {
        if (name != "LevelText") throw app::CommandRefused("no text is named \"" + name + "\"");
        return "关卡 1";
    }
};

void CheckError(const app::ScriptError& err) {
    Check(err.line() >= 1, "an error on no line");
    Check(std::string_view(err.what()).rfind("fuzz.txt:", 0) == 0, "a message without the script's name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<app::Command> commands;
    try {
        commands = app::ParseScript(text, "fuzz.txt");
    } catch (const app::ScriptError& err) {
        CheckError(err);
        return 0;
    }
    int last = 0;
    for (const app::Command& c : commands) {
        Check(c.line > last, "commands out of line order");
        last = c.line;
    }
    Target target;
    std::ostringstream out;
    try {
        (void)app::RunScript(commands, target, out, "fuzz.txt");
    } catch (const app::ScriptError& err) {
        CheckError(err);
    }
    return 0;
}
