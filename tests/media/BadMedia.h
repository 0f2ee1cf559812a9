#pragma once

// Damaged copies of good media files, made the same way on every run: what a
// player meets in the wild (cut downloads, flipped bits, lying size fields,
// files under the wrong name). Used by the bad-media replay test and by
// make_bad_media, which writes them out for a look by hand.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace namido::test {

struct DamagedFile {
    QString name; // the original's base name, the kind of damage, an extension
    QByteArray bytes;
};

// Every kind of damage applied to one file. `name` is the file's name, which
// gives the damaged files theirs; `seed` fixes the random choices.
std::vector<DamagedFile> DamagedCopies(const QString& name, const QByteArray& original,
                                       quint32 seed);

// Files that are no media at all, under media names.
std::vector<DamagedFile> NonMediaFiles();

// The fixtures the replay damages.
QStringList BadMediaSources();

// Writes the damaged copies of every source in `fixtures` into `folder`;
// returns their paths.
QStringList WriteBadMedia(const QString& fixtures, const QString& folder);

} // namespace namido::test
