/*
 * Keeps lines in order and finds them by whole text or by key, by a scan in the plain list and
 * through lazily built hash indexes in the hashed one. Loading cuts the text into slices of one
 * shared buffer and appends them one by one. Methods that change lines report through ListChanged,
 * LineAppended or ValueReplaced, and the hashed list learns from the choice which index still
 * holds. A new method that changes lines must report too, or lookups return stale positions.
 */
#include "unicode/StringLists.h"

#include "unicode/TextCodecs.h"

namespace namido {

QByteArray SharedSlice(const QByteArray& text, qsizetype from, qsizetype size) {
    // Copying the data pointer takes a reference without copying bytes; the cast is needed because
    // data_ptr() is not const. The range is not checked here and must lie inside the text. From
    // "a=1\r\nb=2", offset 5 and size 3 give "b=2".
    QByteArray::DataPointer shared = const_cast<QByteArray&>(text).data_ptr();
    // Arrays from raw data have no buffer to share; an empty line needs none.
    if (!shared.d_ptr() || size == 0)
        return text.mid(from, size);
    shared.ptr += from; // the copy above holds a reference to the buffer
    shared.size = size;
    return QByteArray(std::move(shared));
}

QByteArray TStringList::names(qsizetype index) const {
    const QByteArray& line = strings(index);
    const qsizetype equals = AnsiEqualsPos(line);
    return equals < 0 ? QByteArray() : SharedSlice(line, 0, equals);
}

qsizetype TStringList::addObject(const QByteArray& text, std::shared_ptr<TObject> object) {
    FItems.push_back({text, std::move(object)});
    LineAppended(count() - 1);
    return count() - 1;
}

void TStringList::put(qsizetype index, const QByteArray& text) {
    Item& item = FItems.at(size_t(index));
    // Decided before the line is overwritten, since names() reads the old text. Ignoring case,
    // "a=1" to "A=2" keeps the key, while "a=1" to "b=2" does not. Both lines must hold "=", or
    // two lines without a key would count as having the same one.
    const bool sameKey = AnsiEqualsPos(item.text) >= 0 && AnsiEqualsPos(text) >= 0 &&
                         comparable(names(index)) == comparable(text.left(AnsiEqualsPos(text)));
    item.text = text;
    if (sameKey)
        ValueReplaced(index);
    else
        ListChanged();
}

void TStringList::remove(qsizetype index) {
    // The index must be that of an existing line, as the iterator is not range-checked. Later
    // lines move up by one, so recorded positions no longer hold.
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
    // Copies lines and objects but not the case rule: this list goes on comparing in its own way.
    FItems = source.FItems;
    ListChanged();
    endUpdate();
}

void TStringList::endUpdate() {
    // Batches nest: only the outermost end reports, and an end without a beginning does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        ListChanged();
}

QByteArray TStringList::comparable(const QByteArray& text) const {
    return FCaseSensitive ? text : AnsiUpperCase(text);
}

qsizetype TStringList::FindLine(const QByteArray& text) const {
    const QByteArray wanted = comparable(text);
    // Scans from the front, so the first of several equal lines is returned.
    for (qsizetype i = 0; i < count(); ++i) {
        if (comparable(strings(i)) == wanted)
            return i;
    }
    return -1;
}

qsizetype TStringList::FindKey(const QByteArray& key) const {
    const QByteArray wanted = comparable(key);
    for (qsizetype i = 0; i < count(); ++i) {
        // names() is empty for a line without "=", so without the first test an empty key would
        // match such a line; as it is, it matches a line like "=x".
        if (AnsiEqualsPos(strings(i)) >= 0 && comparable(names(i)) == wanted)
            return i;
    }
    return -1;
}

void TStringList::setText(const QByteArray& text) {
    beginUpdate();
    clear();
    // Reserved from the line feeds: a big file grows the list once.
    reserve(text.count('\n') + 1);
    ForEachTextLine(text, [this](const QByteArray& line) { add(line); });
    endUpdate();
}

QByteArray TStringList::text() const {
    qsizetype size = 0;
    // The 2 is for the CR LF after each line, so the buffer is allocated once: "a=1" and "b" need
    // 5 + 3 = 8 bytes.
    for (const Item& item : FItems)
        size += item.text.size() + 2;
    QByteArray out;
    out.reserve(size);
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
    // Named with its class on purpose: a plain ListChanged() would reach the override above and
    // drop the indexes this method keeps up to date.
    TStringList::ListChanged();
    if (FLineIndexValid)
        FLineIndex.insert(*LineOf(index), index, FLineOf);
    if (FKeyIndexValid) {
        if (const std::optional<QByteArrayView> key = KeyOf(index))
            FKeyIndex.insert(*key, index, FKeyOf);
    }
}

// The key index still holds; the whole-line index does not.
void THashedStringList::ValueReplaced(qsizetype) {
    TStringList::ListChanged();
    FLineIndexValid = false;
}

std::optional<QByteArrayView> THashedStringList::LineOf(qsizetype index) const {
    // Has a value for every line; the optional gives it the same form as KeyOf, so that
    // RebuildIndex serves both indexes.
    return QByteArrayView(strings(index));
}

// Lines without "=" are left out of the key index.
std::optional<QByteArrayView> THashedStringList::KeyOf(qsizetype index) const {
    const QByteArray& line = strings(index);
    const qsizetype equals = AnsiEqualsPos(line);
    if (equals < 0)
        return std::nullopt;
    // The view points into the stored line and must not be kept once that line changes. "name=x=y"
    // gives "name".
    return QByteArrayView(line).first(equals);
}

// Lines are recorded in order: the last of equal lines wins.
void THashedStringList::RebuildIndex(EntryIndex& index, bool& valid,
                                     const EntryIndex::EntryOf& entryOf) const {
    if (valid)
        return;
    ++FIndexBuilds;
    index.reset(count());
    for (qsizetype i = 0; i < count(); ++i) {
        if (const std::optional<QByteArrayView> entry = entryOf(i))
            index.insert(*entry, i, entryOf);
    }
    // Set last, so that an exception while filling leaves the index marked as unbuilt and the next
    // lookup starts afresh.
    valid = true;
}

qsizetype THashedStringList::FindLine(const QByteArray& text) const {
    if (count() > EntryIndex::kMaxPositions)
        return TStringList::FindLine(text);
    RebuildIndex(FLineIndex, FLineIndexValid, FLineOf);
    // The text is passed as it came, without comparable(), because the index was constructed with
    // the list's case rule.
    return FLineIndex.find(text, FLineOf);
}

qsizetype THashedStringList::FindKey(const QByteArray& key) const {
    if (count() > EntryIndex::kMaxPositions)
        return TStringList::FindKey(key);
    RebuildIndex(FKeyIndex, FKeyIndexValid, FKeyOf);
    return FKeyIndex.find(key, FKeyOf);
}

} // namespace namido
