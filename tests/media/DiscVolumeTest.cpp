// A disc known by its volume: the ISO 9660 volume descriptor of the test
// volume's image, as a drive's disc would be read, and what has none.
#include "media/dvd/DiscVolume.h"
#include "fixtures.h"

#include <QDateTime>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

using test::fixture;

TEST(DiscVolume, AnImageReadsAsItsDiscWould) {
    const QString image = fixture("dvd.iso");
    const std::optional<DiscVolume> volume = readDiscVolume(image);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->label, QStringLiteral("NAMIDO_TEST"));
    EXPECT_EQ(volume->bytes, QFileInfo(image).size());
    // Made with the image, by the fixture script.
    const qint64 made = QFileInfo(image).lastModified().toSecsSinceEpoch();
    EXPECT_LE(std::abs(volume->created - made), 24 * 3600);
    // The same volume under another name is the same disc.
    EXPECT_EQ(readDiscVolume(fixture("ビデオ/ディスク 1.iso")), volume);
}

TEST(DiscVolume, WhatHasNoVolumeDescriptorIsNoDisc) {
    for (const char* name : {"dvd/VIDEO_TS/VIDEO_TS.IFO", "random.avi", "dvd"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(readDiscVolume(fixture(QString::fromUtf8(name))));
    }
    EXPECT_FALSE(readDiscVolume(test::fixturesDir() + QStringLiteral("/missing.iso")));
    QByteArray sector(2048, '\0');
    EXPECT_FALSE(parseVolumeDescriptor(sector));
    sector[0] = 1;
    sector.replace(1, 5, "CD001");
    EXPECT_TRUE(parseVolumeDescriptor(sector));
    EXPECT_FALSE(parseVolumeDescriptor(sector.left(100))) << "cut short";
    sector[0] = 2; // a supplementary descriptor (Joliet)
    EXPECT_FALSE(parseVolumeDescriptor(sector));
}

} // namespace
} // namespace namido::media
