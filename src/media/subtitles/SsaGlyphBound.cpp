#include "media/subtitles/SsaGlyphBound.h"

#include <QList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace namido::media {

namespace {

// Glyphs of up to twice the picture's height.
constexpr double kLargestEmInScriptHeights = 2.0;
// Far beyond any value that draws something; keeps the arithmetic finite.
constexpr double kLargestValue = 1e9;
// libass's script height when a script gives neither height nor width.
constexpr int kDefaultPlayResY = 288;

QList<QByteArray> fieldsOf(const QByteArray& value) {
    QList<QByteArray> fields = value.split(',');
    for (QByteArray& field : fields)
        field = field.trimmed();
    return fields;
}

// Text after "Key:" when the line starts with it.
bool takeValue(const QByteArray& line, const char* key, QByteArray& value) {
    const qsizetype length = qsizetype(std::strlen(key));
    if (line.size() <= length || line.at(length) != ':' ||
        qstrnicmp(line.constData(), key, length) != 0)
        return false;
    value = line.mid(length + 1).trimmed();
    return true;
}

// The number a text starts with (after blanks), as libass reads it; nothing
// when it starts with none. Only plain decimal forms: no "inf" or "nan".
std::optional<double> leadingNumber(const QByteArray& text) {
    const char* p = text.constData();
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (!std::isdigit(static_cast<unsigned char>(*digits)) &&
        !(*digits == '.' && std::isdigit(static_cast<unsigned char>(digits[1]))))
        return std::nullopt;
    return std::clamp(std::strtod(p, nullptr), -kLargestValue, kLargestValue);
}

bool startsWithSign(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    return trimmed.startsWith('+') || trimmed.startsWith('-');
}

int leadingInt(const QByteArray& text) {
    return int(std::clamp(leadingNumber(text).value_or(0), 0.0, double(1 << 24)));
}

// A style's name as libass looks it up: without a leading "*", and
// "Default" in any case is "Default".
QByteArray styleKey(QByteArray name) {
    name = name.trimmed();
    if (name.startsWith('*'))
        name.remove(0, 1);
    if (name.compare("Default", Qt::CaseInsensitive) == 0)
        return "Default";
    return name;
}

const QList<QByteArray>& defaultStyleFormat(bool v4Plus) {
    static const QList<QByteArray> ass = fieldsOf(
        "Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
        "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, "
        "Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding");
    static const QList<QByteArray> ssa = fieldsOf(
        "Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, "
        "Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, "
        "AlphaLevel, Encoding");
    return v4Plus ? ass : ssa;
}

qsizetype indexOf(const QList<QByteArray>& names, const char* name) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

SsaGlyphBound::Style parsedStyle(const QList<QByteArray>& format, const QList<QByteArray>& fields) {
    const auto field = [&](const char* name) -> std::optional<double> {
        const qsizetype i = indexOf(format, name);
        return i >= 0 && i < fields.size() ? leadingNumber(fields[i]) : std::nullopt;
    };
    SsaGlyphBound::Style style;
    style.fontSize = field("Fontsize").value_or(style.fontSize);
    style.scaleX = std::max(0.0, field("ScaleX").value_or(100)) / 100;
    style.scaleY = std::max(0.0, field("ScaleY").value_or(100)) / 100;
    return style;
}

// libass's rule for a script that gives only one of its sizes.
int playResY(int x, int y) {
    if (y > 0)
        return y;
    if (x <= 0)
        return kDefaultPlayResY;
    return x == 1280 ? 1024 : std::max(1, x * 3 / 4);
}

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

// The sizes an event's glyphs take as its override tags go by.
class GlyphState {
public:
    GlyphState(const SsaGlyphBound& bound, const SsaGlyphBound::Style& eventStyle)
        : bound_(bound), eventStyle_(eventStyle) {
        reset(eventStyle);
    }

    void reset(const SsaGlyphBound::Style& style) {
        style_ = style;
        size_.set(style.fontSize);
        scaleX_.set(style.scaleX);
        scaleY_.set(style.scaleY);
        drawing_ = false;
    }

