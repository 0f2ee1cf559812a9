#include "platform/DesktopEntry.h"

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

} // namespace

QString ExecArgument(const QString& argument) {
    QString withFieldCodesKept = argument;
    withFieldCodesKept.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return EscapeStringValue(QuoteForExec(withFieldCodesKept));
}

QByteArray DesktopEntryText(const DesktopEntry& entry) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2 %f\n"
                                        "Icon=%3\n"
                                        "Terminal=false\n"
                                        "Categories=%4\n"
                                        "MimeType=%5\n")
                             .arg(EscapeStringValue(entry.name), ExecArgument(entry.program),
                                  EscapeStringValue(entry.icon), ListValue(entry.categories),
                                  ListValue(entry.mimeTypes));
    return text.toUtf8();
}

} // namespace namido
