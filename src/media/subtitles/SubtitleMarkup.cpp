/*
 * Turns cue text, plain or marked up in the manner of HTML, into Pango markup with limits on
 * characters, lines, elements and nesting. forEachMarkupPart splits the text into runs and tags,
 * and its callbacks feed a CueMarkup, which escapes the runs, keeps a stack of the open elements
 * and takes no more text once a limit is met. Attributes are not copied but written anew from
 * values that pass a check. rendererTextCue runs the whole path for one cue. finish has to come
 * last, as it closes what is still open.
 */
#include "media/subtitles/SubtitleMarkup.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace namido::media {

namespace {

// A "<" begins a tag only before one of these, so "a < b", or a "<" before a letter of another
// script, stays text.
bool isAsciiLetterOrDigit(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Characters XML, and so Pango's markup, cannot hold.
bool isForbiddenInMarkup(QChar c) {
    // A carriage return falls under this too, so of a CR LF pair only the line feed is written.
    return (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t')) ||
           c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
}

// Going byte by byte is sound because the bytes of a longer UTF-8 sequence are all 0x80 or above
// and match none of these. Quotes are left alone, so the result suits text between tags, not an
// attribute's value.
void appendEscaped(QByteArray& out, QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
}

} // namespace

// Writes text up to the limits, which count over all calls for the cue, not for each call.
// Characters that need no special care are gathered into runs and written together.
void CueMarkup::text(QStringView text) {
    qsizetype run = 0; // the start of the characters not yet written
    qsizetype i = 0;
    for (; i < text.size() && !full_; ++i) {
        const QChar c = text[i];
        const bool lineEnd = c == QLatin1Char('\n');
        // A line feed counts as a line and not as a character; low surrogates and forbidden
        // characters count as neither. The increment stands last so that it runs only for a
        // character that counts.
        if (lineEnd ? lines_ == kMostCueLines
                    : !c.isLowSurrogate() && !isForbiddenInMarkup(c) &&
                          characters_++ == kMostCueCharacters) {
            // This lasts: later calls write no text, and later elements are recorded but not
            // written. Elements already written still get their closing tags.
            full_ = true;
            break;
        }
        if (!lineEnd && !isForbiddenInMarkup(c))
            continue;
        // Writes what stands before a line feed or a forbidden character and starts the next run
        // after it, so "a", U+0001, "b" comes out as "ab".
        appendEscaped(out_, text.mid(run, i - run));
        run = i + 1;
        if (lineEnd) {
            ++lines_;
            out_ += '\n';
        }
    }
    // A pair of surrogates counts once, at its first: a cut never parts it.
    appendEscaped(out_, text.mid(run, i - run));
}

// The attributes go out as they are, so the caller must give them escaped and with a leading
// space. The limit on elements is on the total for the cue: closing one does not make room for
// another.
void CueMarkup::open(const QByteArray& name, const QByteArray& attributes) {
    if (elements_ == kMostCueElements)
        return;
    ++elements_;
    // Only written elements count towards the nesting, as the others cost the renderer nothing.
    const auto depth =
        std::count_if(open_.begin(), open_.end(), [](const Open& o) { return o.written; });
    const bool written = !full_ && depth < kDeepestCueMarkup;
    // An element that is not written is still recorded, so that its closing tag is matched with it
    // and does not close an outer element of the same name.
    open_.push_back({name, written});
    if (written)
        out_ += '<' + name + attributes + '>';
}

// Puts the new element, and whatever is open around it, out of reach of close; only finish ends
// them.
void CueMarkup::openEnclosing(const QByteArray& name, const QByteArray& attributes) {
    open(name, attributes);
    enclosing_ = open_.size();
}

void CueMarkup::close(const QByteArray& name) {
    // The outermost enclosing_ entries stand at the end of the reverse order, so stopping short of
    // them hides them from the search. A closing tag that matches nothing within reach is ignored.
    const auto reachable = open_.rend() - qsizetype(enclosing_);
    const auto innermost =
        std::find_if(open_.rbegin(), reachable, [&](const Open& o) { return o.name == name; });
    if (innermost == reachable)
        return;
    // Everything opened inside the match is closed with it, to keep the nesting proper. With span
    // (enclosing), b and i open, closing b finds it at index 1, so keep is 1 and i, then b, are
    // closed. A closing i that follows finds nothing.
    const std::size_t keep = std::size_t(open_.rend() - innermost) - 1;
    while (open_.size() > keep) {
        if (open_.back().written)
            out_ += "</" + open_.back().name + '>';
        open_.pop_back();
    }
}

// Closes the enclosing elements as well, innermost first, so that a cue cut at a limit still ends
// well formed.
QByteArray CueMarkup::finish() {
    while (!open_.empty()) {
        if (open_.back().written)
            out_ += "</" + open_.back().name + '>';
        open_.pop_back();
    }
    return out_;
}

// --- Text marked up in the manner of HTML -------------------------------------

namespace {

// The character a reference ("amp", "#233", "#xE9") stands for.
std::optional<char32_t> referencedCharacter(QStringView name) {
    static const QHash<QString, char32_t> named = {
        {QStringLiteral("amp"), U'&'},      {QStringLiteral("lt"), U'<'},
        {QStringLiteral("gt"), U'>'},       {QStringLiteral("quot"), U'"'},
        {QStringLiteral("apos"), U'\''},    {QStringLiteral("nbsp"), U'\u00A0'},
        {QStringLiteral("lrm"), U'\u200E'}, {QStringLiteral("rlm"), U'\u200F'},
    };
    if (!name.startsWith(QLatin1Char('#'))) {
        // Names are matched in any case, so "AMP" works as "amp" does. An unknown name gives none,
        // which leaves the reference in the text as typed.
        const auto found = named.constFind(name.toString().toLower());
        return found != named.cend() ? std::optional<char32_t>(*found) : std::nullopt;
    }
    const bool hex =
        name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
    bool ok = false;
    const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    // Codes above 0xFFFF are tested through a harmless substitute, since the cast to 16 bits would
    // fold, say, 0x10001 into the forbidden 0x0001.
    const bool valid = code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                       !isForbiddenInMarkup(QChar(char16_t(code < 0x10000 ? code : 0x41)));
    // A number that was read but names no character markup can hold becomes the replacement
    // character, unlike one that could not be read, which stays as typed.
    return valid ? char32_t(code) : U'\uFFFD';
}

// The longest reference name looked for after "&".
constexpr qsizetype kLongestReference = 10;

QString withReferencesDecoded(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Looks only a few characters ahead, so a text of many "&" without ";" is not searched to
        // its end for each. The one added makes room for the ";" itself.
        const qsizetype end = text[i] == QLatin1Char('&')
                                  ? text.mid(i + 1, kLongestReference + 1).indexOf(QLatin1Char(';'))
                                  : -1;
        const std::optional<char32_t> c =
            end > 0 ? referencedCharacter(text.mid(i + 1, end)) : std::nullopt;
        if (!c) {
            out += text[i];
            continue;
        }
        out += QString::fromUcs4(&*c, 1);
        // Lands on the ";", and the loop steps past it. What was decoded is not read again:
        // "&amp;lt;" gives "&lt;", not "<".
        i += end + 1;
    }
    return out;
}

// A timestamp of WebVTT ("<00:01.500>") is the one tag that starts with a digit.
bool isTimestampTag(QStringView inside) {
    // A number alone, such as "3", passes as well; a blank or a letter makes it text.
    return std::all_of(inside.begin(), inside.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(':') ||
               c == QLatin1Char('.');
    });
}

// The dot parts a WebVTT class from its element: "c.yellow" has the name "c" and leaves ".yellow"
// as the attributes.
bool endsTagName(QChar c) {
    return c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('/') || c == QLatin1Char('.');
}

} // namespace

