// The media detector on real files: one description line per stream, in the
// container's order, from caps turned into media-type records.
#include "fixtures.h"

#include "media/inspection/MediaDetector.h"
#include "tools/MediaTypeDescription.h"
#include "unicode/NativePaths.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>

namespace namido::media {
namespace {

using test::fixture;

// Gives one line per record in the list's own order, so a test can compare streams by position. An
// empty list gives an empty result.
QStringList describe(const QList<MediaTypeRecord>& records) {
    QStringList lines;
    for (const MediaTypeRecord& record : records)
        lines << MediaTypeDescription(record);
    return lines;
}

// The whole path the file tests check: the detector reads the file's streams into records, and
// describe turns these into text. A wrong line can therefore come from either half; the caps tests
// below leave the file reading out.
QStringList streamLines(const QString& path) {
    return describe(streamMediaTypes(path));
}

// One row of the table: a caps string as GStreamer writes it, and the full line expected for it.
// The comparison is exact, so the space in "UnKnown :" counts.
struct CapsCase {
    const char* caps;
    const char* text;
};

// Calls mediaTypeFromCaps without a container, so the caps alone decide the names. The result goes
// through MediaTypeDescription, which means that a row checks the subtype, the format block and
// the wording together.
TEST(MediaTypeFromCaps, FollowsTheTable) {
    // Raw video shows its true depth: I420 has 8 bits of luma and two quarter-size chroma planes,
    // 8 + 2 + 2 = 12 bits. Compressed video shows 24 whatever the codec, and compressed audio 0,
    // except ADPCM with 4. An unknown video type loses its size as well, while an unknown audio
    // type keeps its rate and channels.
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
    // EXPECT lets the loop run on after a mismatch, so one run shows all the wrong rows. The caps
    // string printed with a failure tells which row it was.
    for (const CapsCase& c : cases)
        EXPECT_EQ(MediaTypeDescription(mediaTypeFromCaps(QString::fromLatin1(c.caps))),
                  QString::fromLatin1(c.text))
            << c.caps;
}

// As CapsCase, with the caps of the container that holds the stream. The same stream caps may
// stand in several rows with different text, which is the point of the table.
struct ContainedCase {
    const char* container;
    const char* caps;
    const char* text;
};

// The splitter of an MPEG-2 program or transport stream names the audio it
// carries; other containers' splitters derive the subtype from the wave-format tag.
TEST(MediaTypeFromCaps, TheContainerNamesTheAudioAsItsSplitterDoes) {
    // The container caps differ in the fields that matter here: mpegversion parts the MPEG-2
    // program stream from the MPEG-1 system stream, and packetsize parts plain transport packets
    // of 188 bytes from those of 192, which carry a 4-byte prefix. Both packet sizes must name the
    // audio alike.
    const char* ps = "video/mpeg, systemstream=true, mpegversion=2";
    const char* ts = "video/mpegts, systemstream=true, packetsize=188";
    const char* m2ts = "video/mpegts, systemstream=true, packetsize=192";
    const char* mpeg1 = "video/mpeg, systemstream=true, mpegversion=1";
    const char* avi = "video/x-msvideo";
    // These stream caps are shared between rows so that only the container changes. The AC-3
    // string reads DOLBY_AC3 in ps and UnKnown in avi; the extra framed field therefore cannot be
    // what picks the name.
    const char* ac3 = "audio/x-ac3, framed=true, rate=48000, channels=6";
    const char* dts = "audio/x-dts, framed=true, rate=48000, channels=6";
    const char* mp2 = "audio/mpeg, mpegversion=1, layer=2, parsed=true, rate=48000, channels=2";
    // The MP2 rows show the split best: MPEG2_AUDIO with an Unknown format tag in ps and ts, but
    // MPEG1AudioPayload with the tag MPEG in mpeg1 and avi. Fields that the caps lack come out as
    // 0, as in the bare audio/x-private1-lpcm row with 0 Hz, 0 Bits and 0 Ch.
    const ContainedCase cases[] = {
        {ps, ac3, "Audio:DOLBY_AC3:Unknown, 48000 Hz, 0 Bits, 6 Ch"},
        {ts, ac3, "Audio:DOLBY_AC3:Unknown, 48000 Hz, 0 Bits, 6 Ch"},
        {m2ts, ac3, "Audio:DOLBY_AC3:Unknown, 48000 Hz, 0 Bits, 6 Ch"},
        {ps, dts, "Audio:DTS:Unknown, 48000 Hz, 0 Bits, 6 Ch"},
        {ts, dts, "Audio:DTS:Unknown, 48000 Hz, 0 Bits, 6 Ch"},
        {ps, mp2, "Audio:MPEG2_AUDIO:Unknown, 48000 Hz, 0 Bits, 2 Ch"},
        {ts, mp2, "Audio:MPEG2_AUDIO:Unknown, 48000 Hz, 0 Bits, 2 Ch"},
        {ps, "audio/x-private1-lpcm", "Audio:DVD_LPCM_AUDIO:Unknown, 0 Hz, 0 Bits, 0 Ch"},
        {ps, "audio/x-lpcm, width=16, rate=48000, channels=2",
         "Audio:DVD_LPCM_AUDIO:Unknown, 48000 Hz, 16 Bits, 2 Ch"},
        {ts, "audio/x-private-ts-lpcm, rate=48000, channels=2",
         "Audio:DVD_LPCM_AUDIO:Unknown, 48000 Hz, 0 Bits, 2 Ch"},
        // AAC has a subtype of its own there that the names do not know.
        {ts, "audio/mpeg, mpegversion=4, stream-format=adts, rate=48000, channels=2",
         "Audio:UnKnown :Unknown, 48000 Hz, 0 Bits, 2 Ch"},
        // An MPEG-1 system stream's splitter names MPEG audio by its tag; the
        // DVD substreams only the MPEG-2 splitter reads.
        {mpeg1, mp2, "Audio:MPEG1AudioPayload:MPEG, 48000 Hz, 0 Bits, 2 Ch"},
        {mpeg1, ac3, "Audio:DOLBY_AC3:Unknown, 48000 Hz, 0 Bits, 6 Ch"},
        {avi, ac3, "Audio:UnKnown :Unknown, 48000 Hz, 0 Bits, 6 Ch"},
        {avi, mp2, "Audio:MPEG1AudioPayload:MPEG, 48000 Hz, 0 Bits, 2 Ch"},
        {"audio/x-wav", "audio/x-raw, format=S16LE, rate=48000, channels=2",
         "Audio:PCM:PCM, 48000 Hz, 16 Bits, 2 Ch"},
        // Video keeps its names whatever holds it.
        {ps, "video/mpeg, mpegversion=2, systemstream=false, width=720, height=576",
         "Video:MPEG2_VIDEO: MPG2 720X576, 24 bits"},
    };
    // Here the container goes in as the second argument. A failure names both strings, since the
    // stream caps alone would not identify the row.
    for (const ContainedCase& c : cases)
        EXPECT_EQ(MediaTypeDescription(mediaTypeFromCaps(QString::fromLatin1(c.caps),
                                                         QString::fromLatin1(c.container))),
                  QString::fromLatin1(c.text))
            << c.caps << " in " << c.container;
}

// The description line does not show the frame rate, so this test reads it from the format block
// itself. The duration is in units of 100 ns: at 25 frames per second, 10,000,000 / 25 = 400,000.
TEST(MediaTypeFromCaps, CarriesTheFrameDuration) {
    const MediaTypeRecord record =
        mediaTypeFromCaps(QStringLiteral("video/x-h264, width=2, height=2, framerate=25/1"));
    // Must be an ASSERT: the next check reads eight bytes at a fixed offset in the block, and with
    // a shorter block it would read past the end.
    ASSERT_GE(record.format.size(), layout::kVideoInfoHeaderSize);
    EXPECT_EQ(
        qFromLittleEndian<qint64>(record.format.constData() + layout::kVideoInfoAvgTimePerFrame),
        400000);
}

// A fixture file and the lines expected from it, in stream order. An empty list means that the
// file must yield no streams, as random.avi does.
struct FileCase {
    const char* file;
    QStringList lines;
};

class StreamsOfEachFixture : public ::testing::TestWithParam<FileCase> {};

// Compares whole lists, so a missing stream, an extra one or two in the wrong order fails just as
// a wrong description does. The name is decoded as UTF-8 because one fixture has a Japanese name.
TEST_P(StreamsOfEachFixture, DescribesEachStreamInOrder) {
    EXPECT_EQ(streamLines(fixture(QString::fromUtf8(GetParam().file))), GetParam().lines);
}

const QString kH264 = QStringLiteral("Video:UnKnown : H264 320X240, 24 bits");
// This line fits more than one codec: in the caps table AAC, Vorbis and FLAC at 44100 Hz in stereo
// all read so. A match proves the kind of stream, its rate and its channels, but not which codec
// it is.
const QString kCompressedStereo = QStringLiteral("Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 2 Ch");
const QString kPcmStereo = QStringLiteral("Audio:PCM:PCM, 44100 Hz, 16 Bits, 2 Ch");
const QString kCompressedMono = QStringLiteral("Audio:UnKnown :Unknown, 44100 Hz, 0 Bits, 1 Ch");
const QString kText = QStringLiteral("Text:UnKnown :Unknown");

// The expected lines depend on the container too: the MPEG audio in clip.mpg, a program stream,
// reads MPEG2_AUDIO, while that in vobsub.mkv reads MPEG1AudioPayload. two-tracks.mkv expects
// kText twice, so equal lines must not be merged.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, StreamsOfEachFixture,
    ::testing::Values(FileCase{"clip.mp4", {kH264, kCompressedStereo}},
                      FileCase{"clip.mkv", {kH264, kCompressedStereo}},
                      FileCase{"clip.avi", {"Video:MJPG: MJPG 320X240, 24 bits", kPcmStereo}},
                      FileCase{"clip.ogg",
                               {"Video:UnKnown : THEO 320X240, 24 bits", kCompressedStereo}},
                      // An MPEG-2 program stream, which GStreamer's muxer writes.
                      FileCase{"clip.mpg",
                               {"Video:MPEG1Payload: MPG1 352X288, 24 bits",
                                "Audio:MPEG2_AUDIO:Unknown, 44100 Hz, 0 Bits, 2 Ch"}},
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
        // GoogleTest allows only letters, digits and underscores in these names, and the file
        // names hold dots, slashes and Japanese characters. The index stands in: clip.mp4 is file0
        // and random.avi is file10. A row put in the middle renumbers those after it.
        return "file" + std::to_string(info.index);
    });

// File names are bytes: one in Latin-1, folder and all, is inspected as it
// plays, by those bytes.
TEST(StreamMediaTypes, ANameThatIsNotUtf8IsInspectedByItsBytes) {
    QTemporaryDir dir;
    // The byte E9 is é in Latin-1 and is not valid UTF-8 before "o", "t" or a space. A hex escape
    // takes in all hex digits that follow, so the letter after each one must not be one of a to f.
    // The space and the # are also characters that a URI has to escape.
    const QByteArray native = NativeFromPath(dir.path()) + "/Vid\xE9os/\xE9t\xE9 #1.mp4";
    const test::NativeCopy copy(QStringLiteral("clip.mp4"), native);
    // Stops here if the copy was not made; otherwise the failure would look like a wrong list of
    // streams.
    ASSERT_TRUE(copy.isValid());

    // The path goes through a QString on its way to the detector, so the odd bytes must survive
    // the trip there and back. If one were replaced, the name would no longer match the file on
    // disk.
    EXPECT_EQ(streamLines(PathFromNative(native)), (QStringList{kH264, kCompressedStereo}));
}

// A path to nothing and an empty path both give an empty list, not an exception, the same answer
// as for a file without readable streams.
TEST(StreamMediaTypes, AMissingFileHasNoStreams) {
    EXPECT_TRUE(streamMediaTypes(QStringLiteral("/nonexistent/clip.mp4")).isEmpty());
    EXPECT_TRUE(streamMediaTypes(QString()).isEmpty());
}

// Files whose streams come out of a chain: made here with GStreamer.
class ChainedStreams : public ::testing::Test {
protected:
    // Made anew for each test and removed with its files when the fixture is destroyed, so a path
    // from make is good only within its test.
    QTemporaryDir dir;
    // Runs the pipeline to its end and returns the path of the file written. The pipeline text
    // must end with the element whose output is to be stored, because the filesink is added here.
    QString make(const QString& name, const QString& pipeline) {
        const QString path = dir.filePath(name);
        QProcess launch;
        // No shell is involved: splitCommand cuts the text at spaces, so the "!" needs no
        // escaping, but the file name must hold no spaces.
        launch.start(QStringLiteral("gst-launch-1.0"),
                     QProcess::splitCommand(QStringLiteral("-q -e ") + pipeline +
                                            QStringLiteral(" ! filesink location=") + path));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns a
        // QString. The wait is at most 60 seconds, and it also fails if the program could not be
        // started. The path is returned even then.
        EXPECT_TRUE(launch.waitForFinished(60000));
        EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
        return path;
    }
};

TEST_F(ChainedStreams, AnMp3BehindItsId3TagIsItsAudio) {
    // The title gives id3v2mux something to write, so the MP3 data starts behind a tag. The
    // detector meets application/x-id3 first and has to go on through it.
    const QString path =
        make(QStringLiteral("tagged.mp3"),
             QStringLiteral("audiotestsrc num-buffers=50 ! audio/x-raw,rate=44100,channels=1 ! "
                            "lamemp3enc ! taginject tags=title=tagged ! id3v2mux"));
    // Just one line is expected: the tag layer must not be listed as a stream of its own, and the
    // rate and the single channel must come from the audio behind it.
    EXPECT_EQ(streamLines(path),
              QStringList{QStringLiteral("Audio:UnKnown :MPEGLAYER3, 44100 Hz, 0 Bits, 1 Ch")});
}

enum class Maker { Ffmpeg, GStreamer };

// One file to make and the single line it must give. An ffmpeg recipe is cut at each single space,
// so it can hold neither quoted arguments nor double spaces.
struct AudioFileCase {
    const char* file; // its extension picks ffmpeg's container
    Maker maker;
    const char* recipe; // ffmpeg's options, or GStreamer's elements from raw audio on
    const char* line;
};

class AudioInMpegStreams : public ::testing::TestWithParam<AudioFileCase> {};

// Half a second of a tone in each container, made as DVDs and broadcasts carry it.
TEST_P(AudioInMpegStreams, ReadsAsTheContainersSplitterNamesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(GetParam().file));
    const QString recipe = QString::fromLatin1(GetParam().recipe);
    QProcess maker;
    // The two recipes start from different sound. ffmpeg's sine source is mono, so the recipe sets
    // the channels with -ac; the GStreamer source is fixed at two channels and the recipe begins
    // with the encoder. Both run at 48000 Hz, which the expected lines rely on.
    if (GetParam().maker == Maker::Ffmpeg)
        maker.start(QStringLiteral("ffmpeg"),
                    QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=48000:duration=0.5"} +
                        recipe.split(QLatin1Char(' ')) + QStringList{path});
    else
        maker.start(QStringLiteral("gst-launch-1.0"),
                    QProcess::splitCommand("-q -e audiotestsrc num-buffers=50 ! "
                                           "audio/x-raw,rate=48000,channels=2 ! " +
                                           recipe + " ! filesink location=" + path));
    // ASSERT works here, as a test body returns nothing. If the tool is not installed or fails,
    // the test ends with that and never inspects a half-made file.
    ASSERT_TRUE(maker.waitForFinished(60000));
    ASSERT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();

