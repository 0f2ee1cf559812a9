#include "media/subtitles/SsaEventBound.h"

#include "media/subtitles/SsaOverrideTags.h"

#include <algorithm>
#include <cmath>

namespace namido::media {

namespace {

// What a glyph or drawing turned about the x or y axis costs libass, as if
// it were this much larger each way, when its event moves (libass draws it
// anew for each picture): its perspective's cost grows far faster than the
// glyph, and faster still for a drawing. Drawn once, it costs what it shows.
constexpr double kTiltedGlyphGrowth = 16;
constexpr double kTiltedDrawingGrowth = 16;
// Drawing coordinates beyond this are written as it: far beyond any drawing.
constexpr double kFarthestDrawingPoint = 1e7;
// libass's \p scale halves the coordinates once per step above 1.
constexpr int kLargestDrawingScale = 30;

// One of the values that make a glyph's size: what it is now, and the
// largest it has been since a static tag set it (an animation reaches from
// its value before to its target).
struct Value {
    double now = 0;
    double peak = 0;
    void set(double value) { now = peak = value; }
    void animate(double value) {
        peak = std::max({peak, now, value});
        now = value;
    }
    void take(double value, bool animated) { animated ? animate(value) : set(value); }
};

// The ink of an event: each line of it as wide as its glyphs together and as
// tall as its tallest (libass draws a line's glyphs into one bitmap).
class Ink {
public:
    explicit Ink(double budget) : budget_(budget) {}
    // Whether a box still fits; it is counted when it does.
    bool add(double width, double height) {
        const double lineWidth = lineWidth_ + width;
        const double lineHeight = std::max(lineHeight_, height);
        if (!(spent_ + lineWidth * lineHeight <= budget_))
            return false;
        lineWidth_ = lineWidth;
        lineHeight_ = lineHeight;
        return true;
    }
    void newLine() {
        spent_ += lineWidth_ * lineHeight_;
        lineWidth_ = lineHeight_ = 0;
    }

private:
    double budget_;
    double spent_ = 0;
    double lineWidth_ = 0;
    double lineHeight_ = 0;
};

QByteArray percent(double scale) {
    return QByteArray::number(scale * 100, 'f', 6);
}

// The state of an event's glyphs as its override tags go by, and the bounds
// it is kept within.
class GlyphState {
public:
    GlyphState(const SsaGlyphBound& script, const SsaGlyphBound::Style& eventStyle)
        : script_(script), eventStyle_(eventStyle), height_(script.scriptHeight()),
          farthest_(kFarthestPositionInScriptSizes *
                    std::max(script.scriptWidth(), script.scriptHeight())),
          farthestClipPoint_(kFarthestClipPointInScriptSizes *
                             std::max(script.scriptWidth(), script.scriptHeight())) {
        reset(eventStyle);
    }

    void reset(const SsaGlyphBound::Style& style) {
        style_ = style;
        size_.set(style.fontSize);
        scaleX_.set(style.scaleX);
        scaleY_.set(style.scaleY);
        spacing_.set(style.spacing);
        borderX_.set(style.outline);
        borderY_.set(style.outline);
        shadowX_.set(style.shadow);
        shadowY_.set(style.shadow);
        blur_.set(0);
        be_.set(0);
        shearX_.set(0);
        shearY_.set(0);
        tilted_ = false;
        drawingScale_ = 0;
    }

    bool drawing() const { return drawingScale_ >= 1; }
    // The event animates or moves: libass draws it anew for each picture.
    void setMoving(bool moving) { moving_ = moving; }

    // One tag (not \t): its text rewritten within the bounds, or nothing to
    // keep it as it is.
    std::optional<QByteArray> apply(const SsaTag& tag, bool animated);

    // The override block that brings the glyphs of the text to come within
    // the bounds; empty when they are.
    QByteArray textBoundingBlock();
    // The same for a drawing of this extent (in its own units); the scales
    // are put back after it with restoreScales().
    QByteArray drawingBoundingBlock(const DrawingExtent& extent);
    QByteArray restoreScales(double x, double y) {
        scaleX_.set(x);
        scaleY_.set(y);
        return "{\\fscx" + percent(x) + "\\fscy" + percent(y) + '}';
    }
    std::pair<double, double> scales() const { return {scaleX_.now, scaleY_.now}; }

