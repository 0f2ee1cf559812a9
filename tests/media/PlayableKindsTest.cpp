// What the open dialog's "playable" filter offers against what the engine
// plays: one small real file of each kind (scripts/make-kind-fixtures), named
// by the extension it goes by, played through the engine.
#include "EngineWaits.h"
#include "fixtures.h"

#include "platform/PlayableTypes.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

using test::fixture;

QStringList FilesIn(const QString& folder) {
    return QDir(fixture(folder)).entryList(QDir::Files, QDir::Name);
}

QString ExtensionOf(const QString& name) {
    return name.mid(name.lastIndexOf(QLatin1Char('.')));
}

class PlayableKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.setVideoWindow(nullptr);
        engine.setActive(true);
    }
    // Renders the file and plays it until its position moves or it ends.
    ::testing::AssertionResult Plays(const QString& path) {
        QSignalSpy ended(&engine, &MediaEngine::graphComplete);
        try {
            engine.renderFile(path);
            engine.run();
        } catch (const EngineError& error) {
            return ::testing::AssertionFailure() << error.what();
        }
        const bool moved =
            test::waitUntil([&] { return engine.currentPosition() > 0 || !ended.isEmpty(); });
        engine.clearGraph();
        return moved ? ::testing::AssertionSuccess()
                     : ::testing::AssertionFailure() << "it does not move";
    }
    MediaEngine engine;
};

TEST_F(PlayableKindsTest, EveryExtensionOfferedNamesAKindTheEnginePlays) {
    for (const QString& extension : PlayableExtensions()) {
        SCOPED_TRACE(extension.toStdString());
        const QString kind = fixture(QStringLiteral("kinds/kind") + extension);
        ASSERT_TRUE(QFileInfo::exists(kind)) << "no file of this kind";
        EXPECT_TRUE(Plays(kind));
    }
}

TEST_F(PlayableKindsTest, EveryKindTheEnginePlaysIsOffered) {
    const QStringList offered = PlayableExtensions();
    const QStringList kinds = FilesIn(QStringLiteral("kinds"));
    ASSERT_FALSE(kinds.isEmpty());
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        EXPECT_TRUE(Plays(fixture(QStringLiteral("kinds/") + kind)));
        EXPECT_TRUE(offered.contains(ExtensionOf(kind)));
    }
}

// AIFF files failed to open now and then ("Internal data stream error"): the
// parser GStreamer chose first pushed its first buffer before its pad was
// linked. Each open of a fresh engine, as at each start of the program.
TEST(PlayableKinds, AnAiffFileOpensEveryTime) {
    for (int open = 0; open < 30; ++open) {
        SCOPED_TRACE(open);
        MediaEngine engine;
        engine.setVideoWindow(nullptr);
        engine.setActive(true);
        EXPECT_NO_THROW(engine.renderFile(fixture(QStringLiteral("kinds/kind.aiff"))));
    }
}

// Playlists and a CD track's stub carry extensions of media files of old, but
// the engine cannot play them: the filter does not offer them.
TEST_F(PlayableKindsTest, WhatIsNoMediaIsNotOffered) {
    const QStringList offered = PlayableExtensions();
    const QStringList kinds = FilesIn(QStringLiteral("not-media"));
    ASSERT_FALSE(kinds.isEmpty());
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        EXPECT_THROW(engine.renderFile(fixture(QStringLiteral("not-media/") + kind)), EngineError);
        EXPECT_FALSE(offered.contains(ExtensionOf(kind)));
    }
}

} // namespace
} // namespace namido::media
