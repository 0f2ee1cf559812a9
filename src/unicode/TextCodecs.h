#pragma once

// Text conversions of the settings file: UTF-7 (RFC 2152) for values that may
// hold any Unicode character, and Shift-JIS (code page 932), the program's 8-bit
// "ANSI" code page on every machine. All functions are pure.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace namido {

// UTF-16 text as UTF-7. Letters, digits and ' ( ) , - . / : ? stand for
// themselves, and so does a blank between two other characters; "+" becomes
// "+-"; every other stretch of code units becomes "+", their base-64 bits
// (padded with zero bits) and "-". Control characters and blanks at either end
// are thus never written directly, so a reader that trims a value keeps them.
QByteArray EncodeUtf7(const QString& text);

// UTF-7 as UTF-16 code units, one of them for each:
// - "+-": a plus sign;
// - "+" followed by base-64 characters: the code units that the run's bits fill
//   (bits left over at the end are dropped; a "-" that ends the run is consumed);
// - any other byte: itself as a code unit ("+" not followed by base-64 or "-"
//   included, and a byte above 0x7F as the code unit of the same value).
QString DecodeUtf7(const QByteArray& bytes);

// How many code units DecodeUtf7 gives for `bytes`: fewer than its length
// exactly when the bytes hold a UTF-7 shift.
qsizetype Utf7UnitCount(const QByteArray& bytes);

// UTF-16 text in Shift-JIS (code page 932); a character the code page lacks
// becomes "?" (an unpaired surrogate too).
QByteArray ToAnsi(const QString& text);
// Shift-JIS bytes as UTF-16; a byte sequence that is not Shift-JIS becomes U+FFFD.
QString FromAnsi(const QByteArray& bytes);

// Whether `byte` starts a double-byte character of code page 932.
bool IsAnsiLeadByte(char byte);
// Upper case by the code page's rules for the program's names: ASCII a-z become
// A-Z; the bytes of double-byte characters stay as they are.
QByteArray AnsiUpperCase(const QByteArray& text);

// The bytes AnsiUpperCase makes of `text`, one at a time, without a copy.
class AnsiUpperBytes {
public:
    explicit AnsiUpperBytes(QByteArrayView text) : FText(text) {}
    uchar next();

private:
    QByteArrayView FText;
    qsizetype FAt = 0;
    bool FInDoubleByte = false;
};
// Position of the first "=" that is a character of its own (not the second byte
// of a double-byte character), or -1.
qsizetype AnsiEqualsPos(const QByteArray& text);

} // namespace namido
