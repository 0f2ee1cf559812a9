/*
 * An open-addressing hash table with linear probing maps an entry's text to a line position. Both
 * insert and find hash the entry, mask the hash to a starting slot and let slotFor walk on to an
 * equal entry or a free slot. Text is fetched through the caller's entryOf, so recorded positions
 * must still give the text they had when inserted. Single entries cannot be removed; reset empties
 * the whole table.
 */
#include "unicode/EntryIndex.h"

#include "unicode/TextCodecs.h"

#include <bit>

namespace namido {
namespace {

// The bytes of an entry as the index compares them.
class ComparedBytes {
public:
    ComparedBytes(QByteArrayView text, bool caseSensitive)
        : FText(text), FUpper(text), FCaseSensitive(caseSensitive) {}

    uchar next() { return FCaseSensitive ? uchar(FText[FAt++]) : FUpper.next(); }

private:
    QByteArrayView FText;
    AnsiUpperBytes FUpper;
    qsizetype FAt = 0;
    bool FCaseSensitive;
};

// Spreads FNV-1a's bits over the low ones, which the table's mask keeps.
uint32_t Mix(uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return uint32_t(hash);
}

} // namespace

// Hashes the bytes after case folding, so entries that equal() accepts also share a hash.
uint32_t EntryIndex::hashOf(QByteArrayView entry) const {
    ComparedBytes bytes(entry, FCaseSensitive);
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (qsizetype i = 0; i < entry.size(); ++i)
        hash = (hash ^ bytes.next()) * 0x100000001b3ULL;
    return Mix(hash);
}

bool EntryIndex::equal(QByteArrayView a, QByteArrayView b) const {
    if (a.size() != b.size())
        return false;
    ComparedBytes left(a, FCaseSensitive);
    ComparedBytes right(b, FCaseSensitive);
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (left.next() != right.next())
            return false;
    }
    return true;
}

void EntryIndex::reset(qsizetype entries) {
    // At most half the slots in use: probes stay short.
    const size_t wanted = std::bit_ceil(size_t(std::max<qsizetype>(entries, 4)) * 2);
    // The size must be a power of two for the mask in slotFor: 5 entries ask for 10 slots and get
    // 16.
    FSlots.assign(wanted, Slot{});
    FUsed = 0;
}

size_t EntryIndex::slotFor(QByteArrayView entry, uint32_t hash, const EntryOf& entryOf) const {
    const size_t mask = FSlots.size() - 1;
    // Ends only because insert keeps at least half the slots free.
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = FSlots[at];
        if (slot.position == kFree)
            return at;
        // The stored hash is compared first, so most other entries are passed without calling
        // entryOf.
        if (slot.hash == hash) {
            const std::optional<QByteArrayView> other = entryOf(slot.position);
            if (other && equal(*other, entry))
                return at;
        }
    }
}

void EntryIndex::insert(QByteArrayView entry, qsizetype position, const EntryOf& entryOf) {
    // Growing must come before slotFor, since it moves slots. With 8 slots the fifth entry
    // triggers it: 5 * 2 > 8.
    if (FSlots.empty() || size_t(FUsed + 1) * 2 > FSlots.size())
        grow();
    const uint32_t hash = hashOf(entry);
    Slot& slot = FSlots[slotFor(entry, hash, entryOf)];
    if (slot.position == kFree)
        ++FUsed;
    // An equal entry keeps its slot and takes the new position, leaving FUsed as it was.
    slot = Slot{hash, uint32_t(position)};
}

qsizetype EntryIndex::find(QByteArrayView entry, const EntryOf& entryOf) const {
    if (FSlots.empty())
        return -1;
    const uint32_t position = FSlots[slotFor(entry, hashOf(entry), entryOf)].position;
    return position == kFree ? -1 : qsizetype(position);
}

// Each slot keeps its entry's hash: growing moves slots without reading a line.
void EntryIndex::grow() {
    std::vector<Slot> old = std::move(FSlots);
    FSlots.assign(std::max<size_t>(old.size() * 2, 8), Slot{});
    const size_t mask = FSlots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position == kFree)
            continue;
        // The old entries are already distinct, so the first free slot will do.
        size_t at = slot.hash & mask;
        while (FSlots[at].position != kFree)
            at = (at + 1) & mask;
        FSlots[at] = slot;
    }
}

} // namespace namido
