#pragma once

// Which entries of a ctest suite would share a place on disk or a bus while
// ctest runs them at once, read from the suite's own listing (ctest
// --show-only=json-v1). A program run in place keeps things beside itself (the
// window's settings file is named after the program), so two entries that run
// one program in place share them; so do two entries whose environment names
// one folder or bus for state. Entries that hold a common RESOURCE_LOCK never
// run at once, and entries started through support/run-private each run from a
// folder of their own.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <ostream>

namespace namido::test {

// Two entries, by name, and what they would share.
struct SharedPlace {
    QString first;
    QString second;
    QString place;
    bool operator==(const SharedPlace&) const = default;
};

inline void PrintTo(const SharedPlace& shared, std::ostream* out) {
    *out << shared.first.toStdString() << " and " << shared.second.toStdString() << " share "
         << shared.place.toStdString();
}

// Every pair of entries of `listing` that would share a place, in the
// listing's order. `runner` is the path of support/run-private as the
// entries' commands name it.
QList<SharedPlace> FindSharedPlaces(const QJsonObject& listing, const QString& runner);

} // namespace namido::test
