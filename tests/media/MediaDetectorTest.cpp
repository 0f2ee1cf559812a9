// The media detector on real files: one description line per stream, in the
// container's order, from caps turned into media-type records.
#include "fixtures.h"

#include "media/MediaDetector.h"
#include "tools/MediaTypeDescription.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace namido::media {
namespace {

using test::fixture;

QStringList describe(const QList<MediaTypeRecord>& records) {
    QStringList lines;
    for (const MediaTypeRecord& record : records)
        lines << MediaTypeDescription(record);
    return lines;
}

QStringList streamLines(const QString& path) {
    return describe(streamMediaTypes(path));
}

struct CapsCase {
    const char* caps;
    const char* text;
};

TEST(MediaTypeFromCaps, FollowsTheTable) {
    const CapsCase cases[] = {
        {"video/x-raw, format=I420, width=320, height=240, framerate=25/1",
         "Video:UnKnown : I420 320X240, 12 bits"},
        {"video/x-raw, format=YV12, width=720, height=480", "Video:YV12: YV12 720X480, 12 bits"},
        {"video/x-raw, format=YUY2, width=640, height=480", "Video:YUY2: YUY2 640X480, 16 bits"},
        {"video/x-raw, format=UYVY, width=8, height=2", "Video:UYVY: UYVY 8X2, 16 bits"},
        {"video/x-raw, format=BGR, width=320, height=240", "Video:RGB24: RGB 320X240, 24 bits"},
        {"video/x-raw, format=BGRx, width=320, height=240", "Video:RGB32: RGB 320X240, 32 bits"},
        {"video/x-raw, format=BGRA, width=320, height=240", "Video:ARGB32: RGB 320X240, 32 bits"},
        {"video/x-raw, format=RGB16, width=4, height=4", "Video:RGB565: BITFIELDS 4X4, 16 bits"},
        {"video/x-raw, format=RGB15, width=4, height=4", "Video:RGB555: RGB 4X4, 16 bits"},
        {"video/mpeg, mpegversion=1, systemstream=false, width=352, height=288",
         "Video:MPEG1Payload: MPG1 352X288, 24 bits"},
        {"video/mpeg, mpegversion=2, systemstream=false, width=720, height=576",
         "Video:MPEG2_VIDEO: MPG2 720X576, 24 bits"},
        {"video/mpeg, mpegversion=4, systemstream=false, width=320, height=240",
         "Video:UnKnown : MP4V 320X240, 24 bits"},
        {"video/x-h264, stream-format=avc, width=1920, height=1080",
         "Video:UnKnown : H264 1920X1080, 24 bits"},
        {"video/x-h265, width=3840, height=2160", "Video:UnKnown : HEVC 3840X2160, 24 bits"},
        {"video/x-vp8, width=320, height=240", "Video:UnKnown : VP80 320X240, 24 bits"},
        {"video/x-vp9, width=320, height=240", "Video:UnKnown : VP90 320X240, 24 bits"},
        {"video/x-av1, width=320, height=240", "Video:UnKnown : AV01 320X240, 24 bits"},
        {"video/x-theora, width=320, height=240", "Video:UnKnown : THEO 320X240, 24 bits"},
        {"image/jpeg, width=320, height=240", "Video:MJPG: MJPG 320X240, 24 bits"},
        {"video/x-divx, divxversion=4, width=320, height=240", "Video:DIVX: DIVX 320X240, 24 bits"},
        {"video/x-msmpeg, msmpegversion=42, width=320, height=240",
         "Video:MS-MPEG4: MP42 320X240, 24 bits"},
        {"video/x-dv, systemstream=false, width=720, height=480",
         "Video:dvsd_: dvsd 720X480, 24 bits"},
        {"video/x-something-new, width=320, height=240", "Video:UnKnown :Unknown"},
        {"audio/x-raw, format=S16LE, rate=44100, channels=2, layout=interleaved",
         "Audio:PCM:PCM, 44100 Hz, 16 Bits, 2 Ch"},
        {"audio/x-raw, format=U8, rate=8000, channels=1", "Audio:PCM:PCM, 8000 Hz, 8 Bits, 1 Ch"},
        {"audio/x-raw, format=S24LE, rate=96000, channels=6",
         "Audio:PCM:PCM, 96000 Hz, 24 Bits, 6 Ch"},
        {"audio/x-raw, format=F32LE, rate=48000, channels=2",
         "Audio:IEEE_FLOAT:IEEE_FLOAT, 48000 Hz, 32 Bits, 2 Ch"},
        {"audio/mpeg, mpegversion=1, layer=3, rate=44100, channels=2",
         "Audio:UnKnown :MPEGLAYER3, 44100 Hz, 0 Bits, 2 Ch"},
        {"audio/mpeg, mpegversion=1, layer=2, rate=48000, channels=2",
         "Audio:MPEG1AudioPayload:MPEG, 48000 Hz, 0 Bits, 2 Ch"},
        {"audio/mpeg, mpegversion=4, stream-format=raw, rate=44100, channels=2",
         "Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 2 Ch"},
        {"audio/x-ac3, rate=48000, channels=6", "Audio:UnKnown :Unknown, 48000 Hz, 0 Bits, 6 Ch"},
        {"audio/x-dts, rate=48000, channels=6", "Audio:UnKnown :Unknown, 48000 Hz, 0 Bits, 6 Ch"},
        {"audio/x-vorbis, rate=44100, channels=2",
         "Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 2 Ch"},
        {"audio/x-opus, rate=48000, channels=2", "Audio:UnKnown :Unknown, 48000 Hz, 0 Bits, 2 Ch"},
        {"audio/x-flac, rate=44100, channels=2", "Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 2 Ch"},
        {"audio/x-alaw, rate=8000, channels=1", "Audio:UnKnown :ALAW, 8000 Hz, 0 Bits, 1 Ch"},
        {"audio/x-mulaw, rate=8000, channels=1", "Audio:UnKnown :MULAW, 8000 Hz, 0 Bits, 1 Ch"},
        {"audio/x-adpcm, layout=microsoft, rate=22050, channels=1",
         "Audio:UnKnown :ADPCM, 22050 Hz, 4 Bits, 1 Ch"},
        {"audio/x-adpcm, layout=dvi, rate=22050, channels=1",
         "Audio:UnKnown :DVI_ADPCM, 22050 Hz, 4 Bits, 1 Ch"},
        {"audio/x-something-new, rate=8000, channels=1",
         "Audio:UnKnown :Unknown, 8000 Hz, 0 Bits, 1 Ch"},
        {"text/x-raw, format=utf8", "Text:UnKnown :Unknown"},
        {"subpicture/x-dvd", "Text:UnKnown :Unknown"},
        {"application/x-id3", "UnKnown :UnKnown :Unknown"},
    };
    for (const CapsCase& c : cases)
        EXPECT_EQ(MediaTypeDescription(mediaTypeFromCaps(QString::fromLatin1(c.caps))),
                  QString::fromLatin1(c.text))
            << c.caps;
}

TEST(MediaTypeFromCaps, CarriesTheFrameDuration) {
    const MediaTypeRecord record =
        mediaTypeFromCaps(QStringLiteral("video/x-h264, width=2, height=2, framerate=25/1"));
    ASSERT_GE(record.format.size(), layout::kVideoInfoHeaderSize);
    EXPECT_EQ(
        qFromLittleEndian<qint64>(record.format.constData() + layout::kVideoInfoAvgTimePerFrame),
        400000);
}

struct FileCase {
    const char* file;
    QStringList lines;
};

class StreamsOfEachFixture : public ::testing::TestWithParam<FileCase> {};

TEST_P(StreamsOfEachFixture, DescribesEachStreamInOrder) {
    EXPECT_EQ(streamLines(fixture(QString::fromUtf8(GetParam().file))), GetParam().lines);
}

const QString kH264 = QStringLiteral("Video:UnKnown : H264 320X240, 24 bits");
const QString kCompressedStereo = QStringLiteral("Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 2 Ch");
const QString kPcmStereo = QStringLiteral("Audio:PCM:PCM, 44100 Hz, 16 Bits, 2 Ch");
const QString kCompressedMono = QStringLiteral("Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 1 Ch");
const QString kText = QStringLiteral("Text:UnKnown :Unknown");

INSTANTIATE_TEST_SUITE_P(
    Fixtures, StreamsOfEachFixture,
    ::testing::Values(FileCase{"clip.mp4", {kH264, kCompressedStereo}},
                      FileCase{"clip.mkv", {kH264, kCompressedStereo}},
                      FileCase{"clip.avi", {"Video:MJPG: MJPG 320X240, 24 bits", kPcmStereo}},
                      FileCase{"clip.ogg",
                               {"Video:UnKnown : THEO 320X240, 24 bits", kCompressedStereo}},
                      FileCase{"clip.mpg",
                               {"Video:MPEG1Payload: MPG1 352X288, 24 bits",
                                "Audio:MPEG1AudioPayload:MPEG, 44100 Hz, 0 Bits, 2 Ch"}},
                      FileCase{"tone.wav", {kPcmStereo}},
                      FileCase{"tone.mp3", {"Audio:UnKnown :MPEGLAYER3, 44100 Hz, 0 Bits, 2 Ch"}},
                      FileCase{"tagged.ogg", {kCompressedStereo}}, FileCase{"short.mp4", {kH264}},
                      FileCase{"日本語の動画.mp4", {kH264, kCompressedStereo}},
                      FileCase{"random.avi", {}},
                      // Subtitle tracks.
                      FileCase{"subtitles/srt.mkv", {kH264, kCompressedMono, kText}},
                      FileCase{"subtitles/ass.mkv", {kH264, kCompressedMono, kText}},
                      FileCase{"subtitles/two-tracks.mkv", {kH264, kCompressedMono, kText, kText}},
                      FileCase{"subtitles/vobsub.mkv",
                               {"Video:MPEG2_VIDEO: MPG2 720X480, 24 bits",
                                "Audio:MPEG1AudioPayload:MPEG, 44100 Hz, 0 Bits, 1 Ch", kText}}),
    [](const ::testing::TestParamInfo<FileCase>& info) {
        return "file" + std::to_string(info.index);
    });

TEST(StreamMediaTypes, AMissingFileHasNoStreams) {
    EXPECT_TRUE(streamMediaTypes(QStringLiteral("/nonexistent/clip.mp4")).isEmpty());
    EXPECT_TRUE(streamMediaTypes(QString()).isEmpty());
}

// Files whose streams come out of a chain: made here with GStreamer.
class ChainedStreams : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString make(const QString& name, const QString& pipeline) {
        const QString path = dir.filePath(name);
        QProcess launch;
        launch.start(QStringLiteral("gst-launch-1.0"),
                     QProcess::splitCommand(QStringLiteral("-q -e ") + pipeline +
                                            QStringLiteral(" ! filesink location=") + path));
        EXPECT_TRUE(launch.waitForFinished(60000));
        EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
        return path;
    }
};

TEST_F(ChainedStreams, AnMp3BehindItsId3TagIsItsAudio) {
    const QString path =
        make(QStringLiteral("tagged.mp3"),
             QStringLiteral("audiotestsrc num-buffers=50 ! audio/x-raw,rate=44100,channels=1 ! "
                            "lamemp3enc ! taginject tags=title=tagged ! id3v2mux"));
    EXPECT_EQ(streamLines(path),
              QStringList{QStringLiteral("Audio:UnKnown :MPEGLAYER3, 44100 Hz, 0 Bits, 1 Ch")});
}

TEST_F(ChainedStreams, AnAc3StreamInsideATransportStreamIsItsAudio) {
    const QString path =
        make(QStringLiteral("ac3.ts"),
             QStringLiteral("audiotestsrc num-buffers=100 ! audio/x-raw,rate=48000,channels=2 ! "
                            "avenc_ac3 ! ac3parse ! mpegtsmux"));
    EXPECT_EQ(streamLines(path),
              QStringList{QStringLiteral("Audio:UnKnown :Unknown, 48000 Hz, 0 Bits, 2 Ch")});
}

} // namespace
} // namespace namido::media
