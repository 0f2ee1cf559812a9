// The text of a subtitle file from any bytes: its encoding is one of those
// the program reads, and the text is never longer than the bytes, nor holds a
// surrogate without its partner.

#include "FuzzInput.h"

#include "media/subtitles/SubtitleText.h"

using namespace namido;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QByteArray encoding = media::subtitleEncoding(bytes);
    fuzz::Require(encoding == "UTF-8" || encoding == "UTF-16LE" || encoding == "UTF-16BE" ||
                      encoding == "CP932" || encoding == "ISO-8859-1",
                  "an encoding the program reads");
    const QString text = media::subtitleText(bytes);
    fuzz::Require(text.size() <= bytes.size(), "no longer than the bytes");
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else
            fuzz::Require(!text[i].isSurrogate(), "no surrogate without its partner");
    }
    return 0;
}
