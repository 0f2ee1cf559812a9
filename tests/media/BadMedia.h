#pragma once

// Damaged copies of good media files, made the same way on every run: what a
// player meets in the wild (cut downloads, flipped bits, lying size fields,
// files under the wrong name). Used by the bad-media replay test and by
// make_bad_media, which writes them out for a look by hand.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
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

// A subtitle file beside a medium that asks the player for more than it can
// give: reading without end, scans and renders of unbounded cost, times out
// of range, damaged text. Either its bytes or the target of a link.
struct HostileSubtitle {
    HostileSubtitle(QString name, QByteArray bytes, QByteArray linkTarget = {},
                    QString medium = QStringLiteral("hd.mkv"))
        : name(std::move(name)), bytes(std::move(bytes)), linkTarget(std::move(linkTarget)),
          medium(std::move(medium)) {}
    QString name; // the kind of harm and a subtitle extension
    QByteArray bytes;
    QByteArray linkTarget; // when not empty, the file is a link to this path
    // The medium beside it, a fixture of scripts/make-subtitle-fixtures: the
    // flat grey clip of usual size, or one whose own track does the harm
    // (with no subtitle file beside it: no bytes, no link).
    QString medium;
};

// Every hostile subtitle case, the same on every run.
std::vector<HostileSubtitle> HostileSubtitles();

// Puts a case into a folder of its own under `folder`: its subtitle file, and
// beside it a link named like it to its medium among `subtitleFixtures`.
// Returns the medium's path, empty when something could not be made.
QString WriteHostileSubtitle(const HostileSubtitle& hostile, const QString& subtitleFixtures,
                             const QString& folder);

// Writes the damaged copies of every source in `fixtures` into `folder`;
// returns their paths.
QStringList WriteBadMedia(const QString& fixtures, const QString& folder);

} // namespace namido::test