    // One tag of an override block: its name and arguments up to the next
    // tag, and whether it sits inside \t(...).
    void apply(const QByteArray& tag, bool animated) {
        // In libass's order, so that a longer name is not taken for a shorter one.
        if (tag.startsWith("fscx")) {
            scaleX_.take(scaleArgument(tag.mid(4), style_.scaleX), animated);
        } else if (tag.startsWith("fscy")) {
            scaleY_.take(scaleArgument(tag.mid(4), style_.scaleY), animated);
        } else if (tag.startsWith("fsc")) {
            const std::optional<double> both = leadingNumber(tag.mid(3));
            scaleX_.take(both ? std::max(0.0, *both / 100) : style_.scaleX, animated);
            scaleY_.take(both ? std::max(0.0, *both / 100) : style_.scaleY, animated);
        } else if (tag.startsWith("fsp")) {
            // spacing
        } else if (tag.startsWith("fs")) {
            size_.take(fontSize(tag.mid(2)), animated);
        } else if (tag.startsWith("r")) {
            // A style of another name, else the event's own.
            const SsaGlyphBound::Style* named = bound_.findStyle(tag.mid(1));
            reset(named ? *named : eventStyle_);
        } else if (tag.startsWith("p") && !tag.startsWith("pos") && !tag.startsWith("pbo")) {
            drawing_ = leadingNumber(tag.mid(1)).value_or(0) >= 1;
        }
    }

    bool drawing() const { return drawing_; }

    // The largest em the glyphs may take from here on.
    double peakEm() const { return std::abs(size_.peak) * std::sqrt(scaleX_.peak * scaleY_.peak); }

    // Both scales set, by a static tag, to what keeps the em within `largest`.
    QByteArray scaledDownTo(double largest) {
        const double factor = largest / peakEm(); // peakEm() > largest > 0
        scaleX_.set(scaleX_.peak * factor);
        scaleY_.set(scaleY_.peak * factor);
        return "{\\fscx" + QByteArray::number(scaleX_.now * 100, 'f', 6) + "\\fscy" +
               QByteArray::number(scaleY_.now * 100, 'f', 6) + '}';
    }

private:
    static double scaleArgument(const QByteArray& argument, double styleScale) {
        const std::optional<double> percent = leadingNumber(argument);
        return percent ? std::max(0.0, *percent / 100) : styleScale;
    }

    double fontSize(const QByteArray& argument) const {
        const std::optional<double> value = leadingNumber(argument);
        double size = 0;
        if (value)
            size = startsWithSign(argument) ? size_.now * (1 + *value / 10) : *value;
        return size > 0 ? std::min(size, kLargestValue) : style_.fontSize;
    }

    const SsaGlyphBound& bound_;
    const SsaGlyphBound::Style eventStyle_;
    SsaGlyphBound::Style style_; // the one \r last set, whose values a bare tag takes
    Value size_;
    Value scaleX_;
    Value scaleY_;
    bool drawing_ = false;
};

// Walks an override block's tags ("\name args"), telling which sit inside
// \t(...).
template <typename Apply> void forEachTag(const QByteArray& block, Apply apply) {
    int depth = 0;
    int animationDepth = -1; // the depth inside the \t(...) being read
    qsizetype i = 0;
    while (i < block.size()) {
        const char c = block.at(i);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == animationDepth)
                animationDepth = -1;
            depth = std::max(0, depth - 1);
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        qsizetype start = i + 1;
        while (start < block.size() && (block.at(start) == ' ' || block.at(start) == '\t'))
            ++start;
        qsizetype end = start;
        while (end < block.size() && block.at(end) != '\\' && block.at(end) != '(' &&
               block.at(end) != ')')
            ++end;
        const QByteArray tag = block.mid(start, end - start);
        if (tag.trimmed() == "t" && end < block.size() && block.at(end) == '(')
            animationDepth = depth + 1;
        else
            apply(tag, animationDepth >= 0);
        i = end;
    }
}

} // namespace

