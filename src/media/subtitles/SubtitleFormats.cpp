#include "media/subtitles/SubtitleFormats.h"

#include "media/subtitles/SubtitleMarkup.h"
#include "media/subtitles/SubtitleTimes.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace namido::media {

namespace {

constexpr qint64 kNsPerMs = 1'000'000;
// A cue that gives no end lasts until the next one; the last such cue, and a
// TMPlayer cue, this long at most.
constexpr qint64 kOpenCueMs = 5000;
// The first lines tell the format.
constexpr int kLinesToTellTheFormat = 100;

using Lines = QList<QStringView>;

Lines linesOf(const QString& text) {
    Lines lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "{12}" or "[12]" at `at` (digits between the brackets, possibly none when
// `mayBeEmpty`): the digits, and the position after it.
std::optional<std::pair<QStringView, qsizetype>>
bracketedDigits(QStringView line, qsizetype at, QChar open, QChar close, bool mayBeEmpty) {
    if (at >= line.size() || line[at] != open)
        return std::nullopt;
    qsizetype end = at + 1;
    while (end < line.size() && isDigit(line[end]))
        ++end;
    if (end >= line.size() || line[end] != close || (end == at + 1 && !mayBeEmpty))
        return std::nullopt;
    return std::make_pair(line.mid(at + 1, end - at - 1), end + 1);
}

// A line of MicroDVD ("{start}{end}text") or MPL2 ("[start][end]text"):
// the digits of its start and end (the end's possibly none), and its text.
struct FramedLine {
    QStringView start;
    QStringView end;
    QStringView text;
};

std::optional<FramedLine> framedLine(QStringView line, QChar open, QChar close) {
    const auto start = bracketedDigits(line, 0, open, close, false);
    const auto end = start ? bracketedDigits(line, start->second, open, close, true) : std::nullopt;
    if (!end)
        return std::nullopt;
    return FramedLine{start->first, end->first, line.mid(end->second)};
}

// --- Cues as they are found -------------------------------------------------

struct FoundCue {
    qint64 startNs = 0;
    std::optional<qint64> endNs; // none: until the next cue
    QByteArray markup;
};

bool hasVisibleText(const QByteArray& markup) {
    bool inTag = false;
    for (qsizetype i = 0; i < markup.size(); ++i) {
        const char c = markup[i];
        if (c == '<' || c == '>')
            inTag = c == '<';
        else if (!inTag && c != ' ' && c != '\n' && c != '\t' &&
                 !(c == '\xC2' && i + 1 < markup.size() && markup[i + 1] == '\xA0' && ++i))
            return true;
    }
    return false;
}

void addCue(std::vector<FoundCue>& cues, qint64 startNs, std::optional<qint64> endNs,
            QByteArray markup) {
    if ((endNs && *endNs <= startNs) || !hasVisibleText(markup))
        return;
    cues.push_back({startNs, endNs, std::move(markup)});
}

// The cues by start time, those without an end ending at the next one (the
// last of them after a while), or after `longestOpenNs` when that is sooner.
std::vector<TextCue> finished(std::vector<FoundCue> found,
                              std::optional<qint64> longestOpenNs = std::nullopt) {
    std::stable_sort(found.begin(), found.end(),
                     [](const FoundCue& a, const FoundCue& b) { return a.startNs < b.startNs; });
    std::vector<TextCue> cues;
    cues.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        qint64 end = found[i].startNs + kOpenCueMs * kNsPerMs;
        if (found[i].endNs)
            end = *found[i].endNs;
        else if (i + 1 < found.size())
            end = found[i + 1].startNs;
        if (!found[i].endNs && longestOpenNs)
            end = std::min(end, found[i].startNs + *longestOpenNs);
        if (end > found[i].startNs)
            cues.push_back({found[i].startNs, end - found[i].startNs, std::move(found[i].markup)});
    }
    return cues;
}

QByteArray escapedText(QStringView text) {
    CueMarkup markup;
    markup.text(text);
    return markup.finish();
}

// Lines joined by line ends, without those at either end.
QString joined(const Lines& lines) {
    QString text;
    for (const QStringView line : lines) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += line;
    }
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// --- SubRip and WebVTT ------------------------------------------------------

struct Timing {
    qint64 startMs;
    qint64 endMs;
};

// "00:00:01,000 --> 00:00:02,500" and what may follow it (WebVTT's cue
// settings, SubRip's coordinates).
std::optional<Timing> arrowTiming(QStringView line) {
    const qsizetype arrow = line.indexOf(QLatin1String("-->"));
    if (arrow < 0)
        return std::nullopt;
    QStringView right = line.mid(arrow + 3).trimmed();
    for (qsizetype i = 0; i < right.size(); ++i) {
        if (right[i].isSpace()) {
            right = right.left(i);
            break;
        }
    }
    const std::optional<qint64> start = clockTimeMs(line.left(arrow), u",.", true);
    const std::optional<qint64> end = clockTimeMs(right, u",.", true);
    if (!start || !end)
        return std::nullopt;
    return Timing{*start, *end};
}

bool isCueNumber(QStringView line) {
    return decimalCount(line.trimmed(), std::numeric_limits<qint64>::max()).has_value();
}

// SubRip text keeps <i>, <b> and <u>; any other tag, and the SSA override
// blocks some files carry ("{\an8}"), are left out; everything else is text
// as it stands. WebVTT reads its character references too, and leaves out
// its classes, voices, ruby and timestamps.
QByteArray subRipMarkup(const QString& text, bool webVtt) {
    QString withoutOverrides;
    qsizetype nextClose = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!webVtt && text[i] == QLatin1Char('{') && i + 1 < text.size() &&
            text[i + 1] == QLatin1Char('\\')) {
            if (nextClose < i && nextClose != -2)
                nextClose = text.indexOf(QLatin1Char('}'), i);
            if (nextClose < 0)
                nextClose = -2; // none further on: the rest is text
            if (nextClose > i) {
                i = nextClose;
                continue;
            }
        }
        withoutOverrides += text[i];
    }
    CueMarkup markup;
    forEachMarkupPart(
        withoutOverrides, webVtt, [&](QStringView run) { markup.text(run); },
        [&](const MarkupTag& tag) {
            if (tag.name != QLatin1String("i") && tag.name != QLatin1String("b") &&
                tag.name != QLatin1String("u"))
                return;
            if (tag.closing)
                markup.close(tag.name.toLatin1());
            else
                markup.open(tag.name.toLatin1());
        });
    return markup.finish();
}

