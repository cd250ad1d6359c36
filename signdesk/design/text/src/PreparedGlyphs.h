#pragma once
// The glyphs of one face as BuildGlyph leaves them (outline at the origin, width, bottom and
// top), kept per size, style and code for every later layout of the process.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "pathkit/Path.h"
#include "text/CharStyle.h"

class GeneralFont;

struct PreparedGlyph {
    Path outline; // prepared; empty for a glyph without contours
    float width = 0;
    float bottom = 0;
    float top = 0;
    bool leftAligned = false; // built to start at x = 0 (a line that left-aligns its glyphs)
    bool missing = false;     // the outline is the font's missing-glyph box
};

class PreparedGlyphs {
public:
    // The store of the face the font reads its glyphs from: its kind, name, whether it
    // loaded, its glyph matrix and, for a native font, the bytes of its file. Stores are
    // shared by every font object of the same face.
    static std::shared_ptr<PreparedGlyphs> ForFont(const GeneralFont& font, int loaded);
    // Drops every kept glyph (a face's file changed under its name).
    static void ForgetAll();

    // The glyph of the code in the style, built on first use by `build` (which fills a
    // PreparedGlyph exactly as a fresh build would). Never null.
    template <class Build>
    std::shared_ptr<const PreparedGlyph> Find(std::uint16_t code, const CharStyle& style,
                                              int leftAlign, float accuracy, Build&& build) {
        const Key key{code, style.size, style.aspect, style.slant, style.charAlign,
                      leftAlign != 0, accuracy};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = glyphs_.find(key);
            if (it != glyphs_.end()) return it->second;
        }
        auto glyph = std::make_shared<PreparedGlyph>();
        build(*glyph);
        glyph->leftAligned = leftAlign != 0;
        std::lock_guard<std::mutex> lock(mutex_);
        // A face's store holds a bounded number of glyphs; past it, it starts again.
        if (glyphs_.size() >= MaxGlyphs) glyphs_.clear();
        return glyphs_.emplace(key, std::move(glyph)).first->second;
    }

private:
    static constexpr std::size_t MaxGlyphs = 8192;

    // Code, size, aspect, slant, alignment, left alignment, accuracy: everything the built
    // outline depends on besides the face.
    using Key = std::tuple<std::uint16_t, float, float, std::uint32_t, std::uint16_t, bool, float>;

    std::mutex mutex_;
    std::map<Key, std::shared_ptr<const PreparedGlyph>> glyphs_;
};
