/*
 * Turns the clock time written in a subtitle into milliseconds, or into nothing when the text is
 * malformed or too late. clockTimeMs splits the text at its colons and hands the fraction to
 * fractionMs and the whole numbers to decimalCount. No state is kept between calls.
 */
#include "media/subtitles/SubtitleTimes.h"

#include <QList>

namespace namido::media {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Milliseconds of the digits after the separator: the first three, padded.
std::optional<qint64> fractionMs(QStringView digits) {
    // A separator with nothing after it, as in "12.", makes the whole time invalid.
    if (digits.isEmpty())
        return std::nullopt;
    qint64 ms = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (!isAsciiDigit(digits[i]))
            return std::nullopt;
        // Digits past the third are cut off, not rounded, but must still be digits: "1234" gives
        // 123.
        if (i < 3)
            ms = ms * 10 + (digits[i].unicode() - '0');
    }
    // Scales a short fraction up: "5" becomes 500.
    for (qsizetype i = digits.size(); i < 3; ++i)
        ms *= 10;
    return ms;
}

} // namespace

std::optional<qint64> decimalCount(QStringView digits, qint64 largest) {
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, so that a long run of digits cannot overflow: with largest
        // 9999, 999 still takes a 9, but 9999 takes no further digit.
        if (value > (largest - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<qint64> clockTimeMs(QStringView text, QStringView fractionSeparators,
                                  bool hoursOptional) {
    text = text.trimmed();
    const QList<QStringView> parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3 && !(hoursOptional && parts.size() == 2))
        return std::nullopt;
    QStringView seconds = parts.last();
    qint64 ms = 0;
    for (qsizetype i = 0; i < seconds.size(); ++i) {
        if (fractionSeparators.contains(seconds[i])) {
            const std::optional<qint64> fraction = fractionMs(seconds.mid(i + 1));
            if (!fraction)
                return std::nullopt;
            ms = *fraction;
            seconds = seconds.left(i);
            break;
        }
    }
    constexpr qint64 kLatestHour = kLatestSubtitleMs / 3'600'000;
    const std::optional<qint64> hours =
        parts.size() == 3 ? decimalCount(parts[0], kLatestHour) : std::optional<qint64>(0);
    // Minutes and seconds beyond 59 are taken as they stand, as other players do.
    const std::optional<qint64> minutes = decimalCount(parts[parts.size() - 2], 9999);
    const std::optional<qint64> wholeSeconds = decimalCount(seconds, 999999);
    if (!hours || !minutes || !wholeSeconds)
        return std::nullopt;
    // "1:02:03.5" gives ((1 * 60 + 2) * 60 + 3) * 1000 + 500 = 3723500.
    const qint64 total = ((*hours * 60 + *minutes) * 60 + *wholeSeconds) * 1000 + ms;
    // Needed besides the limit on hours, since minutes and seconds can carry the sum past the
    // latest time.
    if (total > kLatestSubtitleMs)
        return std::nullopt;
    return total;
}

} // namespace namido::media
