/*
 * Splits override text into tags and reads, measures and limits the numbers in tags and drawings.
 * The splitter scans once from backslash to backslash, collects the arguments in parentheses, then
 * matches the name against a fixed table and hands each tag to the callback. One scanner decides
 * where a number ends, and both single values and drawings go through it, so they agree on what
 * counts as a number. Tags hold views into the caller's text, which must outlive them; rewritten
 * drawings and numbers are new byte arrays.
 */
#include "media/subtitles/SsaOverrideTags.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace namido::media {

namespace {

// Far beyond any value that draws something; keeps the arithmetic finite.
constexpr double kLargestValue = 1e9;
// libass keeps no more arguments of a tag.
constexpr qsizetype kMostArguments = 8;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only the end is trimmed: arguments in parentheses start after their blanks, while a plain one
// keeps them, so "\fs 20" yields " 20", which ssaNumber accepts.
QByteArrayView trimmedEnd(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

void pushArgument(QList<QByteArrayView>& arguments, QByteArrayView argument) {
    argument = trimmedEnd(argument);
    // An empty argument is dropped and leaves no gap: "(10,,20)" gives two arguments, so positions
    // count the non-empty ones.
    if (!argument.isEmpty() && arguments.size() < kMostArguments)
        arguments.append(argument);
}

struct TagName {
    const char* name;
    bool takesPlainArgument; // libass's tag(), against complex_tag()
};

// In libass's order, so that a longer name is not taken for a shorter one.
constexpr std::array<TagName, 54> kTagNames = {{
    {"xbord", true}, {"ybord", true},  {"xshad", true}, {"yshad", true}, {"fax", true},
    {"fay", true},   {"iclip", false}, {"blur", true},  {"fscx", true},  {"fscy", true},
    {"fsc", true},   {"fsp", true},    {"fs", true},    {"bord", true},  {"move", false},
    {"frx", true},   {"fry", true},    {"frz", true},   {"fr", true},    {"fn", true},
    {"alpha", true}, {"an", true},     {"a", true},     {"pos", false},  {"fade", false},
    {"fad", false},  {"org", false},   {"t", false},    {"clip", false}, {"c", true},
    {"1c", true},    {"2c", true},     {"3c", true},    {"4c", true},    {"1a", true},
    {"2a", true},    {"3a", true},     {"4a", true},    {"r", true},     {"be", true},
    {"b", true},     {"i", true},      {"kt", true},    {"kf", true},    {"K", true},
    {"ko", true},    {"k", true},      {"shad", true},  {"s", true},     {"u", true},
    {"pbo", true},   {"p", true},      {"q", true},     {"fe", true},
}};

// The first prefix match wins, so the table's order decides: "fscx120" meets "fscx" before "fsc"
// and "fs".
const TagName* tagNameOf(QByteArrayView nameAndArgument) {
    for (const TagName& tag : kTagNames) {
        if (nameAndArgument.startsWith(tag.name))
            return &tag;
    }
    return nullptr;
}

// The arguments in parentheses from `q`, just after the "(": where the tag
// ends, and whether its last argument holds tags (a backslash in it).
qsizetype parenthesisedArguments(QByteArrayView tags, qsizetype q, QList<QByteArrayView>& arguments,
                                 bool& tagsInLast) {
    const qsizetype end = tags.size();
    while (true) {
        while (q < end && isBlank(tags[q]))
            ++q;
        qsizetype r = q;
        while (r < end && tags[r] != ',' && tags[r] != '\\' && tags[r] != ')')
            ++r;
        if (r < end && tags[r] == ',') {
            pushArgument(arguments, tags.sliced(q, r - q));
            q = r + 1;
            continue;
        }
        // The rest in the parentheses is the last argument, all of it when
        // it holds a backslash; the closing parenthesis may be missing.
        if (r < end && tags[r] == '\\') {
            tagsInLast = true;
            // Commas no longer split here, but the first ")" still ends the argument. For
            // "\t(\clip(1,2,3,4))" it is "\clip(1,2,3,4", which reads well as tags because a
            // missing parenthesis is accepted; the outer ")" is then skipped as text.
            while (r < end && tags[r] != ')')
                ++r;
        }
        pushArgument(arguments, tags.sliced(q, r - q));
        return r < end ? r + 1 : r;
    }
}

} // namespace

void forEachSsaTag(QByteArrayView tags, const std::function<void(const SsaTag&)>& onTag) {
    const qsizetype end = tags.size();
    qsizetype p = 0;
    while (p < end) {
        while (p < end && tags[p] != '\\')
            ++p;
        if (p >= end)
            break;
        const qsizetype tagStart = p++;
        while (p < end && isBlank(tags[p]))
            ++p;
        qsizetype q = p;
        while (q < end && tags[q] != '(' && tags[q] != '\\')
            ++q;
        // A backslash followed directly by another, by "(" or by the end makes no tag. p is
        // already past it, so the loop still advances.
        if (q == p)
            continue;
        const qsizetype nameEnd = q;
        SsaTag tag;
        // When this is set and at most four arguments were kept, the last one is the argument with
        // the backslash: none was dropped at the limit, and "t" takes no plain argument after it.
        bool tagsInLast = false;
        if (q < end && tags[q] == '(')
            q = parenthesisedArguments(tags, q + 1, tag.arguments, tagsInLast);
        const QByteArrayView nameAndArgument = tags.sliced(p, nameEnd - p);
        // An unknown tag is still reported, with its text and any arguments in parentheses, but
        // with an empty name.
        if (const TagName* known = tagNameOf(nameAndArgument)) {
            const qsizetype length = qsizetype(std::char_traits<char>::length(known->name));
            tag.name = nameAndArgument.first(length);
            if (known->takesPlainArgument)
                pushArgument(tag.arguments, nameAndArgument.sliced(length));
            // libass animates the tags of \t only with at most four arguments.
            if (tag.name == "t" && tagsInLast && tag.arguments.size() <= 4)
                tag.animatedTags = tag.arguments.last();
        }
        tag.text = tags.sliced(tagStart, q - tagStart);
        onTag(tag);
        p = q;
    }
}

namespace {

// Where the decimal number at `from` ends (libass's own reading: no "inf",
// "nan" or hexadecimal), or `from` when none starts there.
qsizetype numberEnd(QByteArrayView text, qsizetype from) {
    qsizetype i = from;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const qsizetype digits = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    // Digits on either side of the point are enough: "5." and ".5" are numbers, "." and "+" are
    // not.
    bool any = i > digits;
    if (i < text.size() && text[i] == '.') {
        const qsizetype fraction = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        any = any || i > fraction;
    }
    if (!any)
        return from;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        qsizetype e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        // An exponent counts only with a digit in it, so "2e" and "2e+" both end after the "2".
        if (e < text.size() && isDigit(text[e])) {
            while (e < text.size() && isDigit(text[e]))
                ++e;
            i = e;
        }
    }
    return i;
}

double numberValue(QByteArrayView number) {
    // The view has no terminating zero, which strtod needs, hence the copy. An overflow such as
    // "1e999" becomes infinity and is clamped to 1e9.
    const std::string digits(number.data(), std::size_t(number.size()));
    return std::clamp(std::strtod(digits.c_str(), nullptr), -kLargestValue, kLargestValue);
}

// Calls `onNumber(start, end, value)` for each number of a drawing.
template <typename OnNumber> void forEachDrawingNumber(QByteArrayView drawing, OnNumber onNumber) {
    qsizetype i = 0;
    while (i < drawing.size()) {
        const qsizetype end = numberEnd(drawing, i);
        // No number starts here: step over one character, such as a command letter or a blank.
        // Numbers need no separator, so "1-2" gives 1 and -2.
        if (end == i) {
            ++i;
            continue;
        }
        onNumber(i, end, numberValue(drawing.sliced(i, end - i)));
        i = end;
    }
}

} // namespace

