/*
 * Rewrites the text of a mimeapps.list so that one application becomes the preferred one for a set
 * of types. WithDefaultApplication splits the text into lines without their endings, runs SetKeys
 * over them once for each of two sections, and joins them again. SetKeys holds the editing rules,
 * while the caller's NewValue callback decides what a key's new value is, given its old one.
 * Nothing here reads or writes the file itself.
 */
#include "platform/MimeAppsList.h"

#include <functional>
#include <optional>

namespace namido {

namespace {

using NewValue = std::function<QString(const QString& oldValue)>;

// Only the line's outer spaces are trimmed, not those inside the brackets, so "[ A ]" does not
// match section "A".
std::optional<QString> SectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2);
    return std::nullopt;
}

// The key of a "key=value" line; empty for comments, blank lines and others.
QString KeyOf(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (line.trimmed().startsWith(QLatin1Char('#')) || equals < 0)
        return {};
    return line.left(equals).trimmed();
}

// Expects a line in which KeyOf found a key: without an equals sign the whole line would come back
// as the value.
QString ValueOf(const QString& line) {
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

// Gives each of `keys` one line in `section`, valued by `newValue` from the
// line it had (or from nothing).
void SetKeys(QStringList& lines, const QString& section, const QStringList& keys,
             const NewValue& newValue) {
    QStringList result;
    QStringList placed;
    // New lines go after the last non-blank line of the section's first
    // occurrence.
    std::optional<qsizetype> insertAt;
    bool inSection = false;
    bool inFirstOccurrence = false;
    for (const QString& line : std::as_const(lines)) {
        if (const auto name = SectionName(line)) {
            inSection = *name == section;
            // insertAt is set at the first matching header and never cleared, so a later section
            // of the same name has its keys replaced but gets no new lines.
            inFirstOccurrence = inSection && !insertAt;
            result << line;
            if (inFirstOccurrence)
                insertAt = result.size();
            continue;
        }
        const QString key = KeyOf(line);
        if (inSection && keys.contains(key)) {
            if (placed.contains(key))
                continue; // a repeat: readers disagree on which one counts
            placed << key;
            result << key + QLatin1Char('=') + newValue(ValueOf(line));
        } else {
            result << line;
        }
        // Blank lines do not move the insertion point, so the gap before the next section stays
        // below the added lines. With "[S]", "a=1", "", "[T]" it ends at 2, right after "a=1".
        if (inFirstOccurrence && !line.trimmed().isEmpty())
            insertAt = result.size();
    }
    QStringList added;
    for (const QString& key : keys) {
        if (!placed.contains(key))
            added << key + QLatin1Char('=') + newValue({});
    }
    if (added.isEmpty()) {
        lines = result;
        return;
    }
    if (!insertAt) {
        if (!result.isEmpty() && !result.last().trimmed().isEmpty())
            result << QString();
        result << QLatin1Char('[') + section + QLatin1Char(']');
        insertAt = result.size();
    }
    // The offset i keeps the added lines in the order of the keys.
    for (qsizetype i = 0; i < added.size(); ++i)
        result.insert(*insertAt + i, added[i]);
    lines = result;
}

} // namespace

QString WithDefaultApplication(const QString& text, const QString& desktopId,
                               const QStringList& mimeTypes) {
    const QString lineEnd =
        text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(QLatin1Char('\n'));
    // The split leaves an empty last piece after a final newline, and for empty text. It must go,
    // since the join below ends the text with a newline again: "a\n" gives "a" and "", then "a",
    // then "a\n".
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }

    SetKeys(lines, QStringLiteral("Default Applications"), mimeTypes,
            [&](const QString&) { return desktopId + QLatin1Char(';'); });
    // The old order survives behind the new first entry, and a previous mention of the same
    // application is left out: "x;me;y;" becomes "me;x;y;" for "me".
    SetKeys(lines, QStringLiteral("Added Associations"), mimeTypes, [&](const QString& old) {
        QString value = desktopId + QLatin1Char(';');
        for (const QString& other : old.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (other.trimmed() != desktopId)
                value += other.trimmed() + QLatin1Char(';');
        }
        return value;
    });
    return lines.join(lineEnd) + lineEnd;
}

} // namespace namido
