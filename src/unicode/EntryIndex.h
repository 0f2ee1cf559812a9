#pragma once

// The lookup table behind THashedStringList: from the entries of a list's
// lines (whole lines, or the key parts before "=") to the position of the
// last line holding each. It stores hashes and positions only, never copies of
// the text, so a section of millions of lines is indexed without an allocation
// per line; entries are compared through the list when hashes agree. Unless
// case-sensitive, entries compare as AnsiUpperCase makes them.

#include <QByteArrayView>

#include <functional>
#include <optional>
#include <vector>

namespace namido {

class EntryIndex {
public:
    // The entry of the line at a position, or none for a line left out.
    using EntryOf = std::function<std::optional<QByteArrayView>(qsizetype)>;

    // Positions the index can hold: a list longer than this is searched
    // line by line instead.
    static constexpr qsizetype kMaxPositions = 0xFFFFFFFE;

    explicit EntryIndex(bool caseSensitive) : FCaseSensitive(caseSensitive) {}

    // Empties the index and makes room for `entries` without growing.
    void reset(qsizetype entries);
    // Records `entry` at `position`, a position after every recorded one: of
    // equal entries the one recorded last is found.
    void insert(QByteArrayView entry, qsizetype position, const EntryOf& entryOf);
    // Position of the last line with an entry equal to `entry`, or -1.
    qsizetype find(QByteArrayView entry, const EntryOf& entryOf) const;

private:
    // Hash and equality under the index's case rule.
    uint32_t hashOf(QByteArrayView entry) const;
    bool equal(QByteArrayView a, QByteArrayView b) const;

    // Eight bytes a slot: a table for millions of lines stays small enough
    // to build and search quickly.
    static constexpr uint32_t kFree = 0xFFFFFFFF;
    struct Slot {
        uint32_t hash = 0;
        uint32_t position = kFree;
    };
    // The slot holding an entry equal to `entry`, or the free slot where it
    // would go.
    size_t slotFor(QByteArrayView entry, uint32_t hash, const EntryOf& entryOf) const;
    void grow();

    std::vector<Slot> FSlots;
    qsizetype FUsed = 0;
    bool FCaseSensitive;
};

} // namespace namido
