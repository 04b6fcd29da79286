/*
 * Turns a label into a GL texture in three stages: tags become styled runs, runs become tokens
 * placed on lines, and the lines' glyphs are blended onto one canvas that is uploaded. Render
 * looks in the cache first and calls Build on a miss; Build parses, measures and draws, taking its
 * fonts from Font, which opens each size and style once. The cache map and the recency list share
 * their keys and must change together. Open has to succeed before Render can produce an image, and
 * Render and the destructor need the GL context to be current.
 */
#include "platform/window/TextRenderer.h"

#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace engine::gl {
namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which the bytes
// of UTF-8 text can be where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Accepts a hex colour or one of the names below, with or without quotes. The emptiness test is
// repeated before each access because a value that is a lone quote is already empty after the
// first strip.
bool ParseColour(std::string value, Color& out) {
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value = value.substr(1);
    if (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.pop_back();
    if (!value.empty() && value.front() == '#') {
        std::string hex = value.substr(1);
        if (hex.size() == 3 || hex.size() == 4) {  // #RGB, #RGBA
            std::string wide;
            // Each digit is doubled, so f80 becomes ff8800 and a fourth digit becomes the two
            // alpha digits.
            for (char c : hex) wide += std::string(2, c);
            hex = wide;
        }
        const std::string full = "#" + hex;
        return Color::TryParseHtml(full.c_str(), out);
    }
    static const struct {
        const char* name;
        Color color;
    } kNames[] = {{"white", Color::white()},   {"black", Color::black()},
                  {"red", Color::red()},       {"green", Color::green()},
                  {"blue", Color::blue()},     {"yellow", Color::yellow()},
                  {"orange", {1, 0.5f, 0, 1}}, {"purple", {0.63f, 0.13f, 0.94f, 1}},
                  {"grey", Color::grey()},     {"gray", Color::grey()},
                  {"cyan", Color::cyan()},     {"magenta", Color::magenta()},
                  {"lime", {0.2f, 1, 0.2f, 1}}};
    const std::string name = Lower(value);
    for (const auto& n : kNames)
        if (name == n.name) {
            out = n.color;
            return true;
        }
    return false;
}

// The tags a label understands, as the engine's plain-text view of a label strips them.
bool KnownTag(std::string_view inside) {
    static constexpr std::string_view kTags[] = {
        "b",     "i",      "u",         "s",           "color",       "size",   "sup",    "sub",     "mark",
        "alpha", "font",   "material",  "sprite",      "line-height", "cspace", "mspace", "voffset", "nobr",
        "align", "indent", "lowercase", "uppercase",   "smallcaps",   "style",  "link",   "pos",     "margin",
        "width", "rotate", "gradient",  "font-weight", "br",          "noparse"};
    // The slash is dropped first, so a closing tag is recognised by the same list as its opening
    // tag. A bare "<>" or "</>" leaves an empty name, which is not in the list and so stays as
    // text; the parser relies on this when it reads the first character of a tag's body.
    if (!inside.empty() && inside.front() == '/') inside.remove_prefix(1);
    if (!inside.empty() && inside.front() == '#') return true;
    // The name ends at the first '=' or space, so "color=red" is looked up as "color".
    const std::string name = Lower(inside.substr(0, inside.find_first_of("= ")));
    return std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags);
}

// Reads one code point at s[i] and moves i past it; i must be inside the string. The lead byte's
// high bits give the number of following bytes: C3 A9 has one, and (3 << 6) | 0x29 gives E9. A
// byte that is no valid lead is taken alone and a cut-off sequence stops at the end, so i moves on
// by at least one and the callers' loops finish.
std::uint32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
    std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// Scripts written without spaces break between any two characters.
bool BreaksAnywhere(std::uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x3000 && cp <= 0x303F);
}

// The smallest piece the layout moves as a whole. A token has a single run, an index into the
// parsed runs, and so a single font; its width is measured again at each shrink attempt.
struct Token {
    std::string text;
    int run = 0;
    bool space = false;
    bool newline = false;
    int width = 0;
};

