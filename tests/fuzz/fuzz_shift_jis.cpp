// Shift-JIS (code page 932) both ways and the byte-wise helpers of the settings
// file on any input.

#include "FuzzInput.h"

#include "unicode/TextCodecs.h"

using namespace namido;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString decoded = FromAnsi(bytes);
    // The result is dropped because undecodable bytes need not come back the same; the call only
    // has to survive whatever the decoder produced.
    ToAnsi(decoded);
    const QByteArray upper = AnsiUpperCase(bytes);
    fuzz::Require(upper.size() == bytes.size(), "upper-casing keeps the length");
    const qsizetype equals = AnsiEqualsPos(bytes);
    // A negative position means no equals sign, and testing it first keeps the index in range.
    fuzz::Require(equals < 0 || bytes[equals] == '=', "the equals sign is found where it is");

    const QString text = fuzz::Units(data, size);
    const QByteArray encoded = ToAnsi(text);
    // A zero byte is allowed only when the text itself held U+0000.
    fuzz::Require(!encoded.contains('\0') || text.contains(QChar(u'\0')),
                  "no zero byte appears from nothing");
    FromAnsi(encoded);
    return 0;
}