// What a line of a format of timed blocks is.
enum class LineKind { Text, Timing, DamagedTiming };
struct ReadLine {
    LineKind kind = LineKind::Text;
    std::optional<Timing> timing;
};

// Blocks of a timing line and text lines up to an empty line. A timing line
// that cannot be read skips its block (its lines are passed by like those
// before the first timing); one that comes where text is expected (a file
// without its empty lines) starts the next cue, and in a format that numbers
// its cues (`numbered`) the number line before it is no text. `read(line,
// inCue)` tells what a line is (`inCue`: whether text is expected); `markup`
// makes a cue's text of its lines.
template <typename Read, typename Markup>
std::vector<FoundCue> timedBlocks(const QString& text, Read read, Markup markup,
                                  bool numbered = false) {
    std::vector<FoundCue> cues;
    std::optional<Timing> timing;
    Lines cueLines;
    const auto finishCue = [&] {
        if (timing)
            addCue(cues, timing->startMs * kNsPerMs, timing->endMs * kNsPerMs, markup(cueLines));
        timing.reset();
        cueLines.clear();
    };
    for (const QStringView line : linesOf(text)) {
        if (line.trimmed().isEmpty()) {
            finishCue();
            continue;
        }
        const ReadLine found = read(line, timing.has_value());
        if (found.kind == LineKind::Timing || (found.kind == LineKind::DamagedTiming && !timing)) {
            if (numbered && !cueLines.isEmpty() && isCueNumber(cueLines.last()))
                cueLines.removeLast();
            finishCue();
            timing = found.timing;
        } else if (timing) {
            cueLines.append(line);
        }
    }
    finishCue();
    return cues;
}

