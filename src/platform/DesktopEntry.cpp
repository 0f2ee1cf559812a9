#include "platform/DesktopEntry.h"

#include "platform/PlayableTypes.h"

#include <QFile>
#include <QList>
#include <QStringList>

namespace namido {

namespace {

// Characters that make an Exec argument need quotes.
constexpr QStringView kReserved = u" \t\n\"'\\><~|&;$*?#()`";
// Characters that take a backslash inside the quotes.
constexpr QStringView kEscapedInQuotes = u"\"`$\\";

// The escapes of every string value: a backslash, and the control characters
// a line of the file cannot hold.
QString EscapeStringValue(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

bool NeedsQuotes(const QString& argument) {
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (kReserved.contains(c))
            return true;
    }
    return false;
}

QString QuoteForExec(const QString& argument) {
    if (!NeedsQuotes(argument))
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (kEscapedInQuotes.contains(c))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// A list value: each item followed by a semicolon.
QString ListValue(const QStringList& items) {
    QString value;
    for (const QString& item : items)
        value += EscapeStringValue(item) + QLatin1Char(';');
    return value;
}

// The key of a "Key=value" line, without the blanks the format allows around
// it; empty for a group header, a comment or a blank line.
QByteArray KeyOf(const QByteArray& line) {
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0 || line.startsWith('#') || line.startsWith('['))
        return {};
    return line.left(equals).trimmed();
}

// Where the first argument of an Exec value ends: at the first blank outside
// double quotes, in which a backslash escapes the next character.
qsizetype EndOfFirstArgument(const QByteArray& value) {
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted && c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ' ' && !quoted)
            return i;
    }
    return value.size();
}

} // namespace

QString ExecArgument(const QString& argument) {
    QString withFieldCodesKept = argument;
    withFieldCodesKept.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return EscapeStringValue(QuoteForExec(withFieldCodesKept));
}

QByteArray InstalledDesktopEntry(const QByteArray& templateText) {
    const QStringList types = MimeTypesForExtensions(PlayableExtensions());
    QByteArray entry = templateText;
    return entry.replace("@MIME_TYPES@", ListValue(types).toUtf8());
}

QByteArray InstalledDesktopEntry() {
    QFile source(QStringLiteral(":/desktop/namido3.desktop.in"));
    return source.open(QIODevice::ReadOnly) ? InstalledDesktopEntry(source.readAll())
                                            : QByteArray();
}

QByteArray WithProgram(const QByteArray& entry, const QString& program) {
    QList<QByteArray> lines = entry.split('\n');
    for (QByteArray& line : lines) {
        const QByteArray key = KeyOf(line);
        if (key == "Exec") {
            const QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
            line = "Exec=" + ExecArgument(program).toUtf8() + value.mid(EndOfFirstArgument(value));
        } else if (key == "TryExec") {
            line = "TryExec=" + EscapeStringValue(program).toUtf8();
        }
    }
    return lines.join('\n');
}

} // namespace namido
