/*
 * Converts typed INI values to and from 8-bit text. Dates, times and floating-point numbers pass
 * through the locale that UserLocale prepares, and formatting and parsing share the same pattern
 * helpers, so a text reads back under the locale that wrote it. Integers and hexadecimal bytes are
 * handled digit by digit, without the locale. The parsers answer nullopt for text they cannot
 * read, while BytesFromHex gives zero bytes instead.
 */
#include "unicode/IniValues.h"

#include "unicode/TextCodecs.h"

#include <QLocale>
#include <QString>

#include <cmath>

namespace namido {
namespace {

constexpr qint64 kMsecsPerDay = 86400000;
// 30 December 1899.
constexpr QDate kEpoch = QDate::fromJulianDay(2415019);

QLocale UserLocale() {
    QLocale locale = QLocale::system();
    // Grouping is left out when writing and refused when reading, so a misplaced separator makes a
    // number invalid instead of being skipped.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QString ShortDateFormat() {
    QString format = UserLocale().dateFormat(QLocale::ShortFormat);
    // The test protects patterns that already have four digits: replacing "yy" inside "yyyy" would
    // double it to eight letters. "d.M.yy" becomes "d.M.yyyy".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Removes the time-zone fields ("t", outside quoted text) that the stored
// form does not carry, and the blanks they leave.
QString WithoutTimeZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        // The quote marks stay in the pattern, so a "t" in quoted literal text survives; "h:mm:ss
        // t" becomes "h:mm:ss".
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            out.append(c);
    }
    return out.simplified();
}

QString LongTimeFormat() {
    return WithoutTimeZone(UserLocale().timeFormat(QLocale::LongFormat));
}
QString ShortTimeFormat() {
    return WithoutTimeZone(UserLocale().timeFormat(QLocale::ShortFormat));
}

// Works on the rounded milliseconds, so a fraction below half a millisecond counts as midnight
// too.
bool IsMidnight(TDateTime value) {
    return TimeOfDateTime(value).msecsSinceStartOfDay() == 0;
}

std::optional<TDateTime> TimeOnly(const QTime& time) {
    if (!time.isValid())
        return std::nullopt;
    // 06:00 is 21600000 of 86400000 milliseconds, hence 0.25.
    return double(time.msecsSinceStartOfDay()) / double(kMsecsPerDay);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<uint32_t> ParseDigits(const QByteArray& digits, int base) {
    if (digits.isEmpty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * uint64_t(base) + uint64_t(digit);
        // Checking after each digit keeps the 64-bit value from overflowing, however long the text
        // is.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return uint32_t(value);
}

} // namespace

TDateTime EncodeDateTime(const QDate& date, const QTime& time) {
    const double days = double(kEpoch.daysTo(date));
    const double fraction = double(time.msecsSinceStartOfDay()) / double(kMsecsPerDay);
    // Before the epoch the fraction is subtracted, moving away from zero: 29 December 1899, 06:00
    // is -1.25. Truncation then gives back day -1, and the absolute fraction 0.25 gives 06:00.
    return days >= 0 ? days + fraction : days - fraction;
}

QDate DateOfDateTime(TDateTime value) {
    return kEpoch.addDays(qint64(std::trunc(value)));
}

QTime TimeOfDateTime(TDateTime value) {
    const double fraction = std::fabs(value - std::trunc(value));
    // A fraction that rounds up to a full day, such as 0.999999999, would give 86400000, which is
    // no valid QTime. It is held at 23:59:59.999 and the date does not move on.
    const qint64 msecs = std::min(std::llround(fraction * double(kMsecsPerDay)), kMsecsPerDay - 1);
    return QTime::fromMSecsSinceStartOfDay(int(msecs));
}

std::optional<int32_t> ParseIniInt(const QByteArray& text) {
    QByteArray t = text;
    // Rewritten before the sign is taken off, so "-$10" is -16 but "-0x10" is refused. A bare "0x"
    // is left alone and fails as a decimal number.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t = '$' + t.mid(2);
    const bool negative = t.startsWith('-');
    if (negative || t.startsWith('+'))
        t.remove(0, 1);
    const bool hex = t.startsWith('$');
    const std::optional<uint32_t> magnitude = ParseDigits(hex ? t.mid(1) : t, hex ? 16 : 10);
    if (!magnitude)
        return std::nullopt;
    // Only decimals are held to the signed range; hexadecimal may use all 32 bits, so "$FFFFFFFF"
    // is -1.
    if (!hex && *magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu))
        return std::nullopt;
    // Negating as unsigned avoids signed overflow for -2147483648, whose magnitude does not fit an
    // int32_t.
    return int32_t(negative ? 0u - *magnitude : *magnitude);
}

QByteArray FormatIniDate(TDateTime value) {
    return ToAnsi(UserLocale().toString(DateOfDateTime(value), ShortDateFormat()));
}

QByteArray FormatIniTime(TDateTime value) {
    return ToAnsi(UserLocale().toString(TimeOfDateTime(value), LongTimeFormat()));
}

QByteArray FormatIniDateTime(TDateTime value) {
    if (IsMidnight(value))
        return FormatIniDate(value);
    return FormatIniDate(value) + ' ' + FormatIniTime(value);
}

QByteArray FormatIniFloat(double value) {
    return ToAnsi(UserLocale().toString(value, 'g', 15));
}

std::optional<TDateTime> ParseIniDate(const QByteArray& text) {
    const QDate date = UserLocale().toDate(FromAnsi(text), ShortDateFormat());
    if (!date.isValid())
        return std::nullopt;
    return EncodeDateTime(date, QTime(0, 0));
}

std::optional<TDateTime> ParseIniTime(const QByteArray& text) {
    const QString wide = FromAnsi(text);
    const QLocale locale = UserLocale();
    const QTime time = locale.toTime(wide, LongTimeFormat());
    // The short form is the second choice, for times typed without seconds.
    return TimeOnly(time.isValid() ? time : locale.toTime(wide, ShortTimeFormat()));
}

std::optional<TDateTime> ParseIniDateTime(const QByteArray& text) {
    const QString wide = FromAnsi(text);
    const QLocale locale = UserLocale();
    // Combined forms are tried first, then a date alone, which means midnight, and last a time
    // alone, which gives a value below 1.
    for (const QString& timeFormat : {LongTimeFormat(), ShortTimeFormat()}) {
        const QDateTime both = locale.toDateTime(wide, ShortDateFormat() + ' ' + timeFormat);
        if (both.isValid())
            return EncodeDateTime(both.date(), both.time());
    }
    if (const std::optional<TDateTime> date = ParseIniDate(text))
        return date;
    return ParseIniTime(text);
}

std::optional<double> ParseIniFloat(const QByteArray& text) {
    bool ok = false;
    const double value = UserLocale().toDouble(FromAnsi(text), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QByteArray HexFromBytes(const QByteArray& bytes) {
    return bytes.toHex().toUpper();
}

QByteArray BytesFromHex(const QByteArray& text) {
    // The division drops an odd last digit: "4A6" gives the single byte 4A.
    QByteArray bytes(text.size() / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        // The buffer began as zeros, so stopping here leaves the rest 0: "41G042" gives 41 00 00.
        if (high < 0 || low < 0)
            break;
        bytes[i] = char(high << 4 | low);
    }
    return bytes;
}

} // namespace namido
