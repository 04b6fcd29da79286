/*
 * Turns play-script text into a list of commands, then carries that list out on a front end.
 * ParseScript cuts the text into lines, checks the words of each through a LineParser and fills a
 * Command, so a bad line throws before any command has run. RunScript walks the finished list,
 * calls the matching ScriptTarget method and writes JSON answers to the stream. A refused command
 * is reported like a bad line, which is why each Command carries its line number.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace app {

ScriptError::ScriptError(const std::string& origin, int line, const std::string& what)
    : std::runtime_error(fmt::format("{}:{}: {}", origin, line, what)), line_(line) {}

namespace {

// A day of simulated time is far beyond any test or replay; more is a typo.
constexpr double kMaxSeconds = 86400.0;
// Bounds a drag in both directions, which also keeps DX well inside what a float can hold.
constexpr double kMaxPixels = 100000.0;

// The words are views into `s`, so the text must outlive them. Runs of blanks count as one
// separator: "drag  -40 0.5" gives three words.
std::vector<std::string_view> Split(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        // Trailing blanks leave `i` equal to `start`; without this test they would add an empty
        // word and upset the word counts.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Drops a carriage return only at the end, so files with Windows line ends parse the same. Blanks
// inside the text stay.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Holds a reference and views, not copies, so it is only good while the script text and `origin`
// live; ParseScript makes a new one for each line.
struct LineParser {
    const std::string& origin;
    int line;
    std::vector<std::string_view> words;

    // Being marked as never returning lets OnOff end in a call to it without a return value.
    [[noreturn]] void Fail(const std::string& what) const { throw ScriptError(origin, line, what); }

    // `args` leaves out the command word, hence the plus one: "drag 5 2" has three words and
    // passes Arity(2).
    void Arity(std::size_t args, const char* usage) const {
        if (words.size() != args + 1) Fail(fmt::format("expected \"{}\"", usage));
    }

    // The whole word must be a number: "1.5s" stops at the "s", so `ptr` falls short of `end` and
    // the word is refused. The words "inf" and "nan" do parse, so the finite test must come before
    // the range test, which a NaN would slip through. Both bounds are allowed values.
    double Number(std::string_view word, double min, double max, const char* what) const {
        double v = 0;
        const auto* end = word.data() + word.size();
        const auto [ptr, ec] = std::from_chars(word.data(), end, v);
        if (ec != std::errc() || ptr != end || !std::isfinite(v))
            Fail(fmt::format("{} \"{}\" is not a number", what, word));
        if (v < min || v > max) Fail(fmt::format("{} {} is outside {} to {}", what, word, min, max));
        return v;
    }

    bool OnOff(std::string_view word) const {
        if (word == "on") return true;
        if (word == "off") return false;
        Fail(fmt::format("expected \"on\" or \"off\", got \"{}\"", word));
    }
};

}  // namespace

std::vector<Command> ParseScript(std::string_view text, const std::string& origin) {
    std::vector<Command> out;
    int lineNo = 0;
    // Editors may start a UTF-8 file with a byte-order mark: it is not part of the first command.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        // Without a newline the rest is this last line, so the text is emptied to end the loop;
        // npos + 1 would wrap to 0 and read the same line forever.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before blank and comment lines are skipped, so that the numbers match what an
        // editor shows.
        ++lineNo;
        // A "#" starts a comment anywhere in the line, so a button or text name cannot contain
        // one.
        if (const std::size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
        raw = Trim(raw);
        // Past this point the line has at least one word, which makes reading words[0] valid.
        if (raw.empty()) continue;

        LineParser p{origin, lineNo, Split(raw)};
        const std::string_view verb = p.words[0];
        Command c;
        c.line = lineNo;
        c.text = std::string(raw);
        if (verb == "wait") {
            p.Arity(1, "wait SECONDS");
            c.kind = CommandKind::Wait;
            c.seconds = p.Number(p.words[1], 0, kMaxSeconds, "SECONDS");
        } else if (verb == "tap") {
            p.Arity(0, "tap");
            c.kind = CommandKind::Tap;
        } else if (verb == "drag") {
            p.Arity(2, "drag DX SECONDS");
            c.kind = CommandKind::Drag;
            c.dx = static_cast<float>(p.Number(p.words[1], -kMaxPixels, kMaxPixels, "DX"));
            c.seconds = p.Number(p.words[2], 0, kMaxSeconds, "SECONDS");
        } else if (verb == "click") {
            if (p.words.size() < 2) p.Fail("expected \"click NAME\"");
            c.kind = CommandKind::Click;
            // The name is the rest of the line, not one word: "click  Play Again" gives "Play
            // Again", with inner blanks kept as written.
            c.name = std::string(Trim(raw.substr(verb.size())));
        } else if (verb == "buttons") {
            p.Arity(0, "buttons");
            c.kind = CommandKind::Buttons;
        } else if (verb == "ad") {
            if (p.words.size() < 2) p.Fail("expected \"ad rewarded|rewarded-available|interstitial-ready|close ...\"");
            const std::string_view what = p.words[1];
            if (what == "rewarded") {
                if (p.words.size() != 3) p.Fail("expected \"ad rewarded finished|skipped|failed\"");
                c.kind = CommandKind::AdRewarded;
                const std::string_view r = p.words[2];
                if (r == "finished") {
                    c.result = engine::RewardedResult::Finished;
                } else if (r == "skipped") {
                    c.result = engine::RewardedResult::Skipped;
                } else if (r == "failed") {
                    c.result = engine::RewardedResult::Failed;
                } else {
                    p.Fail(fmt::format("expected \"finished\", \"skipped\" or \"failed\", got \"{}\"", r));
                }
            } else if (what == "rewarded-available" || what == "interstitial-ready") {
                if (p.words.size() != 3) p.Fail(fmt::format("expected \"ad {} on|off\"", what));
                c.kind =
                    what == "rewarded-available" ? CommandKind::AdRewardedAvailable : CommandKind::AdInterstitialReady;
                c.on = p.OnOff(p.words[2]);
            } else if (what == "close") {
                if (p.words.size() != 2) p.Fail("expected \"ad close\"");
                c.kind = CommandKind::AdClose;
            } else {
                p.Fail(fmt::format("unknown advert command \"ad {}\"", what));
            }
        } else if (verb == "pause") {
            p.Arity(0, "pause");
            c.kind = CommandKind::Pause;
        } else if (verb == "resume") {
            p.Arity(0, "resume");
            c.kind = CommandKind::Resume;
        } else if (verb == "quit") {
            p.Arity(0, "quit");
            c.kind = CommandKind::Quit;
        } else if (verb == "debug") {
            if (p.words.size() >= 2 && p.words[1] == "collect") {
                const bool shop = p.words.size() == 5 && p.words[4] == "shop";
                // A wrong word count is settled first, so words[2] is read only when it exists.
                // Unlike `click`, the name here is a single word.
                if ((p.words.size() != 4 && !shop) || (p.words[2] != "pet" && p.words[2] != "weapon"))
                    p.Fail("expected \"debug collect pet|weapon NAME [shop]\"");
                c.kind = CommandKind::DebugCollect;
                c.pet = p.words[2] == "pet";
                c.name = std::string(p.words[3]);
                c.redirect = shop;
                out.push_back(std::move(c));
                // Skips the two-word check below, which would refuse this longer form.
                continue;
            }
            if (p.words.size() != 2) p.Fail("expected \"debug win|fail|money|collect\"");
            const std::string_view what = p.words[1];
            if (what == "win") {
                c.kind = CommandKind::DebugWin;
            } else if (what == "fail") {
                c.kind = CommandKind::DebugFail;
            } else if (what == "money") {
                c.kind = CommandKind::DebugMoney;
            } else {
                p.Fail(fmt::format("unknown debug command \"debug {}\"", what));
            }
        } else if (verb == "text") {
            if (p.words.size() < 2) p.Fail("expected \"text NAME\"");
            c.kind = CommandKind::Text;
            c.name = std::string(Trim(raw.substr(verb.size())));
        } else if (verb == "dump") {
            p.Arity(0, "dump");
            c.kind = CommandKind::Dump;
        } else {
            p.Fail(fmt::format("unknown command \"{}\"", verb));
        }
        out.push_back(std::move(c));
    }
    return out;
}

bool RunScript(const std::vector<Command>& commands, ScriptTarget& target, std::ostream& out, const std::string& origin,
               const std::function<void(const Command&)>& beforeEach) {
    for (const Command& c : commands) {
        // Called outside the try block, so a CommandRefused thrown by the callback is not given a
        // line number.
        if (beforeEach) beforeEach(c);
        try {
            switch (c.kind) {
                case CommandKind::Wait:
                    target.Wait(c.seconds);
                    break;
                case CommandKind::Tap:
                    target.Tap();
                    break;
                case CommandKind::Drag:
                    target.Drag(c.dx, c.seconds);
                    break;
                case CommandKind::Click:
                    target.Click(c.name);
                    break;
                case CommandKind::Buttons: {
                    nlohmann::json j;
                    j["buttons"] = target.Buttons();
                    // An indent of -1 keeps the object on one line; the library's default handler
                    // would throw on a label that is not UTF-8.
                    out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
                    break;
                }
                case CommandKind::AdRewarded:
                    target.AnswerRewarded(c.result);
                    break;
                case CommandKind::AdRewardedAvailable:
                    target.SetRewardedAvailable(c.on);
                    break;
                case CommandKind::AdInterstitialReady:
                    target.SetInterstitialReady(c.on);
                    break;
                case CommandKind::AdClose:
                    target.CloseAdvert();
                    break;
                case CommandKind::Pause:
                    target.ApplicationPause(true);
                    break;
                case CommandKind::Resume:
                    target.ApplicationPause(false);
                    break;
                case CommandKind::Quit:
                    target.Quit();
                    return true;
                case CommandKind::DebugWin:
                    target.DebugWin();
                    break;
                case CommandKind::DebugFail:
                    target.DebugFail();
                    break;
                case CommandKind::DebugMoney:
                    target.DebugMoney();
                    break;
                case CommandKind::DebugCollect:
                    target.DebugCollect(c.pet, c.name, c.redirect);
                    break;
                case CommandKind::Dump:
                    out << target.Dump() << '\n';
                    break;
                case CommandKind::Text: {
                    nlohmann::json j;
                    j["text"] = c.name;
                    j["value"] = target.Text(c.name);
                    // A name or text that is not UTF-8 prints with replacement characters, not a crash.
                    out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
                    break;
                }
            }
        } catch (const CommandRefused& e) {
            // Only refusals gain the script line; other exceptions pass through unchanged, and
            // RunWindow gives those status 1 instead of 2.
            throw ScriptError(origin, c.line, e.what());
        }
        // Lets a reader at the other end of a pipe see each answer before the next command starts.
        out.flush();
    }
    // The list ran out without `quit`. RunWindow still asks the engine whether a quit was
    // requested, since closing the window quits from within a frame.
    return false;
}

}  // namespace app