// Reads the text once and calls onText and onTag in the order the parts stand; what only resembles
// a tag stays in the run around it. References are decoded after the tags are split off, so an
// escaped "<" never begins a tag. Callbacks must not keep the view of a run, as a decoded run is
// gone after the call. A tag's attributes are passed undecoded.
void forEachMarkupPart(QStringView text, bool decodeReferences,
                       const std::function<void(QStringView)>& onText,
                       const std::function<void(const MarkupTag&)>& onTag) {
    qsizetype textStart = 0;
    // The first ">", and the first "<" after the one being looked at: looked
    // for again only once passed, so that a text of many "<" and no ">" is
    // read once, not once for each of them.
    qsizetype nextClose = -1;
    qsizetype nextOpen = -1;
    const auto flush = [&](qsizetype end) {
        if (end <= textStart)
            return;
        const QStringView run = text.mid(textStart, end - textStart);
        if (decodeReferences)
            onText(withReferencesDecoded(run));
        else
            onText(run);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('<'))
            continue;
        qsizetype name = i + 1;
        const bool closing = name < text.size() && text[name] == QLatin1Char('/');
        if (closing)
            ++name;
        if (name >= text.size() || !isAsciiLetterOrDigit(text[name]))
            continue;
        if (nextClose < i)
            nextClose = text.indexOf(QLatin1Char('>'), i);
        // With no ">" ahead there can be no further tag; the flush after the loop passes on the
        // rest as text.
        if (nextClose < 0)
            break;
        // The value -2 says that the search came up empty. With -1 the test would hold at each
        // later "<" and search to the end every time.
        if (nextOpen <= i && nextOpen != -2) {
            nextOpen = text.indexOf(QLatin1Char('<'), i + 1);
            if (nextOpen < 0)
                nextOpen = -2; // none further on
        }
        // A tag holds no "<"; one that starts with a digit is a timestamp.
        if ((nextOpen >= 0 && nextOpen < nextClose) ||
            (text[name].isDigit() && !isTimestampTag(text.mid(name, nextClose - name))))
            continue;
        flush(i);
        qsizetype nameEnd = name;
        while (nameEnd < nextClose && !endsTagName(text[nameEnd]))
            ++nameEnd;
        MarkupTag tag;
        tag.name = text.mid(name, nameEnd - name).toString().toLower();
        tag.closing = closing;
        // A view into the caller's text, so it is valid only as long as that text.
        tag.attributes = text.mid(nameEnd, nextClose - nameEnd);
        onTag(tag);
        i = nextClose;
        textStart = nextClose + 1;
    }
    flush(text.size());
}