// "Over" compositing of straight-alpha RGBA pixels: glyphs of neighbouring tokens and an outline
// under its fill blend instead of overwriting each other.
void BlendInto(SDL_Surface* dst, SDL_Surface* src, int x0, int y0) {
    for (int y = 0; y < src->h; ++y) {
        const int dy = y0 + y;
        if (dy < 0 || dy >= dst->h) continue;
        const auto* s = static_cast<const std::uint8_t*>(src->pixels) + y * src->pitch;
        auto* d = static_cast<std::uint8_t*>(dst->pixels) + dy * dst->pitch;
        for (int x = 0; x < src->w; ++x) {
            const int dx = x0 + x;
            if (dx < 0 || dx >= dst->w) continue;
            const std::uint8_t* sp = s + x * 4;
            std::uint8_t* dp = d + dx * 4;
            const float sa = sp[3] / 255.0f, da = dp[3] / 255.0f;
            // Half-opaque white over opaque black gives oa = 0.5 + 1 * 0.5 = 1 and a colour of
            // about 128. Where both pixels are fully transparent oa is 0, and skipping them avoids
            // dividing by it.
            const float oa = sa + da * (1 - sa);
            if (oa <= 0) continue;
            for (int k = 0; k < 3; ++k)
                dp[k] = static_cast<std::uint8_t>(std::lround((sp[k] * sa + dp[k] * da * (1 - sa)) / oa));
            dp[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
        }
    }
}

}  // namespace

// Walks the text once, sending the plain stretch before each known tag to emit and then changing
// the style. The stack holds one style more than opened holds names, because its bottom entry is
// the default style and is not popped.
std::vector<TextRun> ParseRichText(std::string_view text, bool rich) {
    std::vector<TextRun> runs;
    std::vector<TextRun> stack{TextRun{}};
    // Each style tag pushes a copy of the current style; its closing tag pops back to the one before.
    std::vector<std::string> opened;
    auto emit = [&](std::string_view piece) {
        if (piece.empty()) return;
        const TextRun& style = stack.back();
        if (!runs.empty()) {
            TextRun& last = runs.back();
            // A piece in the same style as the last run is joined to it, so tags that change
            // nothing visible here do not split a word into separate runs.
            if (last.bold == style.bold && last.italic == style.italic && last.sizeScale == style.sizeScale &&
                last.hasColor == style.hasColor && last.color == style.color && last.alpha == style.alpha) {
                last.text += piece;
                return;
            }
        }
        TextRun r = style;
        r.text = std::string(piece);
        runs.push_back(std::move(r));
    };
    if (!rich) {
        emit(text);
        return runs;
    }
    std::size_t i = 0, plainFrom = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::size_t close = text.find('>', i + 1);
        // With no '>' left there can be no further tag, and the final emit keeps the rest as plain
        // text.
        if (close == std::string_view::npos) break;
        const std::string_view inside = text.substr(i + 1, close - i - 1);
        if (!KnownTag(inside)) {
            // Only the '<' is passed over, not the text up to the '>'. In "a < b <i>c" the first
            // '<' pairs with the '>' of the real tag, and stepping by one lets the scan still find
            // "<i>".
            ++i;
            continue;
        }
        emit(text.substr(plainFrom, i - plainFrom));
        i = plainFrom = close + 1;
        const bool closing = !inside.empty() && inside.front() == '/';
        std::string_view body = closing ? inside.substr(1) : inside;
        const std::size_t eq = body.find('=');
        // The short form "<#ff0000>" is treated as a color tag whose value is the whole body.
        const std::string name = body.front() == '#' ? "color" : Lower(body.substr(0, eq));
        std::string value = body.front() == '#'            ? std::string(body)
                            : eq == std::string_view::npos ? ""
                                                           : std::string(body.substr(eq + 1));
        if (name == "br") {
            emit("\n");
            continue;
        }
        if (closing) {
            // Pop back to before the last tag of that name.
            for (std::size_t k = opened.size(); k-- > 0;)
                if (opened[k] == name) {
                    // Tags opened inside the closed one go with it: with b and then i open, "</b>"
                    // finds k = 0 and leaves just the default style. A closing tag that matches
                    // nothing open changes nothing.
                    stack.resize(k + 1);
                    opened.resize(k);
                    break;
                }
            continue;
        }
        TextRun style = stack.back();
        if (name == "b")
            style.bold = true;
        else if (name == "i")
            style.italic = true;
        else if (name == "color") {
            Color c;
            if (ParseColour(value, c)) {
                style.hasColor = true;
                style.color = c;
            }
        } else if (name == "alpha") {
            Color c;
            // The two digits are placed behind a black colour so that the colour parser reads them
            // as alpha: "#80" becomes "#00000080", about 0.5.
            if (value.size() == 3 && value[0] == '#' && Color::TryParseHtml(("#000000" + value.substr(1)).c_str(), c))
                style.alpha = c.a;
        } else if (name == "size") {
            // Sizes replace the enclosing scale and do not multiply with it: "50%" gives 0.5,
            // "1.5em" gives 1.5 and "24" gives -24, the minus sign marking an absolute size. stof
            // throws when it finds no number, and the inherited size then stays.
            try {
                if (!value.empty() && value.back() == '%')
                    style.sizeScale = std::stof(value) / 100.0f;
                else if (!value.empty() && value.back() == 'm')
                    style.sizeScale = std::stof(value);  // em
                else if (!value.empty())
                    style.sizeScale = -std::stof(value);  // absolute, resolved by the caller
            } catch (...) {
            }
        }
        // Pushed even when the tag has no effect here or its value could not be read, so that its
        // closing tag pops this entry and not an outer one.
        stack.push_back(style);
        opened.push_back(name);
    }
    emit(text.substr(plainFrom));
    return runs;
}

