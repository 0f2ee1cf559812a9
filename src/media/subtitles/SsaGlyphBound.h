#pragma once

// A bound on the size of the glyphs an SSA/ASS script asks for, applied to
// its events before they reach the renderer. libass draws a glyph as large as
// the font size and the scale tags make it: one scaled a thousand times over
// ("{\fscx100000\fscy100000}W") takes it seconds of one core and hundreds of
// megabytes for each picture, and the picture stands still while the clock
// runs. A glyph's em, its font size times the mean of its two scales
// (sqrt(x * y): the area is what costs), is kept to at most twice the
// script's height (PlayResY): larger than any glyph the picture can show
// whole, so nothing a script means to show changes.
//
// The script's own values are followed through each event as libass applies
// them: the event's style, then the override tags \fs (also \fs+ and \fs-),
// \fscx, \fscy, \fsc and \r; tags inside \t(...) count as reached at once.
// Before each run of text whose glyphs would exceed the bound, an override
// block sets both scales down so that they meet it; the text keeps its
// proportions. Drawings (\p1 and up) are left alone: libass copes with large
// ones.

#include <QByteArray>
#include <QHash>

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

    // The largest em a glyph may have, in the script's units.
    double largestEm() const { return largestEm_; }

    struct Style {
        double fontSize = 18; // libass's own default style
        double scaleX = 1;
        double scaleY = 1;
    };
    // The style an event names, as libass looks it up (the default style
    // when there is none of that name).
    const Style& styleOf(const QByteArray& name) const;
    // The style of that name, if the script has one.
    const Style* findStyle(const QByteArray& name) const;

private:
    QHash<QByteArray, Style> styles_;
    Style fallback_; // libass's default style: "Default", else the first
    double largestEm_ = 0;
    int styleField_ = 2; // fields of an event before its style, and before its text
    int textField_ = 8;
};

} // namespace namido::media
