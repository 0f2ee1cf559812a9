/*
 * Reduces each entry of a ctest JSON listing to its name, the places it uses and the locks it
 * holds, then compares the entries pair by pair. A place is plain text, either a program or script
 * named by its path or a whole NAME=value setting, so two entries share one exactly when the texts
 * are equal. Nothing is kept between calls.
 */
#include "suite_isolation.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QStringList>

namespace namido::test {
namespace {

// Variables that name where a process keeps state of its own.
const QStringList kStateVariables = {
    QStringLiteral("HOME"),
    QStringLiteral("TMPDIR"),
    QStringLiteral("XDG_CONFIG_HOME"),
    QStringLiteral("XDG_DATA_HOME"),
    QStringLiteral("XDG_STATE_HOME"),
    QStringLiteral("XDG_CACHE_HOME"),
    QStringLiteral("XDG_RUNTIME_DIR"),
    QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
    QStringLiteral("AT_SPI_BUS_ADDRESS"),
    QStringLiteral("GST_DEBUG_DUMP_DOT_DIR"),
};

// Programs that run the script named next: the script is the test.
const QStringList kInterpreters = {QStringLiteral("bash"), QStringLiteral("sh"),
                                   QStringLiteral("python3")};

struct Entry {
    QString name;
    QStringList places;
    QStringList locks;
};

QStringList Strings(const QJsonValue& value) {
    QStringList strings;
    // A missing or non-array value gives an empty list here, so an entry without a command or a
    // property needs no check of its own.
    for (const QJsonValue& item : value.toArray())
        strings.append(item.toString());
    return strings;
}

QStringList PlacesOf(const QStringList& command, const QStringList& environment,
                     const QString& runner) {
    QStringList places;
    if (!command.isEmpty() && command.first() != runner) {
        // An interpreter is known by file name alone, so "/usr/bin/bash /src/t" and "/bin/sh
        // /src/t" both give /src/t. Without an argument the interpreter itself is the program.
        const bool script =
            command.size() > 1 && kInterpreters.contains(QFileInfo(command.first()).fileName());
        places.append(QStringLiteral("what is kept beside ") + command[script ? 1 : 0]);
    }
    for (const QString& setting : environment) {
        // Cut at the first '=' only, since a value such as a bus address may hold more of them.
        if (kStateVariables.contains(setting.section(QLatin1Char('='), 0, 0)))
            places.append(setting);
    }
    return places;
}

Entry EntryOf(const QJsonObject& test, const QString& runner) {
    Entry entry{test.value(QStringLiteral("name")).toString(), {}, {}};
    QStringList environment;
    for (const QJsonValue& property : test.value(QStringLiteral("properties")).toArray()) {
        const QString name = property[QStringLiteral("name")].toString();
        if (name == QStringLiteral("ENVIRONMENT"))
            environment = Strings(property[QStringLiteral("value")]);
        else if (name == QStringLiteral("RESOURCE_LOCK"))
            entry.locks = Strings(property[QStringLiteral("value")]);
    }
    // Done after the loop, because ENVIRONMENT may stand anywhere among the properties.
    entry.places = PlacesOf(Strings(test.value(QStringLiteral("command"))), environment, runner);
    return entry;
}

bool ShareALock(const Entry& a, const Entry& b) {
    for (const QString& lock : a.locks) {
        if (b.locks.contains(lock))
            return true;
    }
    return false;
}

} // namespace

QList<SharedPlace> FindSharedPlaces(const QJsonObject& listing, const QString& runner) {
    QList<Entry> entries;
    for (const QJsonValue& test : listing.value(QStringLiteral("tests")).toArray())
        entries.append(EntryOf(test.toObject(), runner));
    QList<SharedPlace> shared;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Starting after i meets each pair once, with the earlier entry first.
        for (qsizetype j = i + 1; j < entries.size(); ++j) {
            if (ShareALock(entries[i], entries[j]))
                continue;
            for (const QString& place : entries[i].places) {
                if (entries[j].places.contains(place))
                    shared.append({entries[i].name, entries[j].name, place});
            }
        }
    }
    return shared;
}

} // namespace namido::test