std::optional<double> ssaNumber(QByteArrayView text) {
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    const qsizetype end = numberEnd(text, start);
    if (end == start)
        return std::nullopt;
    return numberValue(text.sliced(start, end - start));
}

QByteArray ssaNumberText(double value) {
    // Ten significant digits write the largest value, 1e9, as "1000000000"; smaller values may get
    // an exponent, which numberEnd reads back.
    return QByteArray::number(value, 'g', 10);
}

std::optional<DrawingExtent> drawingExtent(QByteArrayView drawing) {
    double low[2] = {0, 0};
    double high[2] = {0, 0};
    int count = 0;
    forEachDrawingNumber(drawing, [&](qsizetype, qsizetype, double value) {
        // Numbers alternate between x and y whatever the command letters: "m 0 0 l 100 0 100 50"
        // has x 0, 100, 100 and y 0, 0, 50, so 100 by 50.
        const int axis = count % 2;
        // The first pair sets the bounds instead of joining the initial zeros; otherwise a drawing
        // away from the origin would measure too large.
        low[axis] = count < 2 ? value : std::min(low[axis], value);
        high[axis] = count < 2 ? value : std::max(high[axis], value);
        ++count;
    });
    if (count < 2)
        return std::nullopt;
    return DrawingExtent{high[0] - low[0], high[1] - low[1]};
}

std::optional<QByteArray> drawingWithin(QByteArrayView drawing, double largest) {
    QByteArray out;
    qsizetype copied = 0;
    bool changed = false;
    forEachDrawingNumber(drawing, [&](qsizetype start, qsizetype end, double value) {
        if (std::abs(value) <= largest)
            return;
        // Text since the last replacement is copied unchanged, so only numbers out of range
        // differ: with largest 1000, "m 0 0 l 5000 -3" becomes "m 0 0 l 1000 -3".
        out += drawing.sliced(copied, start - copied);
        out += ssaNumberText(value < 0 ? -largest : largest);
        copied = end;
        changed = true;
    });
    if (!changed)
        return std::nullopt;
    out += drawing.sliced(copied);
    return out;
}

} // namespace namido::media
