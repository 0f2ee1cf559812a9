// No two entries of this suite share a place while ctest runs them at once.

#include "fixtures.h"
#include "suite_isolation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace namido::test {
namespace {

// Only compared as text with the first word of a command; nothing is run from it, so the path need
// not exist.
const QString kRunner = QStringLiteral("/src/tests/support/run-private");

// The parts of an entry that the search reads; Listing() turns them into the JSON that ctest would
// print.
struct ListedEntry {
    const char* name;
    QStringList command;
    QStringList environment;
    QStringList locks;
};

// A listing as ctest --show-only=json-v1 prints it.
QJsonObject Listing(const QList<ListedEntry>& tests) {
    QJsonArray array;
    for (const ListedEntry& test : tests) {
        // Every entry carries a property the search has no use for, with a number as its value, so
        // the cases also show that such a property is passed over.
        QJsonArray properties{QJsonObject{{"name", "TIMEOUT"}, {"value", 120.0}}};
        // An entry without settings gets no ENVIRONMENT property at all, rather than an empty one,
        // and the same goes for locks below. The cases thus cover absent properties too.
        if (!test.environment.isEmpty())
            properties.append(QJsonObject{{"name", "ENVIRONMENT"},
                                          {"value", QJsonArray::fromStringList(test.environment)}});
        if (!test.locks.isEmpty())
            properties.append(QJsonObject{{"name", "RESOURCE_LOCK"},
                                          {"value", QJsonArray::fromStringList(test.locks)}});
        array.append(QJsonObject{{"name", test.name},
                                 {"command", QJsonArray::fromStringList(test.command)},
                                 {"properties", properties}});
    }
    return QJsonObject{{"kind", "ctestInfo"}, {"tests", array}};
}

TEST(SuiteIsolation, EntriesThatWouldShareAPlaceAreNamed) {
    const QString layout = QStringLiteral("/b/tests/app/app_form_layout");
    // An argument that only narrows what the program runs. It must not make a second place: the
    // two entries still keep their files beside one program.
    const QString scaled = QStringLiteral("--gtest_filter=FormTest.*");
    // Each case lists its entries and the pairs expected from them. The order of the expected
    // pairs counts, since the lists are compared whole: for one pair of entries the program comes
    // before the settings.
    const struct {
        const char* name;
        QList<ListedEntry> tests;
        QList<SharedPlace> shared;
    } cases[] = {
        {"one program run in place by two entries, its settings file beside it",
         {{"layout", {layout}, {"QT_QPA_PLATFORM=offscreen"}, {}},
          {"scaled", {layout, scaled}, {"QT_SCALE_FACTOR=2"}, {}}},
         {{"layout", "scaled", "what is kept beside " + layout}}},
        {"the same entries, each run in a folder of its own",
         {{"layout", {kRunner, "/b/test-runs/layout", layout}, {}, {}},
          {"scaled", {kRunner, "/b/test-runs/scaled", layout, scaled}, {}, {}}},
         {}},
        {"one run in place beside one run in a folder of its own",
         {{"layout", {layout}, {}, {}},
          {"scaled", {kRunner, "/b/test-runs/scaled", layout, scaled}, {}, {}}},
         {}},
        {"one program run in place under a lock both hold",
         {{"a", {layout}, {}, {"x_screen", "settings"}}, {"b", {layout}, {}, {"settings"}}},
         {}},
        {"one program run in place under different locks",
         {{"a", {layout}, {}, {"x_screen"}}, {"b", {layout}, {}, {"disk"}}},
         {{"a", "b", "what is kept beside " + layout}}},
        {"two scripts run by one shell",
         {{"install", {"/usr/bin/bash", "/src/test-install", "/b"}, {}, {}},
          {"deb", {"/usr/bin/bash", "/src/test-deb", "/b"}, {}, {}}},
         {}},
        {"one script run by two entries",
         {{"install", {"/usr/bin/bash", "/src/test-install", "/b"}, {}, {}},
          {"again", {"/bin/sh", "/src/test-install", "/c"}, {}, {}}},
         {{"install", "again", "what is kept beside /src/test-install"}}},
        {"a folder for state named by two entries, whatever runs them",
         {{"a", {kRunner, "/b/test-runs/a", "/b/a"}, {"GST_DEBUG_DUMP_DOT_DIR=/b/dot"}, {}},
          {"b", {kRunner, "/b/test-runs/b", "/b/b"}, {"GST_DEBUG_DUMP_DOT_DIR=/b/dot"}, {}},
          {"c", {kRunner, "/b/test-runs/c", "/b/c"}, {"GST_DEBUG_DUMP_DOT_DIR=/b/other"}, {}}},
         {{"a", "b", "GST_DEBUG_DUMP_DOT_DIR=/b/dot"}}},
        {"one configuration folder and one program: both are named",
         {{"a", {layout}, {"XDG_CONFIG_HOME=/c", "LC_ALL=C"}, {}},
          {"b", {layout}, {"XDG_CONFIG_HOME=/c", "LC_ALL=C"}, {}}},
         {{"a", "b", "what is kept beside " + layout}, {"a", "b", "XDG_CONFIG_HOME=/c"}}},
        {"settings that are no place",
         {{"a", {"/b/a"}, {"LC_ALL=de_DE.UTF-8"}, {}}, {"b", {"/b/b"}, {"LC_ALL=de_DE.UTF-8"}, {}}},
         {}},
    };
    // The trace puts the case's name into a failure, which would otherwise show only the two
    // lists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindSharedPlaces(Listing(c.tests), kRunner), c.shared);
    }
}

// This build's own listing. ctest writes its log into the folder it is
// pointed at: a scratch folder that names the build's tests keeps the log of
// the suite that runs this test whole.
TEST(SuiteIsolation, NoTwoEntriesOfThisSuiteShareAPlace) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QFile testFile(scratch.filePath(QStringLiteral("CTestTestfile.cmake")));
    ASSERT_TRUE(testFile.open(QIODevice::WriteOnly));
    // The scratch folder's test file does nothing but lead ctest on to the build folder, so the
    // listing holds the build's entries while the log goes to the scratch folder.
    testFile.write("subdirs(\"" + binaryDir().toUtf8() + "\")\n");
    // Closing writes out what is still buffered; ctest, a process of its own, could otherwise read
    // an empty file.
    testFile.close();

    QProcess ctest;
    // With --show-only ctest prints the entries and runs none, so this test does not start itself
    // again.
    ctest.start(QStringLiteral(NAMIDO_CTEST_COMMAND), {QStringLiteral("--test-dir"), scratch.path(),
                                                       QStringLiteral("--show-only=json-v1")});
    // False after 60 seconds, and also when ctest could not be started.
    ASSERT_TRUE(ctest.waitForFinished(60000));
    ASSERT_EQ(ctest.exitCode(), 0) << ctest.readAllStandardError().toStdString();
    const QJsonObject listing = QJsonDocument::fromJson(ctest.readAllStandardOutput()).object();
    const QJsonArray tests = listing.value(QStringLiteral("tests")).toArray();
    // Text that is no JSON gives an empty object and so no tests. With fewer than two entries
    // there is no pair to find, and the last check would pass without having compared anything.
    ASSERT_GT(tests.size(), 1);

    // The runner's path must be spelled as the listing's commands spell it. Otherwise the runner
    // would count as a program run in place, and entries started through it would be reported as
    // sharing it unless they hold a common lock.
    EXPECT_EQ(FindSharedPlaces(listing, QStringLiteral(NAMIDO_RUN_PRIVATE)), QList<SharedPlace>{});
}

} // namespace
} // namespace namido::test