// SubRip's blocks, and WebVTT's. Where text is expected, a line with an
// arrow that is no timing is text.
std::vector<FoundCue> subRipCues(const QString& text, bool webVtt) {
    return timedBlocks(
        text,
        [](QStringView line, bool) {
            if (!line.contains(QLatin1String("-->")))
                return ReadLine{};
            const std::optional<Timing> timing = arrowTiming(line);
            return ReadLine{timing ? LineKind::Timing : LineKind::DamagedTiming, timing};
        },
        [webVtt](const Lines& lines) { return subRipMarkup(joined(lines), webVtt); }, true);
}

// --- SAMI --------------------------------------------------------------------

// HTML text: runs of blanks and line ends are one blank.
QString collapsedBlanks(QStringView text) {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        const bool isBlank = c.isSpace();
        if (isBlank && blank)
            continue;
        out += isBlank ? QLatin1Char(' ') : c;
        blank = isBlank;
    }
    return out;
}

QByteArray trimmedMarkup(QByteArray markup) {
    while (markup.startsWith(' ') || markup.startsWith('\n'))
        markup.remove(0, 1);
    while (markup.endsWith(' ') || markup.endsWith('\n'))
        markup.chop(1);
    return markup;
}

// Each SYNC starts a cue that lasts until the next; its paragraphs, line
// breaks, italics, bold, underline and font colours and faces are kept.
std::vector<FoundCue> samiCues(const QString& text) {
    std::vector<FoundCue> cues;
    std::optional<qint64> startMs; // of the SYNC being read, when it has a readable one
    bool inSync = false;
    CueMarkup markup;
    const auto finishCue = [&](std::optional<qint64> endMs) {
        if (inSync && startMs) {
            const std::optional<qint64> endNs =
                endMs ? std::optional<qint64>(*endMs * kNsPerMs) : std::nullopt;
            addCue(cues, *startMs * kNsPerMs, endNs, trimmedMarkup(markup.finish()));
        }
        markup = CueMarkup();
    };
    forEachMarkupPart(
        text, true,
        [&](QStringView run) {
            if (inSync)
                markup.text(collapsedBlanks(run));
        },
        [&](const MarkupTag& tag) {
            const QString& name = tag.name;
            if (name == QLatin1String("sync") && !tag.closing) {
                const std::optional<qint64> next =
                    decimalCount(markupAttribute(tag.attributes, QLatin1String("start"))
                                     .value_or(QString())
                                     .trimmed(),
                                 kLatestSubtitleMs);
                finishCue(next);
                startMs = next;
                inSync = true;
            } else if ((name == QLatin1String("body") || name == QLatin1String("sami")) &&
                       tag.closing) {
                finishCue(std::nullopt);
                inSync = false;
            } else if (!inSync) {
                return;
            } else if (name == QLatin1String("br")) {
                markup.text(u"\n");
            } else if (name == QLatin1String("i") || name == QLatin1String("b") ||
                       name == QLatin1String("u")) {
                tag.closing ? markup.close(name.toLatin1()) : markup.open(name.toLatin1());
            } else if (name == QLatin1String("font") && tag.closing) {
                markup.close("span");
            } else if (name == QLatin1String("font")) {
                QByteArray attributes;
                if (const std::optional<QByteArray> colour =
                        markupColour(markupAttribute(tag.attributes, QLatin1String("color"))
                                         .value_or(QString())))
                    attributes += " foreground=\"" + *colour + '"';
                markup.open("span", attributes);
            }
        });
    finishCue(std::nullopt);
    return cues;
}

// --- MicroDVD and MPL2 ---------------------------------------------------------

// The style of a MicroDVD line: its control codes ("{y:i}", "{s:20}",
// "{c:$0000FF}"; those in capitals for every line after too) and a "/"
// before the text.
struct LineStyle {
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool strikeOut = false;
    int points = 0;
    QByteArray colour;

    QByteArray attributes() const {
        QByteArray out;
        if (italic)
            out += " style=\"italic\"";
        if (bold)
            out += " weight=\"bold\"";
        if (underline)
            out += " underline=\"single\"";
        if (strikeOut)
            out += " strikethrough=\"true\"";
        if (points > 0)
            out += " size=\"" + QByteArray::number(points * 1024) + '"';
        if (!colour.isEmpty())
            out += " foreground=\"" + colour + '"';
        return out;
    }
};

