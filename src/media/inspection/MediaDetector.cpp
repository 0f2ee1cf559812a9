// Caps to media-type records. The table, by the caps' media type:
//
// | caps | major type | subtype | format type, block |
// |---|---|---|---|
// | video/x-raw, packed RGB | Video | RGB24 (BGR), RGB32 (BGRx), ARGB32 (BGRA), RGB565, RGB555 |
// VideoInfo; compression RGB (BITFIELDS for RGB565) | | video/x-raw, other formats | Video | the
// format's FOURCC (I420, YV12, YUY2, NV12, ...) | VideoInfo; the FOURCC as compression, the bits of
// one pixel | | video/mpeg, mpegversion 1 | Video | MPEG1Payload | MPEGVideo (an MPEG1VIDEOINFO),
// compression MPG1 | | video/mpeg, mpegversion 2 | Video | MPEG2_VIDEO | MPEG2Video (an
// MPEG2VIDEOINFO), compression MPG2 | | other compressed video (kCompressedVideo) | Video | its
// FOURCC | VideoInfo; the FOURCC as compression, 24 bits | | audio/x-raw | Audio | PCM, or
// IEEE_FLOAT for float samples | WaveFormatEx; tag 1 or 3, the sample width | | compressed audio
// (kCompressedAudio) | Audio | made from the wave-format tag | WaveFormatEx; the tag, 0 bits (4 for
// ADPCM) | | text, subtitles | Text | none | none | | anything else | none | none | none |
//
// Audio that an MPEG-2 program or transport stream carries comes out as that
// splitter reports it: AC-3 as DOLBY_AC3, DTS as DTS, LPCM as DVD_LPCM_AUDIO
// and MPEG audio as MPEG2_AUDIO, with WaveFormatEx blocks whose tag is
// WAVE_FORMAT_UNKNOWN (0). The first three are DVD substreams that only the
// MPEG-2 splitter reads, so they read the same in an MPEG-1 system stream,
// whose own splitter names MPEG audio MPEG1AudioPayload by its tag as above.
//
// Sizes come from width and height, rates from framerate, rate and channels.
// Raw samples that the discoverer reports under their container's caps (WAV)
// are PCM with the depth, rate and channels it measured.
// Compressed video states 24 bits, the depth of the picture its decoder gives.
#include "media/inspection/MediaDetector.h"
#include "media/gst/GstPtr.h"
#include "media/gst/Warmup.h"
#include "unicode/NativePaths.h"

#include <QFileInfo>

#include <gst/audio/audio.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <cstring>
#include <optional>

