#pragma once

// The override tags of an SSA/ASS event ("{\fs20\pos(10,20)}"), split and
// read as libass splits and reads them, for the bound on what an event asks
// of it (SsaGlyphBound.h). Pure functions.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>

namespace namido::media {

struct SsaTag {
    QByteArrayView text; // the whole tag, from its backslash
    // Its name as libass tells the tags apart (the longest it knows that the
    // tag starts with: "fscx" of "\fscx120"); empty for a tag it does not know.
    QByteArrayView name;
    // As libass takes them: those in parentheses, then the one after the name.
    QList<QByteArrayView> arguments;
    // The tags of an animation (\t(...,\tags)): its last argument in
    // parentheses, which libass reads as tags; empty for other tags.
    QByteArrayView animatedTags;
};

// Calls `onTag` for each tag of an override block's text (or of an
// animation's tags), in order. Text between tags is skipped, as libass
// skips it. Linear in the text.
void forEachSsaTag(QByteArrayView tags, const std::function<void(const SsaTag&)>& onTag);

// The number a text starts with (after blanks) as libass reads it: decimal
// only, with a sign, a fraction and an exponent, kept within ±1e9 (far beyond
// any value that draws something); nothing when it starts with no number.
std::optional<double> ssaNumber(QByteArrayView text);

// A number written back into a tag, as short as it stays exact enough.
QByteArray ssaNumberText(double value);

// The extent of a drawing's points ("m 0 0 l 100 0 100 50"), in its own
// units; nothing without a point.
struct DrawingExtent {
    double width = 0;
    double height = 0;
};
std::optional<DrawingExtent> drawingExtent(QByteArrayView drawing);

// The drawing with each coordinate kept within ±largest; nothing when none
// lies beyond.
std::optional<QByteArray> drawingWithin(QByteArrayView drawing, double largest);

} // namespace namido::media