// Applies one control code's value ("i,b", "20", "$0000FF") to a style.
void applyCode(QChar code, QStringView value, LineStyle& style) {
    switch (code.toLower().unicode()) {
    case 'y':
        for (const QStringView flag : value.split(QLatin1Char(','))) {
            const QString f = flag.trimmed().toString().toLower();
            style.italic |= f == QLatin1String("i");
            style.bold |= f == QLatin1String("b");
            style.underline |= f == QLatin1String("u");
            style.strikeOut |= f == QLatin1String("s");
        }
        break;
    case 's':
        if (const std::optional<qint64> points = decimalCount(value.trimmed(), 9999))
            style.points = int(std::min<qint64>(*points, kLargestCuePoints));
        break;
    case 'c':
        if (value.startsWith(QLatin1Char('$')) && value.size() == 7) {
            // $BBGGRR
            const QString bgr = value.mid(1).toString();
            if (const std::optional<QByteArray> colour =
                    markupColour(bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.left(2)))
                style.colour = *colour;
        }
        break;
    default:
        break;
    }
}

// The lines of a MicroDVD or MPL2 cue ("|" between them) as markup.
QByteArray framedLinesMarkup(QStringView text, bool withCodes) {
    CueMarkup markup;
    LineStyle every;
    bool first = true;
    for (QStringView line : text.split(QLatin1Char('|'))) {
        LineStyle style = every;
        while (withCodes && line.size() > 3 && line[0] == QLatin1Char('{') &&
               line[2] == QLatin1Char(':')) {
            const qsizetype close = line.indexOf(QLatin1Char('}'));
            if (close < 0)
                break;
            const QChar code = line[1];
            applyCode(code, line.mid(3, close - 3), style);
            if (code.isUpper())
                applyCode(code, line.mid(3, close - 3), every);
            line = line.mid(close + 1);
        }
        if (line.startsWith(QLatin1Char('/'))) {
            style.italic = true;
            line = line.mid(1);
        }
        if (!first)
            markup.text(u"\n");
        first = false;
        const QByteArray attributes = style.attributes();
        if (!attributes.isEmpty())
            markup.open("span", attributes);
        markup.text(line);
        if (!attributes.isEmpty())
            markup.close("span");
    }
    return markup.finish();
}

// Frames per second, as a fraction.
struct FrameRate {
    qint64 numerator = 24000;
    qint64 denominator = 1001;
};

// The time of a frame, in nanoseconds; nothing beyond the latest time.
std::optional<qint64> frameTimeNs(QStringView digits, const FrameRate& rate) {
    const std::optional<qint64> frame = decimalCount(digits, qint64(1) << 50);
    if (!frame)
        return std::nullopt;
    // 128 bits: a frame count of 50 bits times a second in nanoseconds times
    // the rate's denominator does not fit in 64.
    __extension__ using Wide = __int128;
    const Wide ns = Wide(*frame) * 1'000'000'000 * rate.denominator / rate.numerator;
    if (ns > Wide(kLatestSubtitleMs) * kNsPerMs)
        return std::nullopt;
    return qint64(ns);
}

// A frame rate as a MicroDVD file writes it ("25", "23.976", "29,97").
std::optional<FrameRate> frameRate(QStringView text) {
    QString rate = text.trimmed().toString();
    rate.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = rate.toDouble(&ok);
    if (!ok || !(value > 0.1) || !(value <= 1000))
        return std::nullopt;
    return FrameRate{qRound64(value * 1000), 1000};
}

// "{start}{end}text" in frames; "{1}{1}25" gives the frame rate.
std::vector<FoundCue> microDvdCues(const QString& text) {
    std::vector<FoundCue> cues;
    FrameRate rate;
    for (const QStringView raw : linesOf(text)) {
        const std::optional<FramedLine> line =
            framedLine(raw.trimmed(), QLatin1Char('{'), QLatin1Char('}'));
        if (!line)
            continue;
        if (line->start == QLatin1String("1") && line->end == QLatin1String("1")) {
            if (const std::optional<FrameRate> given = frameRate(line->text)) {
                rate = *given;
                continue;
            }
        }
        const std::optional<qint64> startNs = frameTimeNs(line->start, rate);
        const std::optional<qint64> endNs =
            line->end.isEmpty() ? std::nullopt : frameTimeNs(line->end, rate);
        if (startNs && (endNs || line->end.isEmpty()))
            addCue(cues, *startNs, endNs, framedLinesMarkup(line->text, true));
    }
    return cues;
}

