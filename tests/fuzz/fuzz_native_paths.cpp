// File names as bytes and as the program's UTF-16 paths: any name's bytes come
// back unchanged, and any UTF-16 text converts without fault.

#include "FuzzInput.h"

#include "unicode/NativePaths.h"

#include <QUrl>

using namespace namido;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString path = PathFromNative(bytes);
    fuzz::Require(NativeFromPath(path) == bytes, "a name's bytes survive the round trip");

    // An absolute path as the program makes them (never "//host" first).
    const QString absolute = QStringLiteral("/x/") + path;
    const QUrl url = QUrl::fromEncoded(FileUrlFromPath(absolute));
    fuzz::Require(bytes.contains('\0') || PathFromFileUrl(url) == absolute,
                  "a file URL gives its path back");

    NativeFromPath(fuzz::Units(data, size));
    return 0;
}