    // The box one glyph takes now, and one drawing of this extent.
    std::pair<double, double> glyphBox() const {
        const double size = std::abs(size_.peak);
        return box(size * scaleX_.peak + std::abs(spacing_.peak), size * scaleY_.peak);
    }
    std::pair<double, double> drawingBox(const DrawingExtent& extent) const {
        const double unit = drawingUnit();
        return box(extent.width * scaleX_.peak / unit, extent.height * scaleY_.peak / unit);
    }

private:
    double largestEm() const { return kLargestEmInScriptHeights * height_; }
    double longestSide() const { return kLongestSideInScriptHeights * height_; }
    double widestBorder() const { return kWidestBorderInScriptHeights * height_; }
    double farthestShadow() const { return kFarthestShadowInScriptHeights * height_; }
    double widestSpacing() const { return kWidestSpacingInScriptHeights * height_; }
    double largestBlur() const { return kLargestBlurInScriptHeights * height_; }
    double drawingUnit() const {
        return std::ldexp(1.0, std::clamp(drawingScale_, 1, kLargestDrawingScale) - 1);
    }

    // A glyph's or drawing's box with its border, shear and blur, turned
    // towards the viewer or away (libass's perspective can make it several
    // times larger).
    std::pair<double, double> box(double width, double height) const {
        width += 2 * borderX_.peak;
        height += 2 * borderY_.peak;
        const double sheared = width + std::abs(shearX_.peak) * height;
        height += std::abs(shearY_.peak) * width;
        const double blurred = 2 * (3 * blur_.peak + be_.peak);
        const double turned = !tilted_ || !moving_ ? 1
                              : drawing()          ? kTiltedDrawingGrowth
                                                   : kTiltedGlyphGrowth;
        return {(sheared + blurred) * turned, (height + blurred) * turned};
    }
    QByteArray styleBoundingTags();
    double fittingFactor(double width, double height) const;

    // A value tag kept within [low, high]: its value taken, and the tag
    // written with the bound when it lay beyond.
    std::optional<QByteArray> bounded(const SsaTag& tag, Value& value, double fallback, double low,
                                      double high, bool animated);
    std::optional<QByteArray> boundedPoints(const SsaTag& tag, int points);
    std::optional<QByteArray> boundedClip(const SsaTag& tag);
    double fontSize(const SsaTag& tag) const;
    static double scale(const SsaTag& tag, double styleScale) {
        const std::optional<double> percent =
            tag.arguments.isEmpty() ? std::nullopt : ssaNumber(tag.arguments.first());
        return percent ? std::max(0.0, *percent / 100) : styleScale;
    }