// Finds an attribute by name in any case; the first of that name wins. One without "=" gives an
// empty string, while none means it is absent. Blanks around "=" are allowed: in 'size = "12pt"
// Color=red', "color" gives "red".
std::optional<QString> markupAttribute(QStringView attributes, QLatin1String name) {
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < attributes.size() && attributes[i].isSpace())
            ++i;
    };
    while (i < attributes.size()) {
        skipBlanks();
        const qsizetype nameStart = i;
        while (i < attributes.size() && !attributes[i].isSpace() &&
               attributes[i] != QLatin1Char('='))
            ++i;
        const QStringView found = attributes.mid(nameStart, i - nameStart);
        skipBlanks();
        QStringView value;
        if (i < attributes.size() && attributes[i] == QLatin1Char('=')) {
            ++i;
            skipBlanks();
            const QChar quote = i < attributes.size() ? attributes[i] : QChar();
            if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
                qsizetype end = attributes.indexOf(quote, i + 1);
                // A quote that is never closed takes everything up to the end as the value.
                if (end < 0)
                    end = attributes.size();
                value = attributes.mid(i + 1, end - i - 1);
                i = end + 1;
            } else {
                const qsizetype start = i;
                while (i < attributes.size() && !attributes[i].isSpace())
                    ++i;
                value = attributes.mid(start, i - start);
            }
        }
        if (found.compare(name, Qt::CaseInsensitive) == 0)
            return value.toString();
        if (found.isEmpty())
            ++i;
    }
    return std::nullopt;
}