SsaGlyphBound::SsaGlyphBound(const QByteArray& header) {
    enum class Section { Other, Info, Styles, Events };
    Section section = Section::Other;
    QList<QByteArray> styleFormat = defaultStyleFormat(true);
    QList<QByteArray> eventFormat;
    int resX = 0;
    int resY = 0;
    bool haveFallback = false;
    for (const QByteArray& raw : header.split('\n')) {
        const QByteArray line = raw.trimmed();
        QByteArray value;
        if (line.startsWith('[')) {
            const QByteArray name = line.toLower();
            section = name == "[script info]"   ? Section::Info
                      : name.contains("styles") ? Section::Styles
                      : name == "[events]"      ? Section::Events
                                                : Section::Other;
            if (section == Section::Styles)
                styleFormat = defaultStyleFormat(name.contains('+'));
        } else if (section == Section::Info && takeValue(line, "PlayResX", value)) {
            resX = leadingInt(value);
        } else if (section == Section::Info && takeValue(line, "PlayResY", value)) {
            resY = leadingInt(value);
        } else if (section == Section::Styles && takeValue(line, "Format", value)) {
            styleFormat = fieldsOf(value);
        } else if (section == Section::Styles && takeValue(line, "Style", value)) {
            const QList<QByteArray> fields = fieldsOf(value);
            const QByteArray name = styleKey(fields.value(indexOf(styleFormat, "Name")));
            styles_.insert(name, parsedStyle(styleFormat, fields));
            if (!haveFallback || name == "Default")
                fallback_ = styles_.value(name);
            haveFallback = true;
        } else if (section == Section::Events && takeValue(line, "Format", value)) {
            eventFormat = fieldsOf(value);
        }
    }
    largestEm_ = kLargestEmInScriptHeights * playResY(resX, resY);
    // An event's fields as the renderer takes them: ReadOrder and Layer, then
    // those of the Format line after its first three (Layer, Start, End).
    if (!eventFormat.isEmpty()) {
        const qsizetype style = indexOf(eventFormat, "Style");
        const qsizetype text = indexOf(eventFormat, "Text");
        styleField_ = style >= 3 ? int(style - 1) : -1;
        textField_ = text >= 3 ? int(text - 1) : -1;
    }
}

const SsaGlyphBound::Style* SsaGlyphBound::findStyle(const QByteArray& name) const {
    const auto found = styles_.constFind(styleKey(name));
    return found != styles_.cend() ? &*found : nullptr;
}

const SsaGlyphBound::Style& SsaGlyphBound::styleOf(const QByteArray& name) const {
    const Style* found = findStyle(name);
    return found ? *found : fallback_;
}

std::optional<QByteArray> SsaGlyphBound::bounded(const QByteArray& chunk) const {
    if (textField_ < 0)
        return std::nullopt;
    // The text is all after the comma that ends the field before it.
    QList<qsizetype> commas;
    for (qsizetype i = 0; i < chunk.size() && commas.size() < textField_; ++i) {
        if (chunk.at(i) == ',')
            commas.append(i);
    }
    if (commas.size() < textField_)
        return std::nullopt;
    const qsizetype textStart = textField_ > 0 ? commas.last() + 1 : 0;
    QByteArray eventStyle;
    if (styleField_ >= 0 && styleField_ < textField_) {
        const qsizetype from = styleField_ > 0 ? commas[styleField_ - 1] + 1 : 0;
        eventStyle = chunk.mid(from, commas[styleField_] - from);
    }
    GlyphState state(*this, styleOf(eventStyle));
    QByteArray out = chunk.left(textStart);
    bool changed = false;
    qsizetype pos = textStart;
    while (pos < chunk.size()) {
        const qsizetype close = chunk.at(pos) == '{' ? chunk.indexOf('}', pos) : -1;
        if (close >= 0) {
            forEachTag(chunk.mid(pos + 1, close - pos - 1),
                       [&](const QByteArray& tag, bool animated) { state.apply(tag, animated); });
            out += chunk.mid(pos, close + 1 - pos);
            pos = close + 1;
            continue;
        }
        // A run of text; a "{" that no "}" closes is text too.
        qsizetype next = chunk.indexOf('{', pos + 1);
        if (next < 0)
            next = chunk.size();
        if (!state.drawing() && state.peakEm() > largestEm_ * (1 + 1e-9)) {
            out += state.scaledDownTo(largestEm_);
            changed = true;
        }
        out += chunk.mid(pos, next - pos);
        pos = next;
    }
    return changed ? std::optional<QByteArray>(out) : std::nullopt;
}

} // namespace namido::media