namespace namido::media {

namespace {

using namespace guids;

// Inspection gives up on a file that has not told its streams by then.
constexpr GstClockTime kInspectionTimeout = 5 * GST_SECOND;
constexpr quint16 kCompressedVideoBits = 24;

struct CompressedVideo {
    const char* media;
    const char* field; // a distinguishing integer field, or null
    int value;
    char fourcc[5];
};

constexpr CompressedVideo kCompressedVideo[] = {
    {"video/x-h264", nullptr, 0, "H264"},
    {"video/x-h265", nullptr, 0, "HEVC"},
    {"video/x-vp8", nullptr, 0, "VP80"},
    {"video/x-vp9", nullptr, 0, "VP90"},
    {"video/x-av1", nullptr, 0, "AV01"},
    {"video/mpeg", "mpegversion", 4, "MP4V"},
    {"video/x-theora", nullptr, 0, "THEO"},
    {"image/jpeg", nullptr, 0, "MJPG"},
    {"video/x-h263", nullptr, 0, "H263"},
    {"video/x-divx", "divxversion", 3, "DIV3"},
    {"video/x-divx", "divxversion", 5, "DX50"},
    {"video/x-divx", nullptr, 0, "DIVX"},
    {"video/x-xvid", nullptr, 0, "XVID"},
    {"video/x-msmpeg", "msmpegversion", 41, "MPG4"},
    {"video/x-msmpeg", "msmpegversion", 42, "MP42"},
    {"video/x-msmpeg", "msmpegversion", 43, "MP43"},
    {"video/x-wmv", "wmvversion", 1, "WMV1"},
    {"video/x-wmv", "wmvversion", 2, "WMV2"},
    {"video/x-wmv", "wmvversion", 3, "WMV3"},
    {"video/x-dv", nullptr, 0, "dvsd"},
    {"video/x-huffyuv", nullptr, 0, "HFYU"},
};

struct CompressedAudio {
    const char* media;
    const char* field; // a distinguishing field (integer, or string when text is set)
    int value;
    const char* text;
    quint16 tag;
};

constexpr CompressedAudio kCompressedAudio[] = {
    {"audio/mpeg", "layer", 3, nullptr, 0x0055},       // MPEGLAYER3
    {"audio/mpeg", "mpegversion", 1, nullptr, 0x0050}, // MPEG, layers 1 and 2
    {"audio/mpeg", nullptr, 0, nullptr, 0x1610},       // MPEG_HEAAC: AAC
    {"audio/x-ac3", nullptr, 0, nullptr, 0x2000},      // DVM: AC-3
    {"audio/ac3", nullptr, 0, nullptr, 0x2000},
    {"audio/x-eac3", nullptr, 0, nullptr, 0x2000},
    {"audio/x-dts", nullptr, 0, nullptr, 0x2001},        // DTS
    {"audio/x-vorbis", nullptr, 0, nullptr, 0x566F},     // Vorbis
    {"audio/x-opus", nullptr, 0, nullptr, 0x704F},       // Opus
    {"audio/x-flac", nullptr, 0, nullptr, 0xF1AC},       // FLAC
    {"audio/x-alaw", nullptr, 0, nullptr, 0x0006},       // ALAW
    {"audio/x-mulaw", nullptr, 0, nullptr, 0x0007},      // MULAW
    {"audio/x-adpcm", "layout", 0, "microsoft", 0x0002}, // ADPCM
    {"audio/x-adpcm", "layout", 0, "dvi", 0x0011},       // DVI_ADPCM
    {"audio/x-wma", "wmaversion", 1, nullptr, 0x0160},   // MSAUDIO1
    {"audio/x-wma", "wmaversion", 2, nullptr, 0x0161},   // WMAUDIO2
    {"audio/x-wma", "wmaversion", 3, nullptr, 0x0162},   // WMAUDIO3
};

constexpr quint16 kAdpcmBits = 4;

bool hasName(const GstStructure* s, const char* name) {
    return gst_structure_has_name(s, name);
}

int intField(const GstStructure* s, const char* field, int otherwise = 0) {
    int value = otherwise;
    if (!gst_structure_get_int(s, field, &value))
        return otherwise;
    return value;
}

bool fieldMatches(const GstStructure* s, const char* field, int value, const char* text) {
    if (!field)
        return true;
    if (text) {
        const char* actual = gst_structure_get_string(s, field);
        return actual && std::strcmp(actual, text) == 0;
    }
    int actual = 0;
    return gst_structure_get_int(s, field, &actual) && actual == value;
}

qint64 timePerFrame(const GstStructure* s) {
    int num = 0;
    int den = 0;
    if (!gst_structure_get_fraction(s, "framerate", &num, &den) || num <= 0 || den <= 0)
        return 0;
    return qint64(10'000'000) * den / num;
}

VideoParameters pictureOf(const GstStructure* s) {
    VideoParameters video;
    video.width = intField(s, "width");
    video.height = intField(s, "height");
    video.timePerFrame = timePerFrame(s);
    return video;
}

// The bits of one pixel of a raw format: each component's depth shared among
// the pixels its subsampling spreads it over.
quint16 bitsPerPixel(const GstVideoFormatInfo* info) {
    int bits = 0;
    for (guint c = 0; c < GST_VIDEO_FORMAT_INFO_N_COMPONENTS(info); ++c)
        bits += GST_VIDEO_FORMAT_INFO_DEPTH(info, c) >>
                (GST_VIDEO_FORMAT_INFO_W_SUB(info, c) + GST_VIDEO_FORMAT_INFO_H_SUB(info, c));
    return quint16(bits);
}

struct PackedRgb {
    GstVideoFormat format;
    const Guid* subtype;
    quint32 compression;
    quint16 bits;
};

constexpr PackedRgb kPackedRgb[] = {
    {GST_VIDEO_FORMAT_BGR, &MEDIASUBTYPE_RGB24, BI_RGB, 24},
    {GST_VIDEO_FORMAT_BGRx, &MEDIASUBTYPE_RGB32, BI_RGB, 32},
    {GST_VIDEO_FORMAT_BGRA, &MEDIASUBTYPE_ARGB32, BI_RGB, 32},
    {GST_VIDEO_FORMAT_RGB16, &MEDIASUBTYPE_RGB565, BI_BITFIELDS, 16},
    {GST_VIDEO_FORMAT_RGB15, &MEDIASUBTYPE_RGB555, BI_RGB, 16},
};

MediaTypeRecord rawVideo(const GstStructure* s) {
    MediaTypeRecord record{MEDIATYPE_Video, GUID_NULL, FORMAT_VideoInfo, {}};
    VideoParameters video = pictureOf(s);
    const char* name = gst_structure_get_string(s, "format");
    const GstVideoFormat format =
        name ? gst_video_format_from_string(name) : GST_VIDEO_FORMAT_UNKNOWN;
    for (const PackedRgb& rgb : kPackedRgb) {
        if (rgb.format == format) {
            record.subtype = *rgb.subtype;
            video.compression = rgb.compression;
            video.bitCount = rgb.bits;
            record.format = videoInfoHeader(video);
            return record;
        }
    }
    if (format != GST_VIDEO_FORMAT_UNKNOWN) {
        video.compression = gst_video_format_to_fourcc(format);
        video.bitCount = bitsPerPixel(gst_video_format_get_info(format));
        if (video.compression != 0)
            record.subtype = fourccSubtype(video.compression);
    }
    record.format = videoInfoHeader(video);
    return record;
}

MediaTypeRecord compressedVideo(const GstStructure* s) {
    VideoParameters video = pictureOf(s);
    video.bitCount = kCompressedVideoBits;
    if (hasName(s, "video/mpeg") && intField(s, "mpegversion") == 1) {
        video.compression = fourcc("MPG1");
        return {MEDIATYPE_Video, MEDIASUBTYPE_MPEG1Payload, FORMAT_MPEGVideo,
                videoInfoHeader(video, layout::kMpeg1VideoInfoSize)};
    }
    if (hasName(s, "video/mpeg") && intField(s, "mpegversion") == 2) {
        video.compression = fourcc("MPG2");
        return {MEDIATYPE_Video, MEDIASUBTYPE_MPEG2_VIDEO, FORMAT_MPEG2Video,
                videoInfoHeader2(video, layout::kMpeg2VideoInfoSize)};
    }
    for (const CompressedVideo& codec : kCompressedVideo) {
        if (hasName(s, codec.media) && fieldMatches(s, codec.field, codec.value, nullptr)) {
            video.compression = fourcc(codec.fourcc);
            return {MEDIATYPE_Video, fourccSubtype(video.compression), FORMAT_VideoInfo,
                    videoInfoHeader(video)};
        }
    }
    return {MEDIATYPE_Video, GUID_NULL, GUID_NULL, {}};
}

AudioParameters soundOf(const GstStructure* s) {
    AudioParameters audio;
    audio.channels = quint16(intField(s, "channels"));
    audio.samplesPerSecond = quint32(intField(s, "rate"));
    return audio;
}

MediaTypeRecord audioRecord(const AudioParameters& audio) {
    return {MEDIATYPE_Audio, waveFormatSubtype(audio.formatTag), FORMAT_WaveFormatEx,
            waveFormatEx(audio)};
}

MediaTypeRecord rawAudio(const GstStructure* s) {
    AudioParameters audio = soundOf(s);
    const char* name = gst_structure_get_string(s, "format");
    const GstAudioFormat format =
        name ? gst_audio_format_from_string(name) : GST_AUDIO_FORMAT_UNKNOWN;
    const GstAudioFormatInfo* info = gst_audio_format_get_info(format);
    const bool isFloat = info && GST_AUDIO_FORMAT_INFO_IS_FLOAT(info);
    audio.formatTag = isFloat ? 0x0003 : 0x0001;
    audio.bitsPerSample = info ? quint16(GST_AUDIO_FORMAT_INFO_WIDTH(info)) : 0;
    return audioRecord(audio);
}

MediaTypeRecord compressedAudio(const GstStructure* s) {
    AudioParameters audio = soundOf(s);
    for (const CompressedAudio& codec : kCompressedAudio) {
        if (hasName(s, codec.media) && fieldMatches(s, codec.field, codec.value, codec.text)) {
            audio.formatTag = codec.tag;
            if (hasName(s, "audio/x-adpcm"))
                audio.bitsPerSample = kAdpcmBits;
            return audioRecord(audio);
        }
    }
    return {MEDIATYPE_Audio, GUID_NULL, FORMAT_WaveFormatEx, waveFormatEx(audio)};
}

// Which published splitter takes the container apart: the one for MPEG-2
// program and transport streams, the one for MPEG-1 system streams, or one
// that names audio by its wave-format tag (AVI, WAV and the rest).
enum class Splitter { ByFormatTag, Mpeg1System, Mpeg2 };

Splitter splitterOf(const GstCaps* container) {
    if (!container || gst_caps_is_empty(container) || gst_caps_is_any(container))
        return Splitter::ByFormatTag;
    const GstStructure* s = gst_caps_get_structure(container, 0);
    if (hasName(s, "video/mpegts"))
        return Splitter::Mpeg2;
    if (hasName(s, "video/mpeg") && intField(s, "mpegversion") == 1)
        return Splitter::Mpeg1System;
    if (hasName(s, "video/mpeg"))
        return Splitter::Mpeg2;
    return Splitter::ByFormatTag;
}

struct SplitterAudio {
    const char* media;
    const Guid* subtype;
    bool mpeg1SystemToo;
};

constexpr SplitterAudio kMpeg2SplitterAudio[] = {
    {"audio/x-ac3", &MEDIASUBTYPE_DOLBY_AC3, true},
    {"audio/ac3", &MEDIASUBTYPE_DOLBY_AC3, true},
    {"audio/x-dts", &MEDIASUBTYPE_DTS, true},
    {"audio/x-private1-lpcm", &MEDIASUBTYPE_DVD_LPCM_AUDIO, true},
    {"audio/x-lpcm", &MEDIASUBTYPE_DVD_LPCM_AUDIO, true},
    {"audio/x-private-ts-lpcm", &MEDIASUBTYPE_DVD_LPCM_AUDIO, true},
    {"audio/mpeg", &MEDIASUBTYPE_MPEG2_AUDIO, false},
};

// The record the MPEG-2 splitter gives a stream, or nothing where the stream
// is not one it names.
std::optional<MediaTypeRecord> mpeg2SplitterAudio(const GstStructure* s, Splitter splitter) {
    if (splitter == Splitter::ByFormatTag)
        return std::nullopt;
    // AAC has a subtype of its own there, outside the names known here.
    if (hasName(s, "audio/mpeg") && intField(s, "mpegversion", 1) != 1)
        return std::nullopt;
    for (const SplitterAudio& audio : kMpeg2SplitterAudio) {
        if (!hasName(s, audio.media) ||
            (splitter == Splitter::Mpeg1System && !audio.mpeg1SystemToo))
            continue;
        AudioParameters parameters = soundOf(s);
        parameters.bitsPerSample = quint16(intField(s, "width"));
        return MediaTypeRecord{MEDIATYPE_Audio, *audio.subtype, FORMAT_WaveFormatEx,
                               waveFormatEx(parameters)};
    }
    return std::nullopt;
}

bool isText(const char* name) {
    return g_str_has_prefix(name, "text/") || g_str_has_prefix(name, "subpicture/") ||
           g_str_has_prefix(name, "subtitle/") || g_str_has_prefix(name, "application/x-ssa") ||
           g_str_has_prefix(name, "application/x-ass") ||
           g_str_has_prefix(name, "application/x-subtitle");
}

MediaTypeRecord recordFor(const GstCaps* caps, Splitter splitter) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return {};
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const char* name = gst_structure_get_name(s);
    if (hasName(s, "video/x-raw"))
        return rawVideo(s);
    if (g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/"))
        return compressedVideo(s);
    if (hasName(s, "audio/x-raw"))
        return rawAudio(s);
    if (const auto named = mpeg2SplitterAudio(s, splitter))
        return *named;
    if (g_str_has_prefix(name, "audio/"))
        return compressedAudio(s);
    if (isText(name))
        return {MEDIATYPE_Text, GUID_NULL, GUID_NULL, {}};
    return {};
}

void ensureGStreamer() {
    // With the same elements preferred as in the playing pipeline.
    initGStreamer();
}

using DiscovererPtr = std::unique_ptr<GstDiscoverer, GstObjectUnref>;
using DiscovererInfoPtr = std::unique_ptr<GstDiscovererInfo, GstObjectUnref>;
using StreamInfoPtr = std::unique_ptr<GstDiscovererStreamInfo, GstObjectUnref>;

// The sound as the discoverer measured it behind the stream's caps.
AudioParameters measuredSound(const GstDiscovererAudioInfo* info, quint16 formatTag) {
    AudioParameters audio;
    audio.formatTag = formatTag;
    audio.bitsPerSample = quint16(gst_discoverer_audio_info_get_depth(info));
    audio.channels = quint16(gst_discoverer_audio_info_get_channels(info));
    audio.samplesPerSecond = gst_discoverer_audio_info_get_sample_rate(info);
    return audio;
}

// Raw samples in a WAV file come out under the container's own caps
// (audio/x-wav); the discoverer still measured what they are.
MediaTypeRecord rawAudioBehindContainerCaps(const GstDiscovererAudioInfo* info,
                                            const MediaTypeRecord& unmapped) {
    const AudioParameters audio = measuredSound(info, 0x0001);
    return audio.bitsPerSample == 0 ? unmapped : audioRecord(audio);
}

// LPCM tells its rate, channels and sample width in a header of its own, not
// in its caps; its decoder read them.
MediaTypeRecord lpcmAsMeasured(const GstDiscovererAudioInfo* info) {
    return {MEDIATYPE_Audio, MEDIASUBTYPE_DVD_LPCM_AUDIO, FORMAT_WaveFormatEx,
            waveFormatEx(measuredSound(info, 0))};
}

// Containers hold streams; other streams may go on through a parser or a
// nested demuxer. Only where a stream goes no further is it described, as the
// splitter of the container nearest to it would.
void appendLeaves(GstDiscovererStreamInfo* stream, Splitter splitter,
                  QList<MediaTypeRecord>& records) {
    if (GST_IS_DISCOVERER_CONTAINER_INFO(stream)) {
        const CapsPtr container(gst_discoverer_stream_info_get_caps(stream));
        GList* children =
            gst_discoverer_container_info_get_streams(GST_DISCOVERER_CONTAINER_INFO(stream));
        for (GList* child = children; child; child = child->next)
            appendLeaves(static_cast<GstDiscovererStreamInfo*>(child->data),
                         splitterOf(container.get()), records);
        gst_discoverer_stream_info_list_free(children);
        return;
    }
    if (const StreamInfoPtr next{gst_discoverer_stream_info_get_next(stream)}) {
        appendLeaves(next.get(), splitter, records);
        return;
    }
    const CapsPtr caps(gst_discoverer_stream_info_get_caps(stream));
    MediaTypeRecord record = recordFor(caps.get(), splitter);
    if (record.subtype == GUID_NULL && GST_IS_DISCOVERER_AUDIO_INFO(stream))
        record = rawAudioBehindContainerCaps(GST_DISCOVERER_AUDIO_INFO(stream), record);
    else if (record.subtype == MEDIASUBTYPE_DVD_LPCM_AUDIO && GST_IS_DISCOVERER_AUDIO_INFO(stream))
        record = lpcmAsMeasured(GST_DISCOVERER_AUDIO_INFO(stream));
    records.append(record);
}

// decodebin's answer to an offered element (GstAutoplugSelectResult).
constexpr int kAutoplugExpose = 1;

bool isLpcm(const GstCaps* caps) {
    return caps && !gst_caps_is_empty(caps) && !gst_caps_is_any(caps) &&
           std::strstr(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "lpcm");
}

// The streams are known before anything decodes them: the inspection stops
// each stream in front of its decoder, so a file costs a demuxer and its
// parsers instead of a second set of decoders beside the playing graph's.
// LPCM's decoder alone runs: it only reorders samples, and only it reads the
// header that says what they are.
int exposeBeforeDecoders(GstElement*, GstPad*, GstCaps* caps, GstElementFactory* factory,
                         gpointer) {
    return gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER) &&
                   !isLpcm(caps)
               ? kAutoplugExpose
               : 0;
}

// The discoverer's uridecodebin is the parent of the source it reports.
void onSourceSetup(GstDiscoverer*, GstElement* source, gpointer) {
    GstObject* uridecodebin = gst_object_get_parent(GST_OBJECT(source));
    if (!uridecodebin)
        return;
    if (!g_object_get_data(G_OBJECT(uridecodebin), "namido-no-decoders")) {
        g_object_set_data(G_OBJECT(uridecodebin), "namido-no-decoders", GINT_TO_POINTER(1));
        g_signal_connect(uridecodebin, "autoplug-select", G_CALLBACK(exposeBeforeDecoders),
                         nullptr);
    }
    gst_object_unref(uridecodebin);
}

} // namespace