// "[start][end]text" in tenths of a second.
std::vector<FoundCue> mpl2Cues(const QString& text) {
    std::vector<FoundCue> cues;
    for (const QStringView raw : linesOf(text)) {
        const std::optional<FramedLine> line =
            framedLine(raw.trimmed(), QLatin1Char('['), QLatin1Char(']'));
        if (!line)
            continue;
        constexpr qint64 kLatestTenth = kLatestSubtitleMs / 100;
        const std::optional<qint64> startTenths = decimalCount(line->start, kLatestTenth);
        const std::optional<qint64> endTenths = decimalCount(line->end, kLatestTenth);
        if (startTenths && (endTenths || line->end.isEmpty()))
            addCue(cues, *startTenths * 100 * kNsPerMs,
                   endTenths ? std::optional<qint64>(*endTenths * 100 * kNsPerMs) : std::nullopt,
                   framedLinesMarkup(line->text, false));
    }
    return cues;
}

// --- SubViewer, TMPlayer, MPSub ----------------------------------------------------

// "00:00:01.00,00:00:03.50"
std::optional<Timing> subViewerTiming(QStringView line) {
    const Lines parts = line.trimmed().split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<qint64> start = clockTimeMs(parts[0], u".");
    const std::optional<qint64> end = clockTimeMs(parts[1], u".");
    if (!start || !end)
        return std::nullopt;
    return Timing{*start, *end};
}

// A timing line, then text lines ("[br]" a line end) up to an empty line.
std::vector<FoundCue> subViewerCues(const QString& text) {
    return timedBlocks(
        text,
        [](QStringView line, bool) {
            const std::optional<Timing> timing = subViewerTiming(line);
            return ReadLine{timing ? LineKind::Timing : LineKind::Text, timing};
        },
        [](const Lines& lines) {
            return escapedText(joined(lines).replace(QLatin1String("[br]"), QLatin1String("\n"),
                                                     Qt::CaseInsensitive));
        });
}

// "0:00:01:text", "0:00:01=text", "0:00:01,1=text": the time of the start
// and where the text begins.
std::optional<std::pair<qint64, qsizetype>> tmPlayerStart(QStringView line) {
    qsizetype colons = 0;
    qsizetype i = 0;
    for (; i < line.size() && (isDigit(line[i]) || line[i] == QLatin1Char(':')); ++i) {
        if (line[i] == QLatin1Char(':') && ++colons == 3)
            break;
    }
    if (i >= line.size())
        return std::nullopt;
    qsizetype textStart = i + 1;
    if (colons < 3) {
        // "=text", or ",N=text" for the Nth line of a cue
        const qsizetype equals = line.indexOf(QLatin1Char('='), i);
        if (colons != 2 || equals < 0 ||
            (line[i] != QLatin1Char('=') && line[i] != QLatin1Char(',')))
            return std::nullopt;
        textStart = equals + 1;
    }
    const std::optional<qint64> start = clockTimeMs(line.left(i), u"");
    if (!start)
        return std::nullopt;
    return std::make_pair(*start, textStart);
}

// Each line a cue until the next one; lines of the same time one cue.
std::vector<FoundCue> tmPlayerCues(const QString& text) {
    std::vector<FoundCue> cues;
    std::optional<qint64> startMs;
    QString cueText;
    const auto finishCue = [&] {
        if (startMs)
            addCue(cues, *startMs * kNsPerMs, std::nullopt,
                   escapedText(QString(cueText).replace(QLatin1Char('|'), QLatin1Char('\n'))));
        cueText.clear();
    };
    for (const QStringView raw : linesOf(text)) {
        const QStringView line = raw.trimmed();
        const auto start = tmPlayerStart(line);
        if (!start)
            continue;
        if (startMs != start->first) {
            finishCue();
            startMs = start->first;
        } else if (!cueText.isEmpty()) {
            cueText += QLatin1Char('|');
        }
        cueText += line.mid(start->second);
    }
    finishCue();
    return cues;
}

