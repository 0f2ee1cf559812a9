/*
 * Gives typed access to INI values on top of two virtual calls, ReadTextValue and WriteTextValue,
 * so a derived class only has to supply the storage. Numbers and dates are read by asking for an
 * empty default, parsing the text into an optional and using the caller's default when it holds
 * nothing; a missing key and an unreadable text therefore end the same way. Hexadecimal values
 * move between text and a stream instead, with a separate path for TMemoryStream, whose buffer is
 * used directly.
 */
#include "unicode/wsCustomIni.h"

namespace namido {
namespace {

// Keeps a stored zero apart from no value: the text "0" parses to an optional holding 0 and gives
// 0, while an empty optional gives the default.
template <typename Value> Value ValueOr(const std::optional<Value>& value, Value defaultValue) {
    return value ? *value : defaultValue;
}

} // namespace

int32_t TCustomIniFileW::ReadIntValue(const QByteArray& section, const QByteArray& key,
                                      int32_t defaultValue) const {
    return ValueOr(ParseIniInt(ReadTextValue(section, key, QByteArray())), defaultValue);
}

void TCustomIniFileW::WriteIntValue(const QByteArray& section, const QByteArray& key,
                                    int32_t value) {
    WriteTextValue(section, key, QByteArray::number(value));
}

bool TCustomIniFileW::ReadBoolValue(const QByteArray& section, const QByteArray& key,
                                    bool defaultValue) const {
    // The default travels as 1 or 0, so unreadable text comes back as the caller's choice, while
    // "2" and "-1" both read as true.
    return ReadIntValue(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFileW::WriteBoolValue(const QByteArray& section, const QByteArray& key, bool value) {
    WriteTextValue(section, key, value ? "1" : "0");
}

int32_t TCustomIniFileW::ReadHexValue(const QByteArray& section, const QByteArray& key,
                                      TStream& stream) const {
    const QByteArray text = ReadTextValue(section, key, QByteArray());
    // Without stored text the stream is left untouched, neither resized nor moved.
    if (text.isEmpty())
        return 0;
    const QByteArray bytes = BytesFromHex(text);
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
        // A position past the end is pulled back to the size, so the replacement below starts
        // inside the buffer.
        const int64_t position = std::min(memory->position(), memory->size());
        // The stream grows by the full byte count, wherever the position is. With size 10,
        // position 4 and 3 new bytes, the size becomes 13, bytes 4 to 6 are overwritten and the
        // result is 9; with the position at the end, the result equals the byte count.
        memory->setSize(memory->size() + bytes.size());
        memory->setPosition(position);
        memory->memory().replace(qsizetype(position), bytes.size(), bytes);
        return int32_t(memory->size() - position);
    }
    stream.writeBuffer(bytes.constData(), bytes.size());
    return int32_t(bytes.size());
}

TDateTime TCustomIniFileW::ReadDateValue(const QByteArray& section, const QByteArray& key,
                                         TDateTime defaultValue) const {
    return ValueOr(ParseIniDate(ReadTextValue(section, key, QByteArray())), defaultValue);
}

TDateTime TCustomIniFileW::ReadDateTimeValue(const QByteArray& section, const QByteArray& key,
                                             TDateTime defaultValue) const {
    return ValueOr(ParseIniDateTime(ReadTextValue(section, key, QByteArray())), defaultValue);
}

double TCustomIniFileW::ReadFloatValue(const QByteArray& section, const QByteArray& key,
                                       double defaultValue) const {
    return ValueOr(ParseIniFloat(ReadTextValue(section, key, QByteArray())), defaultValue);
}

TDateTime TCustomIniFileW::ReadTimeValue(const QByteArray& section, const QByteArray& key,
                                         TDateTime defaultValue) const {
    return ValueOr(ParseIniTime(ReadTextValue(section, key, QByteArray())), defaultValue);
}

void TCustomIniFileW::WriteHexValue(const QByteArray& section, const QByteArray& key,
                                    TStream& stream) {
    QByteArray bytes;
    // Copying from the buffer instead of reading is what leaves the position alone. A position at
    // or past the end gives no bytes.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream))
        bytes = memory->memory().mid(qsizetype(std::min(memory->position(), memory->size())));
    else
        bytes = stream.readToEnd();
    WriteTextValue(section, key, HexFromBytes(bytes));
}

void TCustomIniFileW::WriteDateValue(const QByteArray& section, const QByteArray& key,
                                     TDateTime value) {
    WriteTextValue(section, key, FormatIniDate(value));
}

void TCustomIniFileW::WriteDateTimeValue(const QByteArray& section, const QByteArray& key,
                                         TDateTime value) {
    WriteTextValue(section, key, FormatIniDateTime(value));
}

void TCustomIniFileW::WriteFloatValue(const QByteArray& section, const QByteArray& key,
                                      double value) {
    WriteTextValue(section, key, FormatIniFloat(value));
}

void TCustomIniFileW::WriteTimeValue(const QByteArray& section, const QByteArray& key,
                                     TDateTime value) {
    WriteTextValue(section, key, FormatIniTime(value));
}

} // namespace namido
