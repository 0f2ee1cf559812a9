#pragma once

// File names on Linux are bytes, not text. These conversions between a name's
// bytes and the program's UTF-16 paths lose nothing: valid UTF-8 becomes its
// characters, and every byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC80..U+DCFF of its value, which turns back into that byte. A
// file named in Latin-1 or with stray bytes thus opens, enters the history and
// reopens like any other.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QUrl;

namespace namido {

QString PathFromNative(QByteArrayView bytes);
// The reverse of PathFromNative. A lone surrogate that PathFromNative never
// gives (outside U+DC80..U+DCFF) becomes U+FFFD.
QByteArray NativeFromPath(QStringView path);

// The local path of a "file:" URL, its percent-escapes taken as the name's
// bytes; empty for any other URL. Like QUrl::toLocalFile, a host comes first
// as "//host".
QString PathFromFileUrl(const QUrl& url);
// The "file:" URL of an absolute path, percent-escaped from the name's bytes.
QByteArray FileUrlFromPath(QStringView path);

} // namespace namido
