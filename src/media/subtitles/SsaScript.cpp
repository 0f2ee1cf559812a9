#include "media/subtitles/SsaScript.h"

#include "media/subtitles/SubtitleTimes.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace namido::media {

namespace {

// "H:MM:SS.cc" in milliseconds; nothing when it is no time, or one out of
// range.
std::optional<qint64> scriptTime(const QString& field) {
    return clockTimeMs(field, u".");
}

// Where the event lines keep their layer, start and end: the first three
// fields of the Format line, in any order.
struct EventFields {
    int layer = 0;
    int start = 1;
    int end = 2;
};

EventFields eventFields(const QString& format) {
    const QStringList names = format.split(QLatin1Char(','));
    EventFields fields;
    if (names.size() < 3)
        return fields;
    int other = 0;
    for (int i = 0; i < 3; ++i) {
        const QString name = names[i].trimmed();
        if (name.compare(QLatin1String("Start"), Qt::CaseInsensitive) == 0)
            fields.start = i;
        else if (name.compare(QLatin1String("End"), Qt::CaseInsensitive) == 0)
            fields.end = i;
        else
            other = i;
    }
    fields.layer = other;
    return fields;
}

// Text after "Key:" when the line starts with it.
bool takeValue(const QString& line, QLatin1String key, QString& value) {
    if (!line.startsWith(key, Qt::CaseInsensitive) || line.size() <= key.size() ||
        line.at(key.size()) != QLatin1Char(':'))
        return false;
    value = line.mid(key.size() + 1);
    return true;
}

std::optional<SsaEvent> parseEvent(const QString& value, const EventFields& fields, int order) {
    QStringList first;
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype comma = value.indexOf(QLatin1Char(','), from);
        if (comma < 0)
            return std::nullopt;
        first.append(value.mid(from, comma - from));
        from = comma + 1;
    }
    const std::optional<qint64> start = scriptTime(first[fields.start]);
    const std::optional<qint64> end = scriptTime(first[fields.end]);
    if (!start || !end || *end < *start)
        return std::nullopt;
    SsaEvent event;
    event.startMs = *start;
    event.endMs = *end;
    event.chunk = QString::number(order).toUtf8() + ',' + first[fields.layer].trimmed().toUtf8() +
                  ',' + value.mid(from).toUtf8();
    return event;
}

} // namespace

SsaScript parseSsaScript(const QString& text) {
    SsaScript script;
    QStringList header;
    EventFields fields;
    bool inEvents = false;
    int order = 0;
    QString line;
    for (QString raw : text.split(QLatin1Char('\n'))) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEvents = line.compare(QLatin1String("[Events]"), Qt::CaseInsensitive) == 0;
            if (line.compare(QLatin1String("[V4+ Styles]"), Qt::CaseInsensitive) == 0)
                script.v4Plus = true;
            header.append(raw);
            continue;
        }
        QString value;
        if (!inEvents) {
            if (takeValue(line, QLatin1String("ScriptType"), value) &&
                value.trimmed().compare(QLatin1String("v4.00+"), Qt::CaseInsensitive) == 0)
                script.v4Plus = true;
            header.append(raw);
        } else if (takeValue(line, QLatin1String("Format"), value)) {
            fields = eventFields(value);
            header.append(raw);
        } else if (takeValue(line, QLatin1String("Dialogue"), value)) {
            if (std::optional<SsaEvent> event = parseEvent(value, fields, order++))
                script.events.append(std::move(*event));
        }
    }
    script.header = header.join(QLatin1Char('\n')).toUtf8() + '\n';
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const SsaEvent& a, const SsaEvent& b) { return a.startMs < b.startMs; });
    return script;
}

namespace {

// The lines of a script as libass reads them: cut at every CR or LF, blanks
// and a byte-order mark at their start skipped; each with where the next
// one may start.
struct ScriptLine {
    QByteArray text;
    qsizetype next;
};

std::vector<ScriptLine> linesAsLibassReads(const QByteArray& script) {
    std::vector<ScriptLine> lines;
    qsizetype i = 0;
    while (i < script.size()) {
        qsizetype end = i;
        while (end < script.size() && script[end] != '\r' && script[end] != '\n')
            ++end;
        QByteArray line = script.mid(i, end - i);
        if (line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        qsizetype blanks = 0;
        while (blanks < line.size() && (line[blanks] == ' ' || line[blanks] == '\t'))
            ++blanks;
        // CR LF is one line end.
        const qsizetype ending = script.mid(end, 2) == "\r\n" ? 2 : 1;
        lines.push_back({line.mid(blanks), std::min(end + ending, script.size())});
        i = end + ending;
    }
    return lines;
}

} // namespace

QByteArray withScriptLanguage(const QByteArray& header, const QByteArray& language) {
    const QByteArray declaration = "Language: " + language + '\n';
    std::optional<qsizetype> afterInfo; // where [Script Info]'s first line goes
    for (const ScriptLine& line : linesAsLibassReads(header)) {
        if (line.text.startsWith('[')) {
            if (afterInfo)
                break; // the end of [Script Info]
            if (line.text.toLower().startsWith("[script info]"))
                afterInfo = line.next;
        } else if (afterInfo && line.text.startsWith("Language:")) {
            return header;
        }
    }
    if (!afterInfo)
        return "[Script Info]\n" + declaration + '\n' + header;
    QByteArray out = header;
    // A header that ends with the section's own line has no line end after it.
    const bool ended =
        *afterInfo > 0 && (out[*afterInfo - 1] == '\n' || out[*afterInfo - 1] == '\r');
    return out.insert(*afterInfo, ended ? declaration : '\n' + declaration);
}

} // namespace namido::media
