#pragma once
// Text through SDL2_ttf: rich-text runs (<b>, <i>, <color>, <size>, <br>, <alpha>, <#RRGGBB>) laid out
// in a box with word wrap (Chinese breaks between any two characters), shrunk to fit when it would
// overflow, rendered once into a texture and kept in a bounded cache.
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

namespace engine::gl {

enum class TextAnchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct TextSpec {
    std::string text;
    float fontSize = 36;  // in the box's units
    Color color = Color::white();
    TextAnchor anchor = TextAnchor::Center;
    bool richText = true;
    bool wordWrap = true;
    bool bold = false;
    bool outline = false;  // a dark rim, for labels over busy 3D scenery
};

// One run of text in one style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    float sizeScale = 1.0f;
    bool hasColor = false;
    Color color = Color::white();
    float alpha = 1.0f;
};

// Splits rich text into styled runs; a tag the label does not know stays as plain text.
std::vector<TextRun> ParseRichText(std::string_view text, bool rich);

struct TextImage {
    unsigned texture = 0;
    int width = 0, height = 0;  // pixels
    bool baked = false;         // colours are in the pixels (else white, tinted when drawn)
};

class TextRenderer {
  public:
    TextRenderer() = default;
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool Open(const std::string& fontPath, std::string& error);

    // Lays `label` out in a box of boxW x boxH pixels with the font at `fontPixels`; null for an empty
    // text or a font failure. The image may be smaller than the box; the caller places it by the anchor.
    const TextImage* Render(const TextSpec& label, float fontPixels, float boxW, float boxH);
    std::size_t cachedCount() const { return cache_.size(); }

  private:
    struct Entry {
        TextImage image;
        std::list<std::string>::iterator lru;
    };
    void* Font(int pixels, bool bold, bool italic);
    TextImage Build(const TextSpec& label, int fontPixels, float boxW, float boxH);

    std::string fontPath_;
    std::map<int, void*> fonts_;  // TTF_Font* by pixel size * 4 + style
    std::unordered_map<std::string, Entry> cache_;
    std::list<std::string> lru_;
};

}  // namespace engine::gl