std::optional<QByteArray> markupColour(const QString& colour) {
    // The colours of HTML 4, which subtitle files name, by the values Pango
    // would not know under some of these names.
    static const QHash<QString, QByteArray> named = {
        {QStringLiteral("black"), "#000000"},   {QStringLiteral("silver"), "#c0c0c0"},
        {QStringLiteral("gray"), "#808080"},    {QStringLiteral("grey"), "#808080"},
        {QStringLiteral("white"), "#ffffff"},   {QStringLiteral("maroon"), "#800000"},
        {QStringLiteral("red"), "#ff0000"},     {QStringLiteral("purple"), "#800080"},
        {QStringLiteral("fuchsia"), "#ff00ff"}, {QStringLiteral("magenta"), "#ff00ff"},
        {QStringLiteral("green"), "#008000"},   {QStringLiteral("lime"), "#00ff00"},
        {QStringLiteral("olive"), "#808000"},   {QStringLiteral("yellow"), "#ffff00"},
        {QStringLiteral("navy"), "#000080"},    {QStringLiteral("blue"), "#0000ff"},
        {QStringLiteral("teal"), "#008080"},    {QStringLiteral("aqua"), "#00ffff"},
        {QStringLiteral("cyan"), "#00ffff"},    {QStringLiteral("orange"), "#ffa500"},
        {QStringLiteral("crimson"), "#dc143c"}, {QStringLiteral("indigo"), "#4b0082"},
    };
    const QString trimmed = colour.trimmed();
    // The "#" is optional for six hex digits, so "FF8800" gives "#ff8800". The short form "#fff"
    // is not taken, and names are looked up with any "#" left on.
    const QString hex = trimmed.startsWith(QLatin1Char('#')) ? trimmed.mid(1) : trimmed;
    if (hex.size() == 6 && std::all_of(hex.begin(), hex.end(), [](QChar c) {
            return c.isDigit() ||
                   (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
        }))
        return '#' + hex.toLatin1().toLower();
    const auto found = named.constFind(trimmed.toLower());
    return found != named.cend() ? std::optional<QByteArray>(*found) : std::nullopt;
}

// --- The bound on a text stream's cues ------------------------------------------

namespace {

// Elements Pango draws with no attributes, each at a bounded cost (big and
// small within the bound on nesting).
bool isPlainElement(const QString& name) {
    static const std::array<QLatin1String, 9> plain = {
        QLatin1String("b"),   QLatin1String("i"),   QLatin1String("u"),
        QLatin1String("s"),   QLatin1String("big"), QLatin1String("small"),
        QLatin1String("sub"), QLatin1String("sup"), QLatin1String("tt")};
    return std::find(plain.begin(), plain.end(), name) != plain.end();
}

bool isOneOf(const QString& value, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return value == QLatin1String(word); });
}

// A size in Pango's markup: a number of 1024ths of a point, "NNpt", a word.
std::optional<QByteArray> boundedSize(const QString& size) {
    if (isOneOf(size, {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large",
                       "smaller", "larger"}))
        return size.toLatin1();
    const bool points = size.endsWith(QLatin1String("pt"));
    bool ok = false;
    // "12pt" is read as 12 and becomes 12288 below; a bare number is already in 1024ths. Another
    // unit, as in "120%", fails to parse and gives none.
    const double value = (points ? size.chopped(2) : size).toDouble(&ok);
    if (!ok || !(value > 0))
        return std::nullopt;
    // The cap comes before the rounding, so a huge number or "inf" cannot overflow the integer.
    const double pangoUnits = std::min(points ? value * 1024 : value, kLargestCuePoints * 1024.0);
    return QByteArray::number(qRound(pangoUnits));
}

// Quotes, "&" and "<" are not among the permitted characters, so the name can go into a quoted
// attribute unescaped. A comma is refused too, and with it a list of families.
bool isFontFamily(const QString& family) {
    return !family.isEmpty() && family.size() <= 64 &&
           std::all_of(family.begin(), family.end(), [](QChar c) {
               return c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
                      c == QLatin1Char('_');
           });
}

