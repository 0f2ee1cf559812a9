#pragma once

// A bound on what an SSA/ASS event asks of libass, applied to each event
// before it reaches the renderer. libass draws what a script asks for, at any
// cost: a glyph scaled a thousand times over ("{\fscx100000\fscy100000}W"),
// a font size of a hundred billion, a shear of a thousand, a border of a
// million pixels, a drawing larger than the screen many times over or ten
// megabytes of text each take it seconds of one core and gigabytes for each
// picture, and the picture stands still while the clock runs; a brace that
// nothing closes costs it a scan to the end of the event, 100,000 animations
// nested in one another a scan each. None of these draws anything a picture
// can show, so the bound leaves what a script means to show alone, byte for
// byte.
//
// In units of the script's height (PlayResY, H):
// - a glyph's em, its font size times the mean of its two scales (the area
//   is what costs), and the font size itself, at most 2H; each side of a
//   glyph or a drawing at most 8H; the box of a glyph or a drawing (with its
//   border, shear and blur) at most 2.5H each way, and a sixteenth of that
//   when it is turned about the x or y axis in an event that moves (libass's
//   perspective then costs it far more than the box); all the glyphs and
//   drawings of an event (each line as wide as its glyphs and as tall as its
//   tallest) at most 10H² in all, what is past that is left out;
// - borders at most H/16, blur at most H/32 (and \be at most 16), shadows
//   within ±H, spacing within ±H/4, shear within ±2;
// - positions and origins within 8 times the script's larger size of its
//   frame, the points of vector clips within 2 times;
// - at most 4096 characters, 2048 override blocks, 16 braces that nothing
//   closes, 256 KiB and two animations inside one another; what is past a
//   limit is left out.
//
// The script's own values are followed through each event as libass applies
// them: the event's style, then its override tags (SsaOverrideTags.h); tags
// inside \t(...) count as reached at once. A tag beyond a bound is written
// with the bound instead; before a run of text or a drawing whose size would
// exceed its bound, an override block sets the font size and the scales
// down so that they meet it (the text keeps its proportions); a style's own
// border, shadow or spacing beyond its bound is set to it by such a block.

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

namespace namido::media {

class SsaGlyphBound {
public:
    // header: the script up to its events, with the events' Format line (the
    // codec data of an SSA/ASS stream).
    explicit SsaGlyphBound(const QByteArray& header);

    // An event as the renderer takes it ("ReadOrder,Layer,Style,...,Text"),
    // bounded; nothing when it is within the bound as it is.
    std::optional<QByteArray> bounded(const QByteArray& chunk) const;
    // Where an event's text starts, after its other fields; nothing when it
    // has too few.
    std::optional<qsizetype> textStart(const QByteArray& chunk) const;

    // The largest em a glyph may have, in the script's units.
    double largestEm() const { return largestEm_; }
    // The script's size, as libass takes it.
    double scriptWidth() const { return width_; }
    double scriptHeight() const { return height_; }

    struct Style {
        double fontSize = 18; // libass's own default style
        double scaleX = 1;
        double scaleY = 1;
        double spacing = 0;
        double outline = 2;
        double shadow = 3;
    };
    // The style an event names, as libass looks it up (the default style
    // when there is none of that name).
    const Style& styleOf(const QByteArray& name) const;
    // The style of that name, if the script has one.
    const Style* findStyle(const QByteArray& name) const;

private:
    std::optional<QList<qsizetype>> fieldCommas(const QByteArray& chunk) const;

    QHash<QByteArray, Style> styles_;
    Style fallback_; // libass's default style: "Default", else the first
    double largestEm_ = 0;
    double width_ = 0;
    double height_ = 0;
    int styleField_ = 2; // fields of an event before its style, and before its text
    int textField_ = 8;
};

} // namespace namido::media
