/*
 * Holds an INI file as an ordered list of section names, each with its own list of lines attached
 * as an object. Loading trims the file's lines and sorts them into these lists; reads and writes
 * look up the section, then the key, and touch memory only. Saving stores the marker, renders all
 * sections into one text and hands it over to replace the file. Wide strings are written as UTF-7
 * to fit the 8-bit lines and are recognised on reading by their decoded length.
 */
#include "unicode/wsMemIni.h"

#include "unicode/ReplaceFile.h"
#include "unicode/TextCodecs.h"
#include "unicode/wsFileOp.h"
#include "unicode/wsStream.h"

namespace namido {
namespace {

// Removes every byte from 0x00 to 0x20 at both ends.
QByteArray Trim(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Compared as uchar: where char is signed, a Shift-JIS byte such as 0x82 would be negative and
    // pass for a blank.
    while (begin < end && uchar(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && uchar(text[end - 1]) <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// A file written by this program has none: its lines are kept as they are.
bool HasBlankBeside(const QByteArray& line, qsizetype at) {
    // Only the direct neighbours count: "a =b" gives true, "a=b c" false. The bounds tests cover a
    // line that starts or ends with "=".
    return (at > 0 && uchar(line[at - 1]) <= 0x20) ||
           (at + 1 < line.size() && uchar(line[at + 1]) <= 0x20);
}

bool IsSectionHeader(const QByteArray& line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

} // namespace

const QByteArray& UnicodeMarker() {
    // fromHex skips the spaces, which only group the digits.
    static const QByteArray marker = QByteArray::fromHex(
        "2D2D2D20 82B182CC 8D7382CD 8DED8F9C 83568369 834382C5 82AD82BE 82B382A2 202D2D2D");
    return marker;
}

TMemIniFileW::TMemIniFileW(const QString& fileName) : TCustomIniFileW(fileName) {
    LoadFile();
}

TMemIniFileW::~TMemIniFileW() = default;

void TMemIniFileW::LoadFile() {
    if (FIniPath.isEmpty() || !FileExistsW(FIniPath)) {
        ClearSections();
        return;
    }
    QByteArray text;
    {
        // Opening can throw, and the sections are cleared only after the read, so a failed reload
        // leaves the earlier content in place. The block ends the stream's life before parsing
        // starts.
        TFileStreamW stream(FIniPath, fmOpenRead | fmShareDenyWrite);
        text = stream.readToEnd();
    }
    // Parsed straight from the bytes: a big file is not held twice as lines.
    ClearSections();
    // Null until the first header. ParseLine takes the pointer by reference, so the section it
    // opens receives the lines that follow.
    THashedStringList* current = nullptr;
    ForEachTextLine(text, [&](const QByteArray& line) { ParseLine(line, current); });
}

void TMemIniFileW::ParseLines(const TStringList& lines) {
    ClearSections();
    THashedStringList* current = nullptr;
    for (qsizetype i = 0; i < lines.count(); ++i)
        ParseLine(lines.strings(i), current);
}

// Comments, blank lines and lines before the first section are dropped; blanks
// around a key's "=" go.
void TMemIniFileW::ParseLine(const QByteArray& text, THashedStringList*& current) {
    const QByteArray line = Trim(text);
    if (line.isEmpty() || line.front() == ';')
        return;
    if (IsSectionHeader(line)) {
        // "[ abc ]" opens the section "abc". A repeated header opens another section instead of
        // continuing the earlier one.
        current = &NewSection(Trim(line.mid(1, line.size() - 2)));
        return;
    }
    if (!current)
        return;
    // Only the first "=" splits the line: "a = b=c" becomes "a=b=c", while "a=b = c" is kept
    // unchanged. A line without "=" is kept too and so returns to the file on saving.
    const qsizetype equals = line.indexOf('=');
    if (equals >= 0 && HasBlankBeside(line, equals))
        current->add(Trim(line.left(equals)) + '=' + Trim(line.mid(equals + 1)));
    else
        current->add(line);
}

// Each section's header, its lines, an empty line.
template <typename OnLine> void TMemIniFileW::ForEachFileLine(OnLine onLine) const {
    for (qsizetype i = 0; i < FSectionList.count(); ++i) {
        onLine('[' + FSectionList.strings(i) + ']');
        // The cast holds because NewSection, the one place that adds sections, attaches a
        // THashedStringList to each.
        const auto& lines = static_cast<const THashedStringList&>(*FSectionList.objects(i));
        for (qsizetype j = 0; j < lines.count(); ++j)
            onLine(lines.strings(j));
        onLine(QByteArray());
    }
}

void TMemIniFileW::BuildLines(TStringList& target) const {
    target.beginUpdate();
    ForEachFileLine([&](const QByteArray& line) { target.add(line); });
    target.endUpdate();
}

// Measured first, so that a big file's text is written into one buffer.
QByteArray TMemIniFileW::BuildText() const {
    qsizetype size = 0;
    // The 2 stands for CR LF and must match what the second pass appends. A section "A" holding
    // "k=v" measures 5 + 5 + 2 = 12 bytes, the last 2 for the empty line.
    ForEachFileLine([&](const QByteArray& line) { size += line.size() + 2; });
    QByteArray text;
    text.reserve(size);
    ForEachFileLine([&](const QByteArray& line) { text.append(line).append("\r\n"); });
    return text;
}

THashedStringList& TMemIniFileW::NewSection(const QByteArray& name) {
    // Shared ownership lets ListSections hand the lists out. Key lookup takes its case rule from
    // the section list.
    auto lines = std::make_shared<THashedStringList>(IsCaseSensitive());
    FSectionList.addObject(name, lines);
    return *lines;
}

THashedStringList* TMemIniFileW::FindSection(const QByteArray& section) const {
    const qsizetype index = FSectionList.FindLine(section);
    // The lines can be changed through this pointer although the method is const; WriteTextValue
    // and RemoveKey rely on that.
    return index < 0 ? nullptr : static_cast<THashedStringList*>(FSectionList.objects(index).get());
}

QByteArray TMemIniFileW::ReadTextValue(const QByteArray& section, const QByteArray& key,
                                       const QByteArray& defaultValue) const {
    if (const THashedStringList* lines = FindSection(section)) {
        const qsizetype index = lines->FindKey(key);
        // The value starts one byte after the key, so "=" must follow the key directly; ParseLine
        // ensures this by removing blanks there. Looking up "Name" in "NAME=x" skips 5 bytes and
        // gives "x".
        if (index >= 0)
            return lines->strings(index).mid(key.size() + 1);
    }
    return defaultValue;
}

void TMemIniFileW::WriteTextValue(const QByteArray& section, const QByteArray& key,
                                  const QByteArray& value) {
    THashedStringList* lines = FindSection(section);
    if (!lines)
        lines = &NewSection(section);
    const QByteArray line = key + '=' + value;
    const qsizetype index = lines->FindKey(key);
    // Replacing the whole line keeps its place in the section but takes over the caller's spelling
    // of the key.
    if (index >= 0)
        lines->put(index, line);
    else
        lines->add(line);
}

// Only a value that holds a UTF-7 shift decodes to fewer code units than it has
// bytes; everything else, text another editor wrote included, is 8-bit text.
QString TMemIniFileW::ReadWideValue(const QByteArray& section, const QByteArray& key,
                                    const QByteArray& defaultValue) const {
    const QByteArray stored = ReadTextValue(section, key, defaultValue);
    // "+MEI-" has 5 bytes but gives 1 unit, so it is UTF-7; "abc" gives 3 for 3 and is 8-bit text.
    // A count of 0, as for an empty value or "+A", whose 6 bits fill no unit, also means 8-bit
    // text. The default passes through the same test.
    const qsizetype units = Utf7UnitCount(stored);
    if (units > 0 && units != stored.size())
        return DecodeUtf7(stored);
    return FromAnsi(stored);
}

void TMemIniFileW::WriteWideValue(const QString& section, const QString& key,
                                  const QString& value) {
    WriteTextValue(ToAnsi(section), ToAnsi(key), EncodeUtf7(value));
}

void TMemIniFileW::ListKeys(const QByteArray& section, TStringList& target) const {
    target.beginUpdate();
    // Cleared before the lookup, so an unknown section gives an empty list rather than the
    // target's old content.
    target.clear();
    if (const THashedStringList* lines = FindSection(section)) {
        for (qsizetype i = 0; i < lines->count(); ++i)
            target.add(lines->names(i));
    }
    target.endUpdate();
}

void TMemIniFileW::ListSections(TStringList& target) const {
    target.assign(FSectionList);
}

void TMemIniFileW::ListEntries(const QByteArray& section, TStringList& target) const {
    target.beginUpdate();
    target.clear();
    if (const THashedStringList* lines = FindSection(section))
        target.assign(*lines);
    target.endUpdate();
}

void TMemIniFileW::RemoveSection(const QByteArray& section) {
    // Removes a single section; with duplicate names an earlier one stays and answers the next
    // lookup.
    const qsizetype index = FSectionList.FindLine(section);
    if (index >= 0)
        FSectionList.remove(index);
}

void TMemIniFileW::RemoveKey(const QByteArray& section, const QByteArray& key) {
    if (THashedStringList* lines = FindSection(section)) {
        const qsizetype index = lines->FindKey(key);
        // With "k=1" and "k=2" present, the later line goes and "k=1" becomes the value that reads
        // return.
        if (index >= 0)
            lines->remove(index);
    }
}

void TMemIniFileW::SaveFile() {
    // Must come before BuildText to reach the file. It is an ordinary entry, so the object itself
    // also holds a "UNICODE" section after a save, appended at the end if it was not there.
    WriteTextValue("UNICODE", "+", UnicodeMarker());
    // Saving never reports: a file that cannot be replaced keeps its content.
    ReplaceFileContentsW(FIniPath, BuildText());
}

} // namespace namido
