#pragma once

// Ordered, unsorted lists of 8-bit lines, each line able to carry an attached
// object, and the hashed variant that the INI file looks its sections and keys
// up in.

#include "unicode/EntryIndex.h"
#include "unicode/Streams.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <vector>

namespace namido {

// Base of everything a string list line can carry.
class TObject {
public:
    virtual ~TObject() = default;
};

// Bytes `from`..`from + size` of `text` as an array that shares text's buffer
// instead of copying: a big file splits into lines without an allocation each.
// The slice keeps the whole buffer alive; like an array made from raw data it
// is not followed by a zero byte, and it copies itself when changed.
QByteArray SharedSlice(const QByteArray& text, qsizetype from, qsizetype size);

// Calls `onLine(QByteArray)` for each line of `text`, each a shared slice.
// Lines end at CR, LF or CR LF; a zero byte is an ordinary character.
template <typename OnLine> void ForEachTextLine(const QByteArray& text, OnLine onLine) {
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    const char* start = begin;
    while (start < end) {
        const char* stop = start;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        onLine(SharedSlice(text, start - begin, stop - start));
        if (stop < end && *stop == '\r')
            ++stop;
        if (stop < end && *stop == '\n')
            ++stop;
        start = stop;
    }
}

class TStringList : public TObject {
public:
    // Lookups ignore case unless told otherwise (upper-casing by the 8-bit code
    // page's rules).
    explicit TStringList(bool caseSensitive = false) : FCaseSensitive(caseSensitive) {}
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    bool caseSensitive() const { return FCaseSensitive; }
    qsizetype count() const { return qsizetype(FItems.size()); }
    const QByteArray& strings(qsizetype index) const { return FItems.at(size_t(index)).text; }
    const std::shared_ptr<TObject>& objects(qsizetype index) const {
        return FItems.at(size_t(index)).object;
    }
    // The key part of a line: the text before its first "=", or the empty
    // string for a line without one.
    QByteArray names(qsizetype index) const;

    qsizetype add(const QByteArray& text) { return addObject(text, nullptr); }
    qsizetype addObject(const QByteArray& text, std::shared_ptr<TObject> object);
    void put(qsizetype index, const QByteArray& text);
    void remove(qsizetype index);
    void clear();
    void reserve(qsizetype lines) { FItems.reserve(size_t(lines)); }
    // Becomes a copy of `source`, the attached objects shared.
    void assign(const TStringList& source);

    // Change notifications wait while a batch is open and come once at its end.
    void beginUpdate() { ++FUpdateCount; }
    void endUpdate();

    // Position of a line equal to `text`, or -1.
    virtual qsizetype FindLine(const QByteArray& text) const;
    // Position of the line whose key part equals `key`, or -1.
    virtual qsizetype FindKey(const QByteArray& key) const;

    // Lines end at CR, LF or CR LF. A zero byte is an ordinary character: a
    // damaged file keeps everything after it.
    void setText(const QByteArray& text);
    // Every line followed by CR LF.
    QByteArray text() const;
    void loadFromStream(TStream& stream) { setText(stream.readToEnd()); }
    void saveToStream(TStream& stream) const;

protected:
    // Every change of the lines comes here, also inside a batch.
    virtual void ListChanged() {}
    // A line was appended at `index`; by default any other change.
    virtual void LineAppended(qsizetype index) {
        Q_UNUSED(index);
        ListChanged();
    }
    // The line at `index` was replaced by one with the same key part.
    virtual void ValueReplaced(qsizetype index) {
        Q_UNUSED(index);
        ListChanged();
    }
    QByteArray comparable(const QByteArray& text) const;

private:
    struct Item {
        QByteArray text;
        std::shared_ptr<TObject> object;
    };
    std::vector<Item> FItems;
    bool FCaseSensitive;
    int FUpdateCount = 0;
};

// A string list whose lookups go through two hash indexes, one over whole lines
// and one over the key parts of lines that hold "=". Each is built on the first
// lookup after a change; of several equal lines the last one is found. An
// appended line and a value replaced under its key keep the indexes up to date
// instead, so that writing key after key into a long section costs no rebuild.
class THashedStringList : public TStringList {
public:
    using TStringList::TStringList;

    qsizetype FindLine(const QByteArray& text) const override;
    qsizetype FindKey(const QByteArray& key) const override;
    // How often an index was built from all lines: the cost that must not
    // grow with the number of writes.
    int indexBuilds() const { return FIndexBuilds; }

protected:
    void ListChanged() override;
    void LineAppended(qsizetype index) override;
    void ValueReplaced(qsizetype index) override;

private:
    std::optional<QByteArrayView> LineOf(qsizetype index) const;
    std::optional<QByteArrayView> KeyOf(qsizetype index) const;
    void RebuildIndex(EntryIndex& index, bool& valid, const EntryIndex::EntryOf& entryOf) const;

    const EntryIndex::EntryOf FLineOf = [this](qsizetype i) { return LineOf(i); };
    const EntryIndex::EntryOf FKeyOf = [this](qsizetype i) { return KeyOf(i); };
    mutable EntryIndex FLineIndex{caseSensitive()};
    mutable EntryIndex FKeyIndex{caseSensitive()};
    mutable bool FLineIndexValid = false;
    mutable bool FKeyIndexValid = false;
    mutable int FIndexBuilds = 0;
};

} // namespace namido
