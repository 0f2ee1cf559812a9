// The settings file's reader and writer on any bytes: loading, looking values
// up, writing values and building the file's text. What is built loads again
// into the same text.

#include "FuzzInput.h"

#include "unicode/wsMemIni.h"

using namespace namido;

namespace {

QByteArray Save(const TMemIniFileW& ini) {
    TStringList lines;
    ini.BuildLines(lines);
    const QByteArray text = lines.text();
    fuzz::Require(ini.BuildText() == text, "the saved text is the text of the built lines");
    return text;
}

void Load(TMemIniFileW& ini, const QByteArray& text) {
    TStringList lines;
    lines.setText(text);
    ini.ParseLines(lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    TMemIniFileW ini{QString()};
    Load(ini, bytes);

    ini.ReadWideValue("HIST", "1", QByteArray());
    ini.ReadIntValue("RECT", "LEFT", 0);
    ini.ReadBoolValue("SET", "LOOP", false);
    ini.ReadFloatValue("A", "B", 0.0);
    ini.ReadDateTimeValue("A", "B", 0.0);
    TStringList keys;
    ini.ListKeys("HIST", keys);
    TStringList sections;
    ini.ListSections(sections);

    // What the program writes: any text as UTF-7, and numbers.
    ini.WriteWideValue(QStringLiteral("HIST"), QStringLiteral("1"),
                       QString::fromLatin1(bytes.left(64)));
    ini.WriteIntValue("KNOB", "VOL", int32_t(size));
    ini.WriteTextValue("UNICODE", "+", UnicodeMarker());
    const QByteArray saved = Save(ini);

    TMemIniFileW again{QString()};
    Load(again, saved);
    fuzz::Require(Save(again) == saved, "a saved file loads and saves to the same bytes");
    return 0;
}
