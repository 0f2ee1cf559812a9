#pragma once

// The INI file interface: a file path, two raw operations on 8-bit values, and
// the typed reads and writes built on them. Section names, keys and values are
// 8-bit text in the program's code page (Shift-JIS).

#include "unicode/IniValues.h"
#include "unicode/StringLists.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace namido {

class TCustomIniFileW {
public:
    explicit TCustomIniFileW(const QString& fileName) : FIniPath(fileName) {}
    virtual ~TCustomIniFileW() = default;
    TCustomIniFileW(const TCustomIniFileW&) = delete;
    TCustomIniFileW& operator=(const TCustomIniFileW&) = delete;

    const QString& fileName() const { return FIniPath; }

    virtual QByteArray ReadTextValue(const QByteArray& section, const QByteArray& key,
                                     const QByteArray& defaultValue) const = 0;
    virtual void WriteTextValue(const QByteArray& section, const QByteArray& key,
                                const QByteArray& value) = 0;

    // Decimal with an optional sign, or hexadecimal after "$" or "0x"; anything
    // else, the empty text included, gives the default.
    virtual int32_t ReadIntValue(const QByteArray& section, const QByteArray& key,
                                 int32_t defaultValue) const;
    virtual void WriteIntValue(const QByteArray& section, const QByteArray& key, int32_t value);
    // Any number but 0 is true; a text that is no number gives the default.
    virtual bool ReadBoolValue(const QByteArray& section, const QByteArray& key,
                               bool defaultValue) const;
    virtual void WriteBoolValue(const QByteArray& section, const QByteArray& key, bool value);

    // Bytes stored as hexadecimal. A TMemoryStream grows in place and keeps its
    // position (the result is its size less that position); any other stream is
    // written at its position (the result is the byte count).
    virtual int32_t ReadHexValue(const QByteArray& section, const QByteArray& key,
                                 TStream& stream) const;

    // Dates, times and numbers in the user's locale conventions; an empty or
    // unreadable text gives the default.
    virtual TDateTime ReadDateValue(const QByteArray& section, const QByteArray& key,
                                    TDateTime defaultValue) const;
    virtual TDateTime ReadDateTimeValue(const QByteArray& section, const QByteArray& key,
                                        TDateTime defaultValue) const;
    virtual double ReadFloatValue(const QByteArray& section, const QByteArray& key,
                                  double defaultValue) const;
    virtual TDateTime ReadTimeValue(const QByteArray& section, const QByteArray& key,
                                    TDateTime defaultValue) const;

    // The bytes from the stream's position to its end, as upper-case
    // hexadecimal. A TMemoryStream keeps its position; any other stream is read
    // to its end.
    virtual void WriteHexValue(const QByteArray& section, const QByteArray& key, TStream& stream);
    virtual void WriteDateValue(const QByteArray& section, const QByteArray& key, TDateTime value);
    virtual void WriteDateTimeValue(const QByteArray& section, const QByteArray& key,
                                    TDateTime value);
    virtual void WriteFloatValue(const QByteArray& section, const QByteArray& key, double value);
    virtual void WriteTimeValue(const QByteArray& section, const QByteArray& key, TDateTime value);

    virtual void ListKeys(const QByteArray& section, TStringList& target) const = 0;
    virtual void ListSections(TStringList& target) const = 0;
    virtual void ListEntries(const QByteArray& section, TStringList& target) const = 0;
    virtual void RemoveSection(const QByteArray& section) = 0;
    virtual void RemoveKey(const QByteArray& section, const QByteArray& key) = 0;
    virtual void SaveFile() = 0;

protected:
    const QString FIniPath;
};

} // namespace namido