QList<MediaTypeRecord> streamMediaTypes(const QString& path) {
    ensureGStreamer();
    const QByteArray file = NativeFromPath(QFileInfo(path).absoluteFilePath());
    const GCharPtr uri(gst_filename_to_uri(file.constData(), nullptr));
    if (!uri)
        return {};
    const DiscovererPtr discoverer(gst_discoverer_new(kInspectionTimeout, nullptr));
    if (!discoverer)
        return {};
    g_signal_connect(discoverer.get(), "source-setup", G_CALLBACK(onSourceSetup), nullptr);
    const DiscovererInfoPtr info(gst_discoverer_discover_uri(discoverer.get(), uri.get(), nullptr));
    if (!info)
        return {};
    const GstDiscovererResult result = gst_discoverer_info_get_result(info.get());
    // Without a decoder the streams are still known.
    if (result != GST_DISCOVERER_OK && result != GST_DISCOVERER_MISSING_PLUGINS)
        return {};
    QList<MediaTypeRecord> records;
    if (const StreamInfoPtr top{gst_discoverer_info_get_stream_info(info.get())})
        appendLeaves(top.get(), Splitter::ByFormatTag, records);
    return records;
}

MediaTypeRecord mediaTypeFromCaps(const QString& caps, const QString& containerCaps) {
    ensureGStreamer();
    const CapsPtr parsed(gst_caps_from_string(caps.toUtf8().constData()));
    const CapsPtr container(containerCaps.isEmpty()
                                ? nullptr
                                : gst_caps_from_string(containerCaps.toUtf8().constData()));
    return recordFor(parsed.get(), splitterOf(container.get()));
}

} // namespace namido::media