    const SsaGlyphBound& script_;
    const SsaGlyphBound::Style eventStyle_;
    const double height_;
    const double farthest_;
    const double farthestClipPoint_;
    SsaGlyphBound::Style style_; // the one \r last set, whose values a bare tag takes
    Value size_;
    Value scaleX_;
    Value scaleY_;
    Value spacing_;
    Value borderX_;
    Value borderY_;
    Value shadowX_;
    Value shadowY_;
    Value blur_;
    Value be_;
    Value shearX_;
    Value shearY_;
    bool tilted_ = false; // turned about the x or y axis, or animated so
    bool moving_ = false; // the event is drawn anew for each picture
    int drawingScale_ = 0;
};

std::optional<QByteArray> GlyphState::bounded(const SsaTag& tag, Value& value, double fallback,
                                              double low, double high, bool animated) {
    const std::optional<double> given =
        tag.arguments.isEmpty() ? std::nullopt : ssaNumber(tag.arguments.first());
    // Without a value the tag takes the style's, which a bounding block
    // brings within the bound if it must.
    if (!given) {
        value.take(fallback, animated);
        return std::nullopt;
    }
    const double taken = std::clamp(*given, low, high);
    value.take(taken, animated);
    if (taken == *given)
        return std::nullopt;
    return '\\' + tag.name.toByteArray() + ssaNumberText(taken);
}

// \pos, \org and \move: their first `points` coordinates within the farthest.
std::optional<QByteArray> GlyphState::boundedPoints(const SsaTag& tag, int points) {
    QByteArray arguments;
    bool changed = false;
    for (qsizetype i = 0; i < tag.arguments.size(); ++i) {
        const std::optional<double> value = ssaNumber(tag.arguments[i]);
        if (i < points && value && std::abs(*value) > farthest_) {
            arguments += ssaNumberText(std::clamp(*value, -farthest_, farthest_));
            changed = true;
        } else {
            arguments += tag.arguments[i];
        }
        if (i + 1 < tag.arguments.size())
            arguments += ',';
    }
    if (!changed)
        return std::nullopt;
    return '\\' + tag.name.toByteArray() + '(' + arguments + ')';
}

// A vector clip's points within the farthest a clip point may lie (libass
// draws the clip's whole mask).
std::optional<QByteArray> GlyphState::boundedClip(const SsaTag& tag) {
    if (tag.arguments.size() != 1 && tag.arguments.size() != 2)
        return std::nullopt;
    const int scale = tag.arguments.size() == 2
                          ? int(std::clamp(ssaNumber(tag.arguments[0]).value_or(1), 1.0,
                                           double(kLargestDrawingScale)))
                          : 1;
    const std::optional<QByteArray> drawing =
        drawingWithin(tag.arguments.last(), farthestClipPoint_ * std::ldexp(1.0, scale - 1));
    if (!drawing)
        return std::nullopt;
    const QByteArray first =
        tag.arguments.size() == 2 ? tag.arguments[0].toByteArray() + ',' : QByteArray();
    return '\\' + tag.name.toByteArray() + '(' + first + *drawing + ')';
}

double GlyphState::fontSize(const SsaTag& tag) const {
    const QByteArrayView argument =
        tag.arguments.isEmpty() ? QByteArrayView() : tag.arguments.first();
    const std::optional<double> value = ssaNumber(argument);
    double size = 0;
    if (value) {
        const QByteArrayView trimmed = argument.trimmed();
        const bool relative = trimmed.startsWith('+') || trimmed.startsWith('-');
        size = relative ? size_.now * (1 + *value / 10) : *value;
    }
    return size > 0 ? std::min(size, 1e9) : style_.fontSize;
}

std::optional<QByteArray> GlyphState::apply(const SsaTag& tag, bool animated) {
    const QByteArrayView name = tag.name;
    if (name == "fscx") {
        scaleX_.take(scale(tag, style_.scaleX), animated);
    } else if (name == "fscy") {
        scaleY_.take(scale(tag, style_.scaleY), animated);
    } else if (name == "fsc") {
        scaleX_.take(style_.scaleX, animated);
        scaleY_.take(style_.scaleY, animated);
    } else if (name == "fs") {
        size_.take(fontSize(tag), animated);
    } else if (name == "fsp") {
        return bounded(tag, spacing_, style_.spacing, -widestSpacing(), widestSpacing(), animated);
    } else if (name == "bord") {
        bounded(tag, borderY_, style_.outline, 0, widestBorder(), animated);
        return bounded(tag, borderX_, style_.outline, 0, widestBorder(), animated);
    } else if (name == "xbord") {
        return bounded(tag, borderX_, style_.outline, 0, widestBorder(), animated);
    } else if (name == "ybord") {
        return bounded(tag, borderY_, style_.outline, 0, widestBorder(), animated);
    } else if (name == "shad") {
        bounded(tag, shadowY_, style_.shadow, 0, farthestShadow(), animated);
        return bounded(tag, shadowX_, style_.shadow, 0, farthestShadow(), animated);
    } else if (name == "xshad") {
        return bounded(tag, shadowX_, style_.shadow, -farthestShadow(), farthestShadow(), animated);
    } else if (name == "yshad") {
        return bounded(tag, shadowY_, style_.shadow, -farthestShadow(), farthestShadow(), animated);
    } else if (name == "blur") {
        return bounded(tag, blur_, 0, 0, largestBlur(), animated);
    } else if (name == "be") {
        return bounded(tag, be_, 0, 0, kLargestBe, animated);
    } else if (name == "fax") {
        return bounded(tag, shearX_, 0, -kLargestShear, kLargestShear, animated);
    } else if (name == "fay") {
        return bounded(tag, shearY_, 0, -kLargestShear, kLargestShear, animated);
    } else if (name == "frx" || name == "fry") {
        const std::optional<double> angle =
            tag.arguments.isEmpty() ? std::nullopt : ssaNumber(tag.arguments.first());
        tilted_ = tilted_ || animated || angle.value_or(0) != 0;
    } else if (name == "pos" || name == "org") {
        return boundedPoints(tag, 2);
    } else if (name == "move") {
        return boundedPoints(tag, 4);
    } else if (name == "clip" || name == "iclip") {
        return boundedClip(tag);
    } else if (name == "pbo") {
        Value offset;
        return bounded(tag, offset, 0, -farthest_, farthest_, false);
    } else if (name == "r") {
        // A style of another name, else the event's own.
        const SsaGlyphBound::Style* named =
            tag.arguments.isEmpty() ? nullptr
                                    : script_.findStyle(tag.arguments.first().toByteArray());
        reset(named ? *named : eventStyle_);
    } else if (name == "p") {
        const double scale =
            tag.arguments.isEmpty() ? 0 : ssaNumber(tag.arguments.first()).value_or(0);
        drawingScale_ = int(std::clamp(scale, 0.0, double(kLargestDrawingScale)));
    }
    return std::nullopt;
}

// The style's own values beyond their bounds (its tags are bounded as read).
QByteArray GlyphState::styleBoundingTags() {
    QByteArray tags;
    if (borderX_.peak > widestBorder() || borderY_.peak > widestBorder()) {
        borderX_.set(std::min(borderX_.peak, widestBorder()));
        borderY_.set(std::min(borderY_.peak, widestBorder()));
        tags += "\\xbord" + ssaNumberText(borderX_.now) + "\\ybord" + ssaNumberText(borderY_.now);
    }
    if (shadowX_.peak > farthestShadow() || shadowY_.peak > farthestShadow()) {
        shadowX_.set(std::min(shadowX_.peak, farthestShadow()));
        shadowY_.set(std::min(shadowY_.peak, farthestShadow()));
        tags += "\\xshad" + ssaNumberText(shadowX_.now) + "\\yshad" + ssaNumberText(shadowY_.now);
    }
    if (std::abs(spacing_.peak) > widestSpacing()) {
        spacing_.set(std::clamp(spacing_.peak, -widestSpacing(), widestSpacing()));
        tags += "\\fsp" + ssaNumberText(spacing_.now);
    }
    return tags;
}

// How far a box of this width and height (without border, shear and blur)
// must shrink to be no larger than the largest box: 1 when it is not.
double GlyphState::fittingFactor(double width, double height) const {
    const double largest = kLargestBoxInSquaredScriptHeights * height_ * height_;
    const auto area = [&](double factor) {
        const auto [w, h] = box(width * factor, height * factor);
        return w * h;
    };
    if (area(1) <= largest)
        return 1;
    double low = 0;
    double high = 1;
    for (int i = 0; i < 40; ++i) {
        const double middle = (low + high) / 2;
        (area(middle) <= largest ? low : high) = middle;
    }
    return low;
}

QByteArray GlyphState::textBoundingBlock() {
    QByteArray tags = styleBoundingTags();
    const double size = std::abs(size_.peak);
    // A font size beyond the largest em is made of the largest and scales.
    const double sizeFactor = size > largestEm() ? size / largestEm() : 1;
    const double boundedSize = size / sizeFactor;
    double x = scaleX_.peak * sizeFactor;
    double y = scaleY_.peak * sizeFactor;
    const double em = boundedSize * std::sqrt(x * y);
    if (em > largestEm() * (1 + 1e-9)) {
        x *= largestEm() / em;
        y *= largestEm() / em;
    }
    x = std::min(x, longestSide() / std::max(boundedSize, 1e-9));
    y = std::min(y, longestSide() / std::max(boundedSize, 1e-9));
    const double fitting =
        fittingFactor(boundedSize * x + std::abs(spacing_.peak), boundedSize * y);
    x *= fitting;
    y *= fitting;
    if (sizeFactor > 1) {
        tags += "\\fs" + ssaNumberText(boundedSize);
        size_.set(boundedSize);
    }
    if (sizeFactor > 1 || x < scaleX_.peak * (1 - 1e-9) || y < scaleY_.peak * (1 - 1e-9)) {
        tags += "\\fscx" + percent(x) + "\\fscy" + percent(y);
        scaleX_.set(x);
        scaleY_.set(y);
    }
    return tags.isEmpty() ? QByteArray() : '{' + tags + '}';
}

QByteArray GlyphState::drawingBoundingBlock(const DrawingExtent& extent) {
    const QByteArray style = styleBoundingTags();
    const double unit = drawingUnit();
    const double width = extent.width * scaleX_.peak / unit;
    const double height = extent.height * scaleY_.peak / unit;
    // No side longer than the longest, no box larger than the largest.
    double x = width > longestSide() ? longestSide() / width : 1;
    double y = height > longestSide() ? longestSide() / height : 1;
    const double fitting = fittingFactor(width * x, height * y);
    x *= fitting;
    y *= fitting;
    if (x >= 1 && y >= 1)
        return style.isEmpty() ? QByteArray() : '{' + style + '}';
    scaleX_.set(scaleX_.peak * x);
    scaleY_.set(scaleY_.peak * y);
    return "{" + style + "\\fscx" + percent(scaleX_.now) + "\\fscy" + percent(scaleY_.now) + '}';
}

// --- The walk through an event's text -----------------------------------------

class EventWalk {
public:
    EventWalk(const SsaGlyphBound& script, const SsaGlyphBound::Style& style, QByteArrayView text)
        : state_(script, style), text_(text),
          ink_(kEventInkInSquaredScriptHeights * script.scriptHeight() * script.scriptHeight()) {
        // Any animation or movement, and a little more (text that reads like
        // one): telling them apart exactly would take libass's own reading.
        state_.setMoving(text.contains("t(") || text.contains("move"));
    }

