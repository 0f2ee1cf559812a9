#pragma once

// The INI file held in memory: read whole when the object is made, changed in
// memory, written whole only by SaveFile. Sections and keys are found ignoring
// case; of two sections or keys with the same name, the last one is used, and
// both are kept and written back.

#include "unicode/wsCustomIni.h"
#include "unicode/wsStream.h"

#include <memory>

namespace namido {

// The marker value every save stores under "UNICODE" / "+": the 36 Shift-JIS
// bytes of "--- この行は削除シナイでください ---", whatever the locale.
const QByteArray& UnicodeMarker();

class TMemIniFileW : public TCustomIniFileW {
public:
    // Reads the file when there is one. Throws EFOpenError when it exists but
    // cannot be opened for reading.
    explicit TMemIniFileW(const QString& fileName);
    // Writes nothing: changes without SaveFile are dropped.
    ~TMemIniFileW() override;

    QByteArray ReadTextValue(const QByteArray& section, const QByteArray& key,
                             const QByteArray& defaultValue) const override;
    void WriteTextValue(const QByteArray& section, const QByteArray& key,
                        const QByteArray& value) override;

    // A value stored as UTF-7, or else 8-bit text in the program's code page.
    QString ReadWideValue(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue) const;
    // Stores the value as UTF-7; section and key go to the 8-bit code page.
    void WriteWideValue(const QString& section, const QString& key, const QString& value);

    void ListKeys(const QByteArray& section, TStringList& target) const override;
    // The section names in file order; each line carries the section's lines,
    // shared with this object.
    void ListSections(TStringList& target) const override;
    void ListEntries(const QByteArray& section, TStringList& target) const override;
    void RemoveSection(const QByteArray& section) override;
    void RemoveKey(const QByteArray& section, const QByteArray& key) override;
    // Stores the marker, then replaces the file with the content. Reports
    // nothing: a file that cannot be written stays as it was.
    void SaveFile() override;

    bool IsCaseSensitive() const { return FSectionList.caseSensitive(); }
    // Reads and parses the file, or empties the object when there is none.
    void LoadFile();
    // Builds the sections from the file's lines.
    void ParseLines(const TStringList& lines);
    // Appends the file's lines: each section's header, its lines, an empty line.
    void BuildLines(TStringList& target) const;
    // Those lines as the file's text, each followed by CR LF.
    QByteArray BuildText() const;
    // Appends an empty section, also when one of that name exists.
    THashedStringList& NewSection(const QByteArray& name);
    void ClearSections() { FSectionList.clear(); }

private:
    // Calls `onLine(QByteArray)` with each of the file's lines in order.
    template <typename OnLine> void ForEachFileLine(OnLine onLine) const;
    // Adds one line of the file to `current`, or starts a new section.
    void ParseLine(const QByteArray& text, THashedStringList*& current);
    // The lines of the last section of that name, or nullptr.
    THashedStringList* FindSection(const QByteArray& section) const;

    THashedStringList FSectionList;
};

} // namespace namido
