#pragma once

// The text of a subtitle file, whatever its encoding, and whatever damage a
// few of its bytes have taken: a bad code unit costs that character only,
// never the file. Pure functions.

#include <QByteArray>
#include <QString>

namespace namido::media {

// The encoding of a subtitle file's text, as an iconv name:
// - that of its byte-order mark (UTF-8, UTF-16LE, UTF-16BE);
// - UTF-16LE or UTF-16BE without a mark when zero bytes fill one of the two
//   positions of a pair and not the other (the letters, digits and line ends
//   every subtitle file has);
// - UTF-8 when the text is valid UTF-8, or nearly (a stray byte among many
//   characters of several bytes);
// - CP932 (Shift-JIS as Windows writes it) when it is valid there, or nearly;
// - else ISO-8859-1 (Latin-1, which takes any byte).
QByteArray subtitleEncoding(const QByteArray& bytes);

// The text of a subtitle file in the encoding above, without its byte-order
// mark; each byte or code unit not valid there (a lone surrogate, the odd
// last byte of UTF-16) becomes U+FFFD.
QString subtitleText(const QByteArray& bytes);

} // namespace namido::media