// The attributes of a span that Pango draws at a bounded cost, checked.
QByteArray spanAttributes(QStringView attributes) {
    QByteArray out;
    const auto add = [&](const char* name, const QByteArray& value) {
        out += ' ' + QByteArray(name) + "=\"" + value + '"';
    };
    // An absent attribute gives an empty string, which each of the checks below refuses, so it is
    // left out like a bad value.
    const auto value = [&](const char* name) {
        return markupAttribute(attributes, QLatin1String(name)).value_or(QString()).trimmed();
    };
    // The order of this list decides, not the order in the tag, and a value that fails gives way
    // to the next name: fgcolor="x" color="red" gives foreground="#ff0000". The break lets only
    // one through, as Pango takes a colour once per span.
    for (const char* name : {"foreground", "fgcolor", "color"}) {
        if (const std::optional<QByteArray> colour = markupColour(value(name))) {
            add("foreground", *colour);
            break;
        }
    }
    for (const char* name : {"background", "bgcolor"}) {
        if (const std::optional<QByteArray> colour = markupColour(value(name))) {
            add("background", *colour);
            break;
        }
    }
    if (const QString style = value("style").toLower();
        isOneOf(style, {"normal", "oblique", "italic"}))
        add("style", style.toLatin1());
    const QString weight = value("weight").toLower();
    bool numeric = false;
    const int weightNumber = weight.toInt(&numeric);
    // The number is checked as well as the words, so "700" passes while "50" and "bolder" are left
    // out.
    if (isOneOf(weight, {"ultralight", "light", "normal", "bold", "ultrabold", "heavy"}) ||
        (numeric && weightNumber >= 100 && weightNumber <= 1000))
        add("weight", weight.toLatin1());
    if (const QString underline = value("underline").toLower();
        isOneOf(underline, {"none", "single", "double", "low"}))
        add("underline", underline.toLatin1());
    if (const QString strike = value("strikethrough").toLower(); isOneOf(strike, {"true", "false"}))
        add("strikethrough", strike.toLatin1());
    if (const std::optional<QByteArray> size = boundedSize(value("size").toLower()))
        add("size", *size);
    for (const char* name : {"font_family", "face"}) {
        if (const QString family = value(name); isFontFamily(family)) {
            add("font_family", family.toUtf8());
            break;
        }
    }
    return out;
}

// Decoded text goes through CueMarkup::text and is escaped there again, so a bare "&" in the cue
// comes out as a proper reference.
void appendBoundedMarkup(CueMarkup& markup, const QString& text) {
    forEachMarkupPart(
        text, true, [&](QStringView run) { markup.text(run); },
        [&](const MarkupTag& tag) {
            if (!isPlainElement(tag.name) && tag.name != QLatin1String("span"))
                return; // an element Pango does not know: its text stays
            // Closing goes by name alone, so a stray or misplaced closing tag is settled by
            // CueMarkup's stack.
            if (tag.closing)
                markup.close(tag.name.toLatin1());
            else if (tag.name == QLatin1String("span"))
                markup.open("span", spanAttributes(tag.attributes));
            else
                markup.open(tag.name.toLatin1());
        });
}

} // namespace

QByteArray rendererTextCue(const QByteArray& cue, bool markup, const QByteArray& language) {
    // Bytes that are not valid UTF-8 turn into replacement characters here, so what goes on is
    // proper text.
    const QString text = QString::fromUtf8(cue);
    CueMarkup out;
    // Opened as enclosing, so that a closing span in the cue cannot end it and leave the rest
    // without its language. The language is put in unescaped, so it must hold no quote or other
    // character special to markup.
    out.openEnclosing("span", " lang=\"" + language + '"');
    if (markup)
        appendBoundedMarkup(out, text);
    else
        out.text(text); // cut at the same limits
    return out.finish();
}

} // namespace namido::media
