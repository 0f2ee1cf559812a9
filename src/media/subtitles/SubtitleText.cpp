#include "media/subtitles/SubtitleText.h"

#include "unicode/TextCodecs.h"

#include <QStringDecoder>

#include <algorithm>
#include <initializer_list>

namespace namido::media {

namespace {

bool hasPrefix(const QByteArray& bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    return std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}

// Where the zero bytes of a text without a mark sit: the first 64 KiB tell.
constexpr qsizetype kSampledBytes = 64 * 1024;

enum class ZeroBytes { None, Even, Odd };

// UTF-16 text of letters and digits has a zero byte in one position of nearly
// every pair; text of any 8-bit encoding has none at all.
ZeroBytes zeroBytePositions(const QByteArray& bytes) {
    const qsizetype sampled = std::min(bytes.size(), kSampledBytes);
    qsizetype even = 0;
    qsizetype odd = 0;
    for (qsizetype i = 0; i < sampled; ++i) {
        if (bytes[i] == '\0')
            (i % 2 == 0 ? even : odd)++;
    }
    const qsizetype pairs = sampled / 2;
    // At least an eighth of the pairs, and all but a few of the zeros on one side.
    if (odd * 8 >= pairs && pairs > 0 && even * 16 <= odd)
        return ZeroBytes::Odd;
    if (even * 8 >= pairs && pairs > 0 && odd * 16 <= even)
        return ZeroBytes::Even;
    return ZeroBytes::None;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence at `i`, 0 when none starts there.
qsizetype utf8SequenceAt(const QByteArray& bytes, qsizetype i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    qsizetype length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || i + length > bytes.size())
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if (!isContinuation(static_cast<unsigned char>(bytes[i + k])))
            return 0;
    }
    return length;
}

// Nearly UTF-8: at least eight characters of several bytes for each byte
// that is no part of one. Text of an 8-bit code page has as many stray bytes
// as it has sequences that look like UTF-8 by chance.
bool isMostlyUtf8(const QByteArray& bytes) {
    qsizetype sequences = 0;
    qsizetype stray = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = utf8SequenceAt(bytes, i);
        if (length > 0) {
            ++sequences;
            i += length;
        } else {
            // A sequence cut short counts once, with what is left of it.
            ++stray;
            ++i;
            while (i < bytes.size() && isContinuation(static_cast<unsigned char>(bytes[i])))
                ++i;
        }
    }
    return sequences > 0 && stray * 8 <= sequences;
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Shift-JIS, or nearly: at least eight characters outside ASCII for each
// byte that is not Shift-JIS (which has no U+FFFD of its own: one in the text
// stands for such a byte). Latin-1 text has accented letters that pair up as
// Shift-JIS by chance, but as many that do not.
bool isMostlyCp932(const QByteArray& bytes) {
    const QString text = FromAnsi(bytes);
    qsizetype characters = 0;
    qsizetype stray = 0;
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter)
            ++stray;
        else if (c.unicode() >= 0x80)
            ++characters;
    }
    return stray == 0 || stray * 8 <= characters;
}

QString decoded(const QByteArray& bytes, QStringDecoder::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // A surrogate without its partner is no character: the decoder keeps it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

QByteArray subtitleEncoding(const QByteArray& bytes) {
    if (hasPrefix(bytes, {0xEF, 0xBB, 0xBF}))
        return "UTF-8";
    if (hasPrefix(bytes, {0xFF, 0xFE}))
        return "UTF-16LE";
    if (hasPrefix(bytes, {0xFE, 0xFF}))
        return "UTF-16BE";
    switch (zeroBytePositions(bytes)) {
    case ZeroBytes::Odd:
        return "UTF-16LE";
    case ZeroBytes::Even:
        return "UTF-16BE";
    case ZeroBytes::None:
        break;
    }
    if (isValidUtf8(bytes) || isMostlyUtf8(bytes))
        return "UTF-8";
    if (isMostlyCp932(bytes))
        return "CP932";
    return "ISO-8859-1";
}

QString subtitleText(const QByteArray& bytes) {
    const QByteArray encoding = subtitleEncoding(bytes);
    QString text;
    if (encoding == "UTF-8")
        text = decoded(bytes, QStringDecoder::Utf8);
    else if (encoding == "UTF-16LE")
        text = decoded(bytes, QStringDecoder::Utf16LE);
    else if (encoding == "UTF-16BE")
        text = decoded(bytes, QStringDecoder::Utf16BE);
    else if (encoding == "CP932")
        text = FromAnsi(bytes);
    else
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace namido::media