// Fonts must be closed before the font library shuts down, and deleting textures needs the GL
// context, so this object has to go before the window that owns the context. Entries whose build
// failed hold texture 0, which GL ignores.
TextRenderer::~TextRenderer() {
    for (auto& [key, e] : cache_) glDeleteTextures(1, &e.image.texture);
    for (auto& [k, f] : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(f));
    if (TTF_WasInit()) TTF_Quit();
}

bool TextRenderer::Open(const std::string& fontPath, std::string& error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("the font library did not start: ") + TTF_GetError();
        return false;
    }
    fontPath_ = fontPath;
    // Opening one ordinary size shows at once whether the file is usable. The path is stored first
    // because Font reads it, and the opened font stays in the cache.
    if (!Font(24, false, false)) {
        error = "the font " + fontPath + " could not be opened: " + TTF_GetError();
        return false;
    }
    return true;
}

void* TextRenderer::Font(int pixels, bool bold, bool italic) {
    pixels = std::clamp(pixels, 4, 512);
    // The two low bits hold the style, so sizes cannot collide: 24 pixels gives 96 plain, 97 bold,
    // 98 italic and 99 for both. Clamping comes first, so requests beyond the limits share one
    // font. A font that fails to open is not stored, and the next request tries again.
    const int key = pixels * 4 + (bold ? 1 : 0) + (italic ? 2 : 0);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFontIndex(fontPath_.c_str(), pixels, 0);
    if (!f) return nullptr;
    TTF_SetFontStyle(f, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f;
    return f;
}

// The returned pointer belongs to the cache and lasts until a later call evicts the entry, so
// callers should not keep it across calls.
const TextImage* TextRenderer::Render(const TextSpec& label, float fontPixels, float boxW, float boxH) {
    // Written as a negated comparison so that a NaN size is turned away too.
    if (label.text.empty() || !(fontPixels > 0.5f)) return nullptr;
    const int px = std::clamp(static_cast<int>(std::lround(fontPixels)), 4, 400);
    const int bw = static_cast<int>(std::lround(std::max(0.0f, boxW)));
    const int bh = static_cast<int>(std::lround(std::max(0.0f, boxH)));
    // Build works out the same condition for itself, and the two must agree: it decides whether
    // the colour goes into the pixels and therefore into the key.
    const bool baked = label.outline || label.text.find('<') != std::string::npos;
    std::string key = std::to_string(px) + "|" + std::to_string(label.wordWrap ? bw : -1) + "|" + std::to_string(bh) +
                      "|" + std::to_string(static_cast<int>(label.anchor)) + (label.bold ? "b" : "") +
                      (label.outline ? "o" : "") + (label.richText ? "r" : "");
    if (baked) {
        char c[40];
        // Only red, green and blue are keyed, because the label's own alpha is not drawn into the
        // image. Fading a label therefore reuses one texture. Unbaked images are white and need no
        // colour in the key.
        std::snprintf(c, sizeof c, "|%.3f,%.3f,%.3f", label.color.r, label.color.g, label.color.b);
        key += c;
    }
    key += "|" + label.text;
    if (auto it = cache_.find(key); it != cache_.end()) {
        // Moving the list node keeps its iterator valid, so the entry's stored position needs no
        // update.
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return it->second.image.texture ? &it->second.image : nullptr;
    }
    TextImage image = Build(label, px, static_cast<float>(bw), static_cast<float>(bh));
    image.baked = baked;
    // Counters change every frame: keep the cache bounded.
    while (cache_.size() >= 600) {
        // The back of the list is the entry unused for longest. At 600 entries one is dropped, and
        // the new image brings the count back to 600.
        auto old = cache_.find(lru_.back());
        if (old != cache_.end()) {
            glDeleteTextures(1, &old->second.image.texture);
            cache_.erase(old);
        }
        lru_.pop_back();
    }
    // The key goes into the list first because the new entry stores its position there. A failed
    // build is stored as well, so the same label returns null from then on without being laid out
    // again.
    lru_.push_front(key);
    Entry& e = cache_.emplace(key, Entry{image, lru_.begin()}).first->second;
    return e.image.texture ? &e.image : nullptr;
}

// Parses, splits into tokens, lays out at shrinking scales, then draws and uploads. An early
// return gives an image with texture 0, which Render reports as null.
TextImage TextRenderer::Build(const TextSpec& label, int fontPixels, float boxW, float boxH) {
    std::vector<TextRun> runs = ParseRichText(label.text, label.richText);
    for (TextRun& r : runs) {
        if (label.bold) r.bold = true;
        // With a fontSize of 36, "<size=24>" arrives as -24 and becomes 0.667, so absolute sizes
        // follow the label's scaling from here on like relative ones.
        if (r.sizeScale < 0) r.sizeScale = -r.sizeScale / std::max(1.0f, label.fontSize);  // <size=N> in box units
    }
    std::vector<Token> tokens;
    for (int ri = 0; ri < static_cast<int>(runs.size()); ++ri) {
        const std::string& s = runs[ri].text;
        std::size_t i = 0;
        while (i < s.size()) {
            const std::size_t start = i;
            const std::uint32_t cp = DecodeUtf8(s, i);
            if (cp == '\n') {
                tokens.push_back({"", ri, false, true});
            } else if (cp == ' ' || cp == '\t') {
                // Each blank is a token of its own so that wrapping can drop it at a line's end; a
                // tab counts as one space.
                tokens.push_back({" ", ri, true});
            } else if (BreaksAnywhere(cp) || tokens.empty() || tokens.back().space || tokens.back().newline ||
                       tokens.back().run != ri || !label.wordWrap) {
                tokens.push_back({s.substr(start, i - start), ri});
            } else {
                // Continue the word, unless the previous character was one that breaks anywhere.
                std::size_t j = 0;
                // UTF-8 is decoded from the front, so the token's last character is found by
                // walking through it. A Latin letter after a Chinese character thus starts its own
                // token, and the line may break between them.
                const std::string& prev = tokens.back().text;
                std::uint32_t last = 0;
                while (j < prev.size()) last = DecodeUtf8(prev, j);
                if (BreaksAnywhere(last))
                    tokens.push_back({s.substr(start, i - start), ri});
                else
                    tokens.back().text += s.substr(start, i - start);
            }
        }
    }
    if (!label.wordWrap) {
        // Without wrapping a token is a whole line piece; merge neighbours of the same run.
        std::vector<Token> merged;
        for (Token& t : tokens) {
            if (!merged.empty() && !t.newline && !merged.back().newline && merged.back().run == t.run)
                merged.back().text += t.text;
            else
                merged.push_back(std::move(t));
        }
        tokens = std::move(merged);
    }

    struct Line {
        std::vector<int> tokens;
        int width = 0, ascent = 0, height = 0;
    };
    // Measuring and drawing both get their fonts here. A 40-pixel label at scale 0.5 with a run
    // scale of 1.5 asks for 30 pixels.
    auto fontFor = [&](int run, float scale) {
        const TextRun& r = runs[static_cast<std::size_t>(run)];
        return static_cast<TTF_Font*>(
            Font(static_cast<int>(std::lround(fontPixels * scale * r.sizeScale)), r.bold, r.italic));
    };
    // Shrink to fit: try the asked size, then smaller, down to 40%.
    std::vector<Line> lines;
    int totalH = 0, maxW = 0;
    float scale = 1.0f;
    for (int attempt = 0; attempt < 8; ++attempt) {
        lines.assign(1, Line{});
        for (int ti = 0; ti < static_cast<int>(tokens.size()); ++ti) {
            Token& t = tokens[static_cast<std::size_t>(ti)];
            TTF_Font* f = fontFor(t.run, scale);
            if (!f) return {};
            Line* line = &lines.back();
            // The line takes its height before the newline check, so a blank line still has the
            // height of its newline's font.
            line->ascent = std::max(line->ascent, TTF_FontAscent(f));
            line->height = std::max(line->height, TTF_FontLineSkip(f));
            if (t.newline) {
                lines.push_back(Line{});
                continue;
            }
            int w = 0, h = 0;
            TTF_SizeUTF8(f, t.text.c_str(), &w, &h);
            t.width = w;
            // A word is moved down only if the line already holds something; one wider than the
            // box stays alone on its line and is left to the shrinking below. Spaces never cause a
            // wrap.
            if (label.wordWrap && boxW > 0 && line->width > 0 && line->width + w > boxW && !t.space) {
                // Trailing spaces do not count.
                while (!line->tokens.empty() && tokens[static_cast<std::size_t>(line->tokens.back())].space) {
                    line->width -= tokens[static_cast<std::size_t>(line->tokens.back())].width;
                    line->tokens.pop_back();
                }
                lines.push_back(Line{});
                line = &lines.back();
                line->ascent = TTF_FontAscent(f);
                line->height = TTF_FontLineSkip(f);
            }
            if (t.space && line->tokens.empty() && lines.size() > 1) continue;  // no leading space after a wrap
            line->tokens.push_back(ti);
            line->width += w;
        }
        totalH = 0;
        maxW = 0;
        for (const Line& l : lines) {
            totalH += l.height;
            maxW = std::max(maxW, l.width);
        }
        // A little overflow is let through, so a box 100 high accepts 105 and one 100 wide accepts
        // 102. A side of 0 sets no limit.
        const bool tooTall = boxH > 0 && totalH > boxH * 1.05f;
        const bool tooWide = boxW > 0 && maxW > boxW * 1.02f;
        if ((!tooTall && !tooWide) || scale <= 0.4f) break;
        float want = 1.0f;
        if (tooWide) want = std::min(want, boxW / static_cast<float>(maxW));
        // Smaller wrapped text has both lower lines and fewer of them, so height falls roughly
        // with the square of the scale. Text 100 high in a box of 50 asks for 0.71, not 0.5.
        if (tooTall) want = std::min(want, std::sqrt(boxH / static_cast<float>(totalH)));
        // Each step shrinks by at least 8 percent so that near misses still make progress, and 0.4
        // is the floor, where remaining overflow is accepted.
        scale = std::max(0.4f, scale * std::min(0.92f, want));
    }
    // Text made only of line breaks has no width, and there is nothing to make a surface from.
    if (maxW <= 0 || totalH <= 0) return {};

    // The rim is a fourteenth of the font size, 2 pixels at 40, and the canvas grows by it on each
    // side so that it is not cut off.
    const int pad = label.outline ? std::max(1, fontPixels / 14) : 0;
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormat(0, maxW + 2 * pad, totalH + 2 * pad, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!canvas) return {};
    SDL_FillRect(canvas, nullptr, 0);
    const bool baked = label.outline || label.text.find('<') != std::string::npos;
    int y = pad;
    for (const Line& line : lines) {
        int x = pad;
        const bool left = label.anchor == TextAnchor::TopLeft || label.anchor == TextAnchor::Left ||
                          label.anchor == TextAnchor::BottomLeft;
        const bool right = label.anchor == TextAnchor::TopRight || label.anchor == TextAnchor::Right ||
                           label.anchor == TextAnchor::BottomRight;
        // Lines are aligned within the widest line, not the box: a line of 60 under one of 100
        // starts at 40 for right and 20 for centre.
        if (!left) x += right ? maxW - line.width : (maxW - line.width) / 2;
        for (int ti : line.tokens) {
            const Token& t = tokens[static_cast<std::size_t>(ti)];
            const TextRun& run = runs[static_cast<std::size_t>(t.run)];
            TTF_Font* f = fontFor(t.run, scale);
            if (!t.space && f) {
                Color c = baked ? (run.hasColor ? run.color : label.color) : Color::white();
                SDL_Color sc{static_cast<Uint8>(std::clamp(c.r, 0.0f, 1.0f) * 255),
                             static_cast<Uint8>(std::clamp(c.g, 0.0f, 1.0f) * 255),
                             static_cast<Uint8>(std::clamp(c.b, 0.0f, 1.0f) * 255),
                             static_cast<Uint8>(std::clamp(run.alpha * (run.hasColor ? c.a : 1.0f), 0.0f, 1.0f) * 255)};
                // Puts the baselines of mixed sizes level: on a line with ascent 30, a font with
                // ascent 20 starts 10 pixels lower.
                const int ty = y + line.ascent - TTF_FontAscent(f);
                if (label.outline) {
                    // The rim is drawn first so that the fill covers its middle. Its surface is
                    // larger by pad on each side, hence the shift back by pad.
                    TTF_SetFontOutline(f, pad);
                    SDL_Color dark{20, 20, 30, sc.a};
                    if (SDL_Surface* o = TTF_RenderUTF8_Blended(f, t.text.c_str(), dark)) {
                        SDL_Surface* oc = SDL_ConvertSurfaceFormat(o, SDL_PIXELFORMAT_ABGR8888, 0);
                        if (oc) BlendInto(canvas, oc, x - pad, ty - pad);
                        SDL_FreeSurface(oc);
                        SDL_FreeSurface(o);
                    }
                    // The outline is a setting of the shared cached font; left on, it would
                    // thicken the fill and upset later measurements.
                    TTF_SetFontOutline(f, 0);
                }
                if (SDL_Surface* g = TTF_RenderUTF8_Blended(f, t.text.c_str(), sc)) {
                    // The converted format matches the byte order that BlendInto and the GL_RGBA
                    // upload expect.
                    SDL_Surface* gc = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_ABGR8888, 0);
                    if (gc) BlendInto(canvas, gc, x, ty);
                    SDL_FreeSurface(gc);
                    SDL_FreeSurface(g);
                }
            }
            x += t.width;
        }
        y += line.height;
    }
    TextImage image;
    image.width = canvas->w;
    image.height = canvas->h;
    glGenTextures(1, &image.texture);
    glBindTexture(GL_TEXTURE_2D, image.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, canvas->w, canvas->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, canvas->pixels);
    // Only level 0 is uploaded, so the minifying filter must be one without mipmaps or the texture
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL has copied the pixels by the time glTexImage2D returns, so the canvas can be freed.
    SDL_FreeSurface(canvas);
    return image;
}

}  // namespace engine::gl