// Seconds as MPSub writes them ("1.5", "-0.25"); nothing out of range.
std::optional<qint64> mpSubSecondsMs(QStringView text) {
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) {
            return isDigit(c) || c == QLatin1Char('.') || c == QLatin1Char('-');
        }))
        return std::nullopt;
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !(std::abs(seconds) * 1000 <= double(kLatestSubtitleMs)))
        return std::nullopt;
    return qRound64(seconds * 1000);
}

// "wait duration" lines in seconds, each wait counted from the end of the
// cue before, then text lines up to an empty line.
std::vector<FoundCue> mpSubCues(const QString& text) {
    qint64 endMs = 0;
    return timedBlocks(
        text,
        [&endMs](QStringView line, bool inCue) {
            const Lines numbers = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const std::optional<qint64> wait =
                numbers.size() == 2 && !inCue ? mpSubSecondsMs(numbers[0]) : std::nullopt;
            const std::optional<qint64> duration = wait ? mpSubSecondsMs(numbers[1]) : std::nullopt;
            if (!duration)
                return ReadLine{};
            const qint64 start = endMs + *wait;
            if (start < 0 || start + *duration > kLatestSubtitleMs)
                return ReadLine{LineKind::DamagedTiming, std::nullopt};
            endMs = start + *duration;
            return ReadLine{LineKind::Timing, Timing{start, endMs}};
        },
        [](const Lines& lines) {
            Lines trimmed;
            for (const QStringView line : lines)
                trimmed.append(line.trimmed());
            return escapedText(joined(trimmed));
        });
}

// --- Telling the formats apart ---------------------------------------------------

bool isSubViewerLine(QStringView line) {
    return line.compare(QLatin1String("[INFORMATION]"), Qt::CaseInsensitive) == 0 ||
           subViewerTiming(line).has_value();
}

TextSubtitleFormat formatOfLine(QStringView line, bool first) {
    if (first && line.startsWith(QLatin1String("WEBVTT")))
        return TextSubtitleFormat::WebVtt;
    if (line.contains(QLatin1String("<SAMI"), Qt::CaseInsensitive))
        return TextSubtitleFormat::Sami;
    if (framedLine(line, QLatin1Char('{'), QLatin1Char('}')))
        return TextSubtitleFormat::MicroDvd;
    if (framedLine(line, QLatin1Char('['), QLatin1Char(']')))
        return TextSubtitleFormat::Mpl2;
    if (line.contains(QLatin1String("-->")))
        return TextSubtitleFormat::SubRip;
    if (isSubViewerLine(line))
        return TextSubtitleFormat::SubViewer;
    if (line.startsWith(QLatin1String("FORMAT="), Qt::CaseInsensitive))
        return TextSubtitleFormat::MpSub;
    if (tmPlayerStart(line))
        return TextSubtitleFormat::TmPlayer;
    return TextSubtitleFormat::Unknown;
}

} // namespace

TextSubtitleFormat textSubtitleFormat(const QString& text) {
    int looked = 0;
    for (const QStringView raw : linesOf(text)) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const TextSubtitleFormat format = formatOfLine(line, looked == 0);
        if (format != TextSubtitleFormat::Unknown)
            return format;
        if (++looked == kLinesToTellTheFormat)
            break;
    }
    return TextSubtitleFormat::Unknown;
}

std::vector<TextCue> textSubtitleCues(const QString& text) {
    switch (textSubtitleFormat(text)) {
    case TextSubtitleFormat::SubRip:
        return finished(subRipCues(text, false));
    case TextSubtitleFormat::WebVtt:
        return finished(subRipCues(text, true));
    case TextSubtitleFormat::Sami:
        return finished(samiCues(text));
    case TextSubtitleFormat::MicroDvd:
        return finished(microDvdCues(text));
    case TextSubtitleFormat::Mpl2:
        return finished(mpl2Cues(text));
    case TextSubtitleFormat::SubViewer:
        return finished(subViewerCues(text));
    case TextSubtitleFormat::TmPlayer:
        return finished(tmPlayerCues(text), kOpenCueMs * kNsPerMs);
    case TextSubtitleFormat::MpSub:
        return finished(mpSubCues(text));
    case TextSubtitleFormat::Unknown:
        break;
    }
    return {};
}

} // namespace namido::media
