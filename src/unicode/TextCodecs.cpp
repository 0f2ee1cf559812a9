#include "unicode/TextCodecs.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace namido {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a base-64 character, or -1.
int Base64Value(char c) {
    static const std::array<int, 256> table = [] {
        std::array<int, 256> values{};
        values.fill(-1);
        for (int i = 0; i < 64; ++i)
            values[uchar(kBase64[i])] = i;
        return values;
    }();
    return table[uchar(c)];
}

bool InDirectSet(char16_t unit) {
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
        (unit >= u'0' && unit <= u'9'))
        return true;
    return QStringView(u"'(),-./:?").contains(QChar(unit));
}

// A blank at either end is encoded: the file's reader trims values.
bool WrittenDirectly(const QString& text, qsizetype i) {
    const char16_t unit = text[i].unicode();
    if (unit == u' ')
        return i > 0 && i < text.size() - 1;
    return InDirectSet(unit);
}

void AppendBase64Run(QByteArray& out, QStringView units) {
    out.append('+');
    quint32 bits = 0;
    int bitCount = 0;
    for (QChar unit : units) {
        bits = (bits << 16) | unit.unicode();
        bitCount += 16;
        while (bitCount >= 6) {
            bitCount -= 6;
            out.append(kBase64[(bits >> bitCount) & 0x3F]);
        }
        bits &= (1u << bitCount) - 1;
    }
    if (bitCount > 0)
        out.append(kBase64[(bits << (6 - bitCount)) & 0x3F]);
    out.append('-');
}

// Decodes the base-64 run starting at `i` into `out`; returns the position
// after the run and its terminating "-", if any.
qsizetype DecodeBase64Run(const QByteArray& bytes, qsizetype i, QString& out) {
    quint32 bits = 0;
    int bitCount = 0;
    for (; i < bytes.size() && Base64Value(bytes[i]) >= 0; ++i) {
        bits = (bits << 6) | quint32(Base64Value(bytes[i]));
        bitCount += 6;
        if (bitCount >= 16) {
            bitCount -= 16;
            out.append(QChar(char16_t((bits >> bitCount) & 0xFFFF)));
        }
        bits &= (1u << bitCount) - 1;
    }
    if (i < bytes.size() && bytes[i] == '-')
        ++i;
    return i;
}

// Runs iconv over the whole input. At a sequence the target cannot take,
// `onInvalid` appends its replacement to `out` and returns how many input bytes
// to step over.
template <typename OnInvalid>
QByteArray Convert(const char* to, const char* from, const QByteArray& input, OnInvalid onInvalid) {
    QByteArray out;
    // CP932 comes with the C library's own converters (libc6).
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return out;
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    QByteArray buffer(4 * input.size() + 16, Qt::Uninitialized);
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = size_t(buffer.size());
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.constData(), buffer.size() - qsizetype(outLeft));
        if (result == size_t(-1) && errno != E2BIG) {
            const size_t step = std::min(inLeft, onInvalid(out, in, inLeft));
            in += step;
            inLeft -= step;
        }
    }
    iconv_close(cd);
    return out;
}

bool IsAnsiTrailByte(char byte) {
    const uchar b = uchar(byte);
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

size_t Utf8SequenceLength(const char* p, size_t left) {
    const uchar lead = uchar(*p);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(length, left);
}

} // namespace

QByteArray EncodeUtf7(const QString& text) {
    QByteArray out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('+')) {
            out.append("+-");
            ++i;
        } else if (WrittenDirectly(text, i)) {
            out.append(char(text[i].unicode()));
            ++i;
        } else {
            qsizetype end = i + 1;
            while (end < text.size() && text[end] != QLatin1Char('+') &&
                   !WrittenDirectly(text, end))
                ++end;
            AppendBase64Run(out, QStringView(text).mid(i, end - i));
            i = end;
        }
    }
    return out;
}

QString DecodeUtf7(const QByteArray& bytes) {
    QString out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const bool plus = bytes[i] == '+' && i + 1 < bytes.size();
        if (plus && bytes[i + 1] == '-') {
            out.append(QLatin1Char('+'));
            i += 2;
        } else if (plus && Base64Value(bytes[i + 1]) >= 0) {
            i = DecodeBase64Run(bytes, i + 1, out);
        } else {
            out.append(QChar(char16_t(uchar(bytes[i]))));
            ++i;
        }
    }
    return out;
}

qsizetype Utf7UnitCount(const QByteArray& bytes) {
    return DecodeUtf7(bytes).size();
}

QByteArray ToAnsi(const QString& text) {
    // Qt writes an unpaired surrogate as U+FFFD, which the code page lacks.
    return Convert("CP932", "UTF-8", text.toUtf8(),
                   [](QByteArray& out, const char* in, size_t left) {
                       out.append('?');
                       return Utf8SequenceLength(in, left);
                   });
}

QString FromAnsi(const QByteArray& bytes) {
    const QByteArray utf8 =
        Convert("UTF-8", "CP932", bytes, [](QByteArray& out, const char* in, size_t left) {
            out.append("\xEF\xBF\xBD");
            // A lead byte followed by no second byte of the code page loses only
            // itself, so a line end after it stays.
            return IsAnsiLeadByte(*in) && left > 1 && IsAnsiTrailByte(in[1]) ? size_t(2)
                                                                             : size_t(1);
        });
    return QString::fromUtf8(utf8);
}

bool IsAnsiLeadByte(char byte) {
    const uchar b = uchar(byte);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

uchar AnsiUpperBytes::next() {
    const char c = FText[FAt++];
    if (FInDoubleByte) {
        FInDoubleByte = false;
        return uchar(c);
    }
    if (IsAnsiLeadByte(c)) {
        FInDoubleByte = true;
        return uchar(c);
    }
    return c >= 'a' && c <= 'z' ? uchar(c - 'a' + 'A') : uchar(c);
}

// Reads from `text` and writes only into `out`: a name already in upper case
// (the usual one) stays shared and costs no copy.
QByteArray AnsiUpperCase(const QByteArray& text) {
    QByteArray out = text;
    AnsiUpperBytes upper(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar b = upper.next();
        if (b != uchar(text[i]))
            out[i] = char(b);
    }
    return out;
}

qsizetype AnsiEqualsPos(const QByteArray& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsAnsiLeadByte(text[i]))
            ++i;
        else if (text[i] == '=')
            return i;
    }
    return -1;
}

} // namespace namido
