// UTF-7 both ways: any bytes decode, and any UTF-16 text (lone surrogates
// included) comes back from its encoding unchanged.

#include "FuzzInput.h"

#include "unicode/TextCodecs.h"

using namespace namido;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString decoded = DecodeUtf7(bytes);
    fuzz::Require(Utf7UnitCount(bytes) == decoded.size(), "the unit count matches the decoding");

    const QString text = fuzz::Units(data, size);
    const QByteArray encoded = EncodeUtf7(text);
    fuzz::Require(DecodeUtf7(encoded) == text, "encoded text decodes to itself");
    for (const char byte : encoded)
        fuzz::Require(uchar(byte) >= 0x20 && uchar(byte) < 0x7F, "UTF-7 is printable ASCII");
    return 0;
}
