#pragma once

// The text forms of the typed values of the INI file. Dates, times and
// floating-point numbers follow the user's locale (QLocale::system()); the
// texts are 8-bit in the program's code page.

#include <QByteArray>
#include <QDate>
#include <QTime>

#include <cstdint>
#include <optional>

namespace namido {

// Days since 30 December 1899, the time of day as the fraction (of the
// absolute value, for days before that date).
using TDateTime = double;
TDateTime EncodeDateTime(const QDate& date, const QTime& time);
QDate DateOfDateTime(TDateTime value);
QTime TimeOfDateTime(TDateTime value);

// Decimal with an optional sign, or hexadecimal (up to 32 bits) after "$" or a
// leading "0x"/"0X"; nothing else, no blanks.
std::optional<int32_t> ParseIniInt(const QByteArray& text);

// The locale's short date form, with a four-digit year so that the century
// survives the next reading.
QByteArray FormatIniDate(TDateTime value);
// The locale's long time form, without a time zone.
QByteArray FormatIniTime(TDateTime value);
// Short date, a blank and long time; the time left out at exactly midnight.
QByteArray FormatIniDateTime(TDateTime value);
// Up to 15 significant digits, the locale's decimal separator, no grouping.
QByteArray FormatIniFloat(double value);

std::optional<TDateTime> ParseIniDate(const QByteArray& text);
std::optional<TDateTime> ParseIniTime(const QByteArray& text);
// A date with or without a time, or a time alone.
std::optional<TDateTime> ParseIniDateTime(const QByteArray& text);
std::optional<double> ParseIniFloat(const QByteArray& text);

// Upper-case hexadecimal, two digits per byte.
QByteArray HexFromBytes(const QByteArray& bytes);
// Half the text's length in bytes, each from two hexadecimal digits of either
// case; from the first pair that is not hexadecimal on, the bytes are 0.
QByteArray BytesFromHex(const QByteArray& text);

} // namespace namido