    std::optional<QByteArray> run();

private:
    void block(qsizetype open, qsizetype close);
    void textRun(qsizetype from, qsizetype to);
    void drawingRun(qsizetype from, qsizetype to);
    QByteArray rewrittenTags(QByteArrayView tags, int depth, bool animated);
    void cut() {
        cut_ = true;
        changed_ = true;
    }

    GlyphState state_;
    QByteArrayView text_;
    QByteArray out_;
    Ink ink_;
    qsizetype characters_ = 0;
    int blocks_ = 0;
    int openBraces_ = 0;
    bool changed_ = false;
    bool cut_ = false;
};

std::optional<QByteArray> EventWalk::run() {
    // A "{" that no "}" follows is text, for libass too; each one costs it a
    // search to the end of the event.
    const qsizetype lastClose = text_.lastIndexOf('}');
    qsizetype pos = 0;
    while (pos < text_.size() && !cut_) {
        if (text_[pos] == '{' && pos < lastClose) {
            const qsizetype close = text_.indexOf('}', pos);
            block(pos, close);
            pos = close + 1;
            continue;
        }
        qsizetype next = text_.indexOf('{', pos + 1);
        if (next < 0 || next > lastClose)
            next = text_.size();
        if (state_.drawing())
            drawingRun(pos, next);
        else
            textRun(pos, next);
        pos = next;
    }
    return changed_ ? std::optional<QByteArray>(out_) : std::nullopt;
}

void EventWalk::block(qsizetype open, qsizetype close) {
    if (++blocks_ > kMostOverrideBlocks || close + 1 > kMostEventBytes) {
        cut();
        return;
    }
    const QByteArrayView inside = text_.sliced(open + 1, close - open - 1);
    const QByteArray tags = rewrittenTags(inside, 0, false);
    changed_ = changed_ || tags != inside;
    out_ += '{' + tags + '}';
}

QByteArray EventWalk::rewrittenTags(QByteArrayView tags, int depth, bool animated) {
    QByteArray out;
    const char* copied = tags.data();
    forEachSsaTag(tags, [&](const SsaTag& tag) {
        std::optional<QByteArray> replacement;
        if (!tag.animatedTags.isEmpty()) {
            if (depth + 1 > kDeepestAnimations) {
                replacement = QByteArray(); // and the animations inside it
            } else {
                const QByteArray inner = rewrittenTags(tag.animatedTags, depth + 1, true);
                if (inner != tag.animatedTags) {
                    const char* innerStart = tag.animatedTags.data();
                    const char* innerEnd = innerStart + tag.animatedTags.size();
                    replacement =
                        QByteArray(tag.text.data(), innerStart - tag.text.data()) + inner +
                        QByteArray(innerEnd, tag.text.data() + tag.text.size() - innerEnd);
                }
            }
        } else {
            replacement = state_.apply(tag, animated);
        }
        if (!replacement)
            return;
        out += QByteArrayView(copied, tag.text.data() - copied);
        out += *replacement;
        copied = tag.text.data() + tag.text.size();
    });
    out += QByteArrayView(copied, tags.data() + tags.size() - copied);
    return out;
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void EventWalk::textRun(qsizetype from, qsizetype to) {
    const QByteArray bounding = state_.textBoundingBlock();
    if (!bounding.isEmpty()) {
        out_ += bounding;
        changed_ = true;
    }
    const auto [width, height] = state_.glyphBox();
    qsizetype i = from;
    for (; i < to; ++i) {
        const char c = text_[i];
        if (isContinuationByte(c))
            continue;
        if (i >= kMostEventBytes || (c == '{' && ++openBraces_ > kMostOpenBraces) ||
            ++characters_ > kMostEventCharacters) {
            cut();
            break;
        }
        if (c == '\\' && i + 1 < to && text_[i + 1] == 'N') {
            ink_.newLine();
            ++i;
        } else if (!ink_.add(width, height)) {
            cut();
            break;
        }
    }
    out_ += text_.sliced(from, i - from);
}

void EventWalk::drawingRun(qsizetype from, qsizetype to) {
    if (to > kMostEventBytes) {
        cut();
        return;
    }
    QByteArray drawing = text_.sliced(from, to - from).toByteArray();
    openBraces_ += int(std::min<qsizetype>(drawing.count('{'), kMostOpenBraces + 1));
    if (openBraces_ > kMostOpenBraces) {
        cut();
        return;
    }
    if (std::optional<QByteArray> within = drawingWithin(drawing, kFarthestDrawingPoint)) {
        drawing = *within;
        changed_ = true;
    }
    const std::optional<DrawingExtent> extent = drawingExtent(drawing);
    if (!extent) {
        out_ += drawing;
        return;
    }
    const auto [x, y] = state_.scales();
    const QByteArray bounding = state_.drawingBoundingBlock(*extent);
    const auto [width, height] = state_.drawingBox(*extent);
    if (!ink_.add(width, height)) {
        cut();
        return;
    }
    out_ += bounding + drawing;
    if (!bounding.isEmpty()) {
        changed_ = true;
        // After braces that nothing closes (the last run), a block would
        // close them: nothing follows it anyway.
        if (!drawing.contains('{'))
            out_ += state_.restoreScales(x, y);
    }
}

} // namespace

std::optional<QByteArray> boundedEventText(const SsaGlyphBound& script,
                                           const SsaGlyphBound::Style& eventStyle,
                                           QByteArrayView text) {
    return EventWalk(script, eventStyle, text).run();
}

} // namespace namido::media
