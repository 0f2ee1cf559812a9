// Pipeline graphs for external viewers: with GST_DEBUG_DUMP_DOT_DIR set when
// the program starts, each render leaves the graph in that folder.
#include "fixtures.h"

#include "media/engine/MediaEngine.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

TEST(EngineGraphDump, EachRenderWritesTheGraph) {
    const QString folder = qEnvironmentVariable("GST_DEBUG_DUMP_DOT_DIR");
    // An unset variable reads as an empty string; setting it here could come too late, since
    // GStreamer reads it when it initialises.
    if (folder.isEmpty())
        GTEST_SKIP() << "GST_DEBUG_DUMP_DOT_DIR is not set";
    QDir dir(folder);
    // The folder goes with everything in it, so graphs of an earlier run cannot add to the count
    // of two below; the variable must name a folder that may be lost.
    ASSERT_TRUE(dir.removeRecursively() || !dir.exists());
    ASSERT_TRUE(QDir().mkpath(folder));

    MediaEngine engine;
    engine.setActive(true);
    engine.renderFile(test::fixture(QStringLiteral("clip.mp4")));
    engine.renderFile(test::fixture(QStringLiteral("tone.wav")));

    const QStringList graphs = dir.entryList({QStringLiteral("*-namido3-render.dot")}, QDir::Files);
    ASSERT_EQ(graphs.size(), 2) << graphs.join(QLatin1Char(' ')).toStdString();
    QFile graph(dir.filePath(graphs.first()));
    ASSERT_TRUE(graph.open(QIODevice::ReadOnly));
    const QByteArray text = graph.readAll();
    EXPECT_TRUE(text.startsWith("digraph"));
    // The first graph by name may be that of either render: qtdemux appears for the MP4, wavparse
    // for the WAV.
    EXPECT_TRUE(text.contains("qtdemux") || text.contains("wavparse"));
}

} // namespace
} // namespace namido::media
