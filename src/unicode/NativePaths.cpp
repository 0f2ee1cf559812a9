#include "unicode/NativePaths.h"

#include <QUrl>

namespace namido {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(uchar byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at`, or 0. Overlong forms,
// encoded surrogates and code points past U+10FFFF are not valid.
qsizetype ValidSequenceLength(QByteArrayView bytes, qsizetype at, char32_t& codePoint) {
    const auto lead = uchar(bytes[at]);
    qsizetype length;
    char32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const auto next = uchar(bytes[at + i]);
        if (!IsContinuation(next))
            return 0;
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate)
        return 0;
    return length;
}

void AppendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | c >> 6));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | c >> 12));
        out.append(char(0x80 | (c >> 6 & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | c >> 18));
        out.append(char(0x80 | (c >> 12 & 0x3F)));
        out.append(char(0x80 | (c >> 6 & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

QString PathFromNative(QByteArrayView bytes) {
    QString path;
    path.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        const qsizetype length = ValidSequenceLength(bytes, at, codePoint);
        if (length == 0) {
            path.append(QChar(char16_t(kEscapeBase + uchar(bytes[at]))));
            ++at;
            continue;
        }
        if (QChar::requiresSurrogates(codePoint)) {
            path.append(QChar(QChar::highSurrogate(codePoint)));
            path.append(QChar(QChar::lowSurrogate(codePoint)));
        } else {
            path.append(QChar(char16_t(codePoint)));
        }
        at += length;
    }
    return path;
}

QByteArray NativeFromPath(QStringView path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() &&
            QChar::isLowSurrogate(path[i + 1].unicode())) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (unit >= kFirstEscape && unit <= kLastEscape) {
            bytes.append(char(unit - kEscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(bytes, kReplacement);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString PathFromFileUrl(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
    const QByteArray escaped = url.path(QUrl::FullyEncoded).toLatin1();
    const QString path = PathFromNative(QByteArray::fromPercentEncoding(escaped));
    // A host is kept as QUrl::toLocalFile keeps it: "//host/path".
    const QString host = url.host();
    return host.isEmpty() ? path : QStringLiteral("//") + host + path;
}

// The name's bytes, escaped as QUrl escapes a local path (the same text for
// every name QUrl can carry). QUrl itself cannot carry bytes that are not
// UTF-8, and it garbles the 66 Unicode noncharacters (U+FDD0..U+FDEF and the
// last two of every plane), which a name may hold like any character.
QByteArray FileUrlFromPath(QStringView path) {
    return QByteArrayLiteral("file://") +
           NativeFromPath(path).toPercentEncoding("/!$&'()*+,;=:@[]");
}

} // namespace namido
