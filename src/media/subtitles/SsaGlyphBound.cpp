/*
 * Parses a script's header once into its size, its styles and the places of the Style and Text
 * fields in an event, then uses these, unchanged, to bound events one at a time. The constructor
 * does all the parsing, and the const methods after it only read what it stored. For an event, the
 * commas before the text are located, the style field picks the starting values, and
 * boundedEventText walks the text; the fields before the text are put back byte for byte.
 */
#include "media/subtitles/SsaGlyphBound.h"

#include "media/subtitles/SsaEventBound.h"
#include "media/subtitles/SsaOverrideTags.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace namido::media {

namespace {

// libass's script size when a script gives neither its height nor its width.
constexpr int kDefaultPlayResX = 384;
constexpr int kDefaultPlayResY = 288;

// An empty field between two commas stays as an empty entry, so a field's index still matches its
// column in the Format line.
QList<QByteArray> fieldsOf(const QByteArray& value) {
    QList<QByteArray> fields = value.split(',');
    for (QByteArray& field : fields)
        field = field.trimmed();
    return fields;
}

// Text after "Key:" when the line starts with it.
bool takeValue(const QByteArray& line, const char* key, QByteArray& value) {
    const qsizetype length = qsizetype(std::strlen(key));
    // The colon must follow the key directly, which keeps a longer key with the same beginning
    // from matching. The size check comes first so that at(length) stays in range; "Key:" alone
    // matches with an empty value.
    if (line.size() <= length || line.at(length) != ':' ||
        qstrnicmp(line.constData(), key, length) != 0)
        return false;
    value = line.mid(length + 1).trimmed();
    return true;
}

int leadingInt(const QByteArray& text) {
    // The cap of 2^24 keeps the products x * 3 and y * 4 in playResY and playResX within an int.
    // Text without a number gives 0, which those two read as a size that was not given.
    return int(std::clamp(ssaNumber(text).value_or(0), 0.0, double(1 << 24)));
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

// Column order until a Format line replaces it. The shorter list has no ScaleX, ScaleY or Spacing,
// so parsedStyle falls back to 100, 100 and 0 for them.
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
        // A missing column, a line with too few fields and a value that is no number all end in
        // the default for that field.
        return i >= 0 && i < fields.size() ? ssaNumber(fields[i]) : std::nullopt;
    };
    SsaGlyphBound::Style style;
    style.fontSize = field("Fontsize").value_or(style.fontSize);
    // Scales are percentages in the script and factors here, so 150 becomes 1.5; a negative one
    // becomes 0.
    style.scaleX = std::max(0.0, field("ScaleX").value_or(100)) / 100;
    style.scaleY = std::max(0.0, field("ScaleY").value_or(100)) / 100;
    style.spacing = field("Spacing").value_or(style.spacing);
    style.outline = std::max(0.0, field("Outline").value_or(style.outline));
    style.shadow = std::max(0.0, field("Shadow").value_or(style.shadow));
    return style;
}

// libass's rule for a script that gives only one of its sizes.
int playResY(int x, int y) {
    if (y > 0)
        return y;
    if (x <= 0)
        return kDefaultPlayResY;
    // A width of 640 alone gives a height of 480. The max keeps a width of 1, where 3 / 4 rounds
    // down to 0, from giving a height of 0.
    return x == 1280 ? 1024 : std::max(1, x * 3 / 4);
}