    EXPECT_EQ(streamLines(path), QStringList{QString::fromLatin1(GetParam().line)});
}

// The same texts as in the container table above, now reached from real files, so the detector
// must find the container's caps by itself and pass them on.
const char* const kAc3Line = "Audio:DOLBY_AC3:Unknown, 48000 Hz, 0 Bits, 6 Ch";
const char* const kDtsLine = "Audio:DTS:Unknown, 48000 Hz, 0 Bits, 2 Ch";
const char* const kMpegLine = "Audio:MPEG2_AUDIO:Unknown, 48000 Hz, 0 Bits, 2 Ch";
// The one line here with a sample size, since LPCM is not compressed. Rate, bits and channels must
// all come from the stream; bare caps would give zeros.
const char* const kLpcmLine = "Audio:DVD_LPCM_AUDIO:Unknown, 48000 Hz, 16 Bits, 2 Ch";

// ac3.avi is the counter-case: it has the same recipe as ac3.vob and ac3.ts, but its container is
// no MPEG stream, so the subtype stays UnKnown. The options of lpcm.m2ts ask for the 192-byte
// packets.
INSTANTIATE_TEST_SUITE_P(
    Files, AudioInMpegStreams,
    ::testing::Values(
        AudioFileCase{"ac3.vob", Maker::Ffmpeg, "-ac 6 -c:a ac3", kAc3Line},
        AudioFileCase{"ac3.ts", Maker::Ffmpeg, "-ac 6 -c:a ac3", kAc3Line},
        AudioFileCase{"dts.vob", Maker::Ffmpeg, "-ac 2 -strict -2 -c:a dca", kDtsLine},
        // GStreamer's transport streams do not find ffmpeg's DTS.
        AudioFileCase{"dts.ts", Maker::GStreamer,
                      "avenc_dca strict=experimental ! dcaparse ! mpegtsmux", kDtsLine},
        AudioFileCase{"mp2.vob", Maker::Ffmpeg, "-ac 2 -c:a mp2", kMpegLine},
        AudioFileCase{"mp2.ts", Maker::Ffmpeg, "-ac 2 -c:a mp2", kMpegLine},
        AudioFileCase{"lpcm.vob", Maker::Ffmpeg, "-ac 2 -c:a pcm_dvd", kLpcmLine},
        AudioFileCase{"lpcm.m2ts", Maker::Ffmpeg,
                      "-ac 2 -c:a pcm_bluray -f mpegts -mpegts_m2ts_mode 1", kLpcmLine},
        AudioFileCase{"ac3.avi", Maker::Ffmpeg, "-ac 6 -c:a ac3",
                      "Audio:UnKnown :Unknown, 48000 Hz, 0 Bits, 6 Ch"}),
    [](const ::testing::TestParamInfo<AudioFileCase>& info) {
        // Test names may not hold a dot, so ac3.vob becomes ac3_vob. The extension has to stay in
        // the name: without it ac3.vob, ac3.ts and ac3.avi would clash, and GoogleTest demands
        // unique names.
        std::string name = info.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

} // namespace
} // namespace namido::media
