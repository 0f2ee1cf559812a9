#include "unicode/StringLists.h"

#include "unicode/TextCodecs.h"

namespace namido {

QByteArray TStringList::names(qsizetype index) const {
    const QByteArray& line = strings(index);
    const qsizetype equals = AnsiEqualsPos(line);
    return equals < 0 ? QByteArray() : line.left(equals);
}

qsizetype TStringList::addObject(const QByteArray& text, std::shared_ptr<TObject> object) {
    FItems.push_back({text, std::move(object)});
    LineAppended(count() - 1);
    return count() - 1;
}

void TStringList::put(qsizetype index, const QByteArray& text) {
    Item& item = FItems.at(size_t(index));
    const bool sameKey = AnsiEqualsPos(item.text) >= 0 && AnsiEqualsPos(text) >= 0 &&
                         comparable(names(index)) == comparable(text.left(AnsiEqualsPos(text)));
    item.text = text;
    if (sameKey)
        ValueReplaced(index);
    else
        ListChanged();
}

void TStringList::remove(qsizetype index) {
    FItems.erase(FItems.begin() + index);
    ListChanged();
}

void TStringList::clear() {
    if (FItems.empty())
        return;
    FItems.clear();
    ListChanged();
}

void TStringList::assign(const TStringList& source) {
    beginUpdate();
    FItems = source.FItems;
    ListChanged();
    endUpdate();
}

void TStringList::endUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        ListChanged();
}

QByteArray TStringList::comparable(const QByteArray& text) const {
    return FCaseSensitive ? text : AnsiUpperCase(text);
}

qsizetype TStringList::FindLine(const QByteArray& text) const {
    const QByteArray wanted = comparable(text);
    for (qsizetype i = 0; i < count(); ++i) {
        if (comparable(strings(i)) == wanted)
            return i;
    }
    return -1;
}

qsizetype TStringList::FindKey(const QByteArray& key) const {
    const QByteArray wanted = comparable(key);
    for (qsizetype i = 0; i < count(); ++i) {
        if (AnsiEqualsPos(strings(i)) >= 0 && comparable(names(i)) == wanted)
            return i;
    }
    return -1;
}

void TStringList::setText(const QByteArray& text) {
    beginUpdate();
    clear();
    const qsizetype end = text.size();
    qsizetype start = 0;
    while (start < end) {
        qsizetype stop = start;
        while (stop < end && text[stop] != '\r' && text[stop] != '\n')
            ++stop;
        add(text.mid(start, stop - start));
        if (stop < end && text[stop] == '\r')
            ++stop;
        if (stop < end && text[stop] == '\n')
            ++stop;
        start = stop;
    }
    endUpdate();
}

QByteArray TStringList::text() const {
    QByteArray out;
    for (const Item& item : FItems) {
        out.append(item.text);
        out.append("\r\n");
    }
    return out;
}

void TStringList::saveToStream(TStream& stream) const {
    const QByteArray bytes = text();
    stream.writeBuffer(bytes.constData(), bytes.size());
}

void THashedStringList::ListChanged() {
    TStringList::ListChanged();
    FLineIndexValid = false;
    FKeyIndexValid = false;
}

// A line appended after the last lookup is the last of its equals: it takes
// the entries of both indexes that are still valid.
void THashedStringList::LineAppended(qsizetype index) {
    TStringList::ListChanged();
    if (FLineIndexValid)
        FLineIndex.insert(comparable(strings(index)), index);
    if (FKeyIndexValid) {
        if (const std::optional<QByteArray> key = KeyOf(index))
            FKeyIndex.insert(comparable(*key), index);
    }
}

// The key index still holds; the whole-line index does not.
void THashedStringList::ValueReplaced(qsizetype) {
    TStringList::ListChanged();
    FLineIndexValid = false;
}

std::optional<QByteArray> THashedStringList::KeyOf(qsizetype index) const {
    return AnsiEqualsPos(strings(index)) >= 0 ? std::optional(names(index)) : std::nullopt;
}

// Later lines overwrite earlier entries: the last of equal lines wins.
template <typename EntryOf>
void THashedStringList::RebuildIndex(Index& index, bool& valid, EntryOf entryOf) const {
    if (valid)
        return;
    ++FIndexBuilds;
    index.clear();
    index.reserve(count());
    for (qsizetype i = 0; i < count(); ++i) {
        if (const std::optional<QByteArray> entry = entryOf(i))
            index.insert(comparable(*entry), i);
    }
    valid = true;
}

void THashedStringList::RebuildLineIndex() const {
    RebuildIndex(FLineIndex, FLineIndexValid, [this](qsizetype i) { return strings(i); });
}

// Lines without "=" are left out of the key index.
void THashedStringList::RebuildKeyIndex() const {
    RebuildIndex(FKeyIndex, FKeyIndexValid, [this](qsizetype i) { return KeyOf(i); });
}

qsizetype THashedStringList::FindLine(const QByteArray& text) const {
    RebuildLineIndex();
    return FLineIndex.value(comparable(text), -1);
}

qsizetype THashedStringList::FindKey(const QByteArray& key) const {
    RebuildKeyIndex();
    return FKeyIndex.value(comparable(key), -1);
}

} // namespace namido