int playResX(int x, int y) {
    if (x > 0)
        return x;
    if (y <= 0)
        return kDefaultPlayResX;
    return y == 1024 ? 1280 : std::max(1, y * 4 / 3);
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
            // A new styles section drops the columns of an earlier one: "[V4+ Styles]" starts from
            // the longer list, "[V4 Styles]" from the shorter.
            if (section == Section::Styles)
                styleFormat = defaultStyleFormat(name.contains('+'));
        } else if (section == Section::Info && takeValue(line, "PlayResX", value)) {
            resX = leadingInt(value);
        } else if (section == Section::Info && takeValue(line, "PlayResY", value)) {
            resY = leadingInt(value);
        } else if (section == Section::Styles && takeValue(line, "Format", value)) {
            // Applies only to the Style lines after it, since each is parsed as soon as it is
            // read.
            styleFormat = fieldsOf(value);
        } else if (section == Section::Styles && takeValue(line, "Style", value)) {
            const QList<QByteArray> fields = fieldsOf(value);
            // Without a Name column indexOf gives -1, for which value() returns an empty name
            // rather than failing.
            const QByteArray name = styleKey(fields.value(indexOf(styleFormat, "Name")));
            styles_.insert(name, parsedStyle(styleFormat, fields));
            // The first style serves until a "Default" turns up, and a later "Default" replaces an
            // earlier one, as insert does in the table.
            if (!haveFallback || name == "Default")
                fallback_ = styles_.value(name);
            haveFallback = true;
        } else if (section == Section::Events && takeValue(line, "Format", value)) {
            eventFormat = fieldsOf(value);
        }
    }
    // Both sizes come from the values as read, not from each other's result: a script with only
    // PlayResY 720 becomes 960 by 720.
    width_ = playResX(resX, resY);
    height_ = playResY(resX, resY);
    largestEm_ = kLargestEmInScriptHeights * height_;
    // An event's fields as the renderer takes them: ReadOrder and Layer, then
    // those of the Format line after its first three (Layer, Start, End).
    if (!eventFormat.isEmpty()) {
        const qsizetype style = indexOf(eventFormat, "Style");
        const qsizetype text = indexOf(eventFormat, "Text");
        // Three columns go and ReadOrder and Layer come in, so an index drops by one: Style at 3
        // becomes 2, Text at 9 becomes 8. A column among the first three, or absent, is marked -1.
        styleField_ = style >= 3 ? int(style - 1) : -1;
        textField_ = text >= 3 ? int(text - 1) : -1;
    }
}

const SsaGlyphBound::Style* SsaGlyphBound::findStyle(const QByteArray& name) const {
    const auto found = styles_.constFind(styleKey(name));
    // The pointer leads into styles_, so it is valid only as long as this object.
    return found != styles_.cend() ? &*found : nullptr;
}

const SsaGlyphBound::Style& SsaGlyphBound::styleOf(const QByteArray& name) const {
    const Style* found = findStyle(name);
    return found ? *found : fallback_;
}

std::optional<qsizetype> SsaGlyphBound::textStart(const QByteArray& chunk) const {
    const std::optional<QList<qsizetype>> commas = fieldCommas(chunk);
    if (!commas)
        return std::nullopt;
    return commas->isEmpty() ? 0 : commas->last() + 1;
}

// The commas that end the fields before the text; nothing when the chunk
// has fewer.
std::optional<QList<qsizetype>> SsaGlyphBound::fieldCommas(const QByteArray& chunk) const {
    if (textField_ < 0)
        return std::nullopt;
    QList<qsizetype> commas;
    // Stops at the comma before the text, because commas after it belong to the text itself.
    for (qsizetype i = 0; i < chunk.size() && commas.size() < textField_; ++i) {
        if (chunk.at(i) == ',')
            commas.append(i);
    }
    if (commas.size() < textField_)
        return std::nullopt;
    return commas;
}

std::optional<QByteArray> SsaGlyphBound::bounded(const QByteArray& chunk) const {
    const std::optional<QList<qsizetype>> commas = fieldCommas(chunk);
    // Nothing is also the answer for a chunk with too few fields, not just for one within the
    // bound; textStart tells the two apart.
    if (!commas)
        return std::nullopt;
    // The text is all after the comma that ends the field before it.
    const qsizetype textStart = *this->textStart(chunk);
    QByteArray eventStyle;
    if (styleField_ >= 0 && styleField_ < textField_) {
        // In "0,0,Default,,0,0,0,,Hi" with the style at 2, the commas at 3 and 11 enclose the 7
        // bytes of "Default", and the text starts at 20.
        const qsizetype from = styleField_ > 0 ? (*commas)[styleField_ - 1] + 1 : 0;
        eventStyle = chunk.mid(from, (*commas)[styleField_] - from);
    }
    std::optional<QByteArray> text =
        boundedEventText(*this, styleOf(eventStyle), QByteArrayView(chunk).sliced(textStart));
    if (!text)
        return std::nullopt;
    return chunk.left(textStart) + *text;
}

} // namespace namido::media
