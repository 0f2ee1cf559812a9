/*
 * Builds the text from three parts joined by colons: major type, subtype and format. The first two
 * are looked up by GUID in constant tables; the format type decides whether the third is a fixed
 * name or is read from the raw format block at known offsets. Each reader checks the block's
 * length before touching a field, so a short block shortens the text and raises no error. No state
 * is kept between calls.
 */
#include "tools/MediaTypeDescription.h"

#include <QtEndian>

#include <optional>
#include <span>

namespace namido {

namespace {

using namespace media::guids;
using media::Guid;
namespace layout = media::layout;

// A row of a lookup table. The text is converted as Latin-1, so it must hold no UTF-8 sequences.
struct GuidName {
    Guid guid;
    const char* text;
};

// Searched in this order; the first match names the GUID.
constexpr GuidName kMajorTypes[] = {
    {MEDIATYPE_AnalogAudio, "AnalogAudio"},
    {MEDIATYPE_AnalogVideo, "Analogvideo"},
    {MEDIATYPE_Audio, "Audio"},
    {MEDIATYPE_AUXLine21Data, "AUXLine21Data"},
    {MEDIATYPE_File, "File"},
    {MEDIATYPE_Interleaved, "Interleaved"},
    {MEDIATYPE_LMRT, "LMRT"},
    {MEDIATYPE_Midi, "Midi"},
    {MEDIATYPE_MPEG2_PES, "MPEG2_PES"},
    {MEDIATYPE_ScriptCommand, "ScriptCommand"},
    {MEDIATYPE_Stream, "Stream"},
    {MEDIATYPE_Text, "Text"},
    {MEDIATYPE_Timecode, "Timecode"},
    {MEDIATYPE_URL_STREAM, "URL_STREAM"},
    {MEDIATYPE_Video, "Video"},
};

// The texts are not always the constants' names: MEDIASUBTYPE_MP42 gives "MS-MPEG4", the DVD
// navigation types lose their prefix, and MEDIASUBTYPE_dvsd ends in an underscore that sets it
// apart from "DVSD" by more than case. A new row therefore needs its text chosen, not derived.
constexpr GuidName kSubtypes[] = {
    {MEDIASUBTYPE_CLPL, "CLPL"},
    {MEDIASUBTYPE_YUYV, "YUYV"},
    {MEDIASUBTYPE_IYUV, "IYUV"},
    {MEDIASUBTYPE_YVU9, "YVU9"},
    {MEDIASUBTYPE_Y411, "Y411"},
    {MEDIASUBTYPE_Y41P, "Y41P"},
    {MEDIASUBTYPE_YUY2, "YUY2"},
    {MEDIASUBTYPE_YVYU, "YVYU"},
    {MEDIASUBTYPE_UYVY, "UYVY"},
    {MEDIASUBTYPE_Y211, "Y211"},
    {MEDIASUBTYPE_YV12, "YV12"},
    {MEDIASUBTYPE_CLJR, "CLJR"},
    {MEDIASUBTYPE_IF09, "IF09"},
    {MEDIASUBTYPE_CPLA, "CPLA"},
    {MEDIASUBTYPE_MJPG, "MJPG"},
    {MEDIASUBTYPE_TVMJ, "TVMJ"},
    {MEDIASUBTYPE_WAKE, "WAKE"},
    {MEDIASUBTYPE_CFCC, "CFCC"},
    {MEDIASUBTYPE_IJPG, "IJPG"},
    {MEDIASUBTYPE_Plum, "Plum"},
    {MEDIASUBTYPE_DVCS, "DVCS"},
    {MEDIASUBTYPE_DVSD, "DVSD"},
    {MEDIASUBTYPE_MDVF, "MDVF"},
    {MEDIASUBTYPE_RGB1, "RGB1"},
    {MEDIASUBTYPE_RGB4, "RGB4"},
    {MEDIASUBTYPE_RGB8, "RGB8"},
    {MEDIASUBTYPE_RGB565, "RGB565"},
    {MEDIASUBTYPE_RGB555, "RGB555"},
    {MEDIASUBTYPE_RGB24, "RGB24"},
    {MEDIASUBTYPE_RGB32, "RGB32"},
    {MEDIASUBTYPE_ARGB32, "ARGB32"},
    {MEDIASUBTYPE_Overlay, "Overlay"},
    {MEDIASUBTYPE_MPEG1Packet, "MPEG1Packet"},
    {MEDIASUBTYPE_MPEG1Payload, "MPEG1Payload"},
    {MEDIASUBTYPE_MPEG1AudioPayload, "MPEG1AudioPayload"},
    {MEDIASUBTYPE_MPEG1System, "MPEG1System"},
    {MEDIASUBTYPE_MPEG1VideoCD, "MPEG1VideoCD"},
    {MEDIASUBTYPE_MPEG1Video, "MPEG1Video"},
    {MEDIASUBTYPE_MPEG1Audio, "MPEG1Audio"},
    {MEDIASUBTYPE_Avi, "Avi"},
    {MEDIASUBTYPE_Asf, "Asf"},
    {MEDIASUBTYPE_QTMovie, "QTMovie"},
    {MEDIASUBTYPE_QTRpza, "QTRpza"},
    {MEDIASUBTYPE_QTSmc, "QTSmc"},
    {MEDIASUBTYPE_QTRle, "QTRle"},
    {MEDIASUBTYPE_QTJpeg, "QTJpeg"},
    {MEDIASUBTYPE_PCMAudio_Obsolete, "PCMAudio_Obsolete"},
    {MEDIASUBTYPE_PCM, "PCM"},
    {MEDIASUBTYPE_WAVE, "WAVE"},
    {MEDIASUBTYPE_AU, "AU"},
    {MEDIASUBTYPE_AIFF, "AIFF"},
    {MEDIASUBTYPE_dvsd, "dvsd_"},
    {MEDIASUBTYPE_dvhd, "dvhd"},
    {MEDIASUBTYPE_dvsl, "dvsl"},
    {MEDIASUBTYPE_Line21_BytePair, "Line21_BytePair"},
    {MEDIASUBTYPE_Line21_GOPPacket, "Line21_GOPPacket"},
    {MEDIASUBTYPE_Line21_VBIRawData, "Line21_VBIRawData"},
    {MEDIASUBTYPE_DRM_Audio, "DRM_Audio"},
    {MEDIASUBTYPE_IEEE_FLOAT, "IEEE_FLOAT"},
    {MEDIASUBTYPE_DOLBY_AC3_SPDIF, "DOLBY_AC3_SPDIF"},
    {MEDIASUBTYPE_RAW_SPORT, "RAW_SPORT"},
    {MEDIASUBTYPE_SPDIF_TAG_241h, "SPDIF_TAG_241h"},
    {MEDIASUBTYPE_DssVideo, "DssVideo"},
    {MEDIASUBTYPE_DssAudio, "DssAudio"},
    {MEDIASUBTYPE_VPVideo, "VPVideo"},
    {MEDIASUBTYPE_VPVBI, "VPVBI"},
    {MEDIASUBTYPE_AnalogVideo_NTSC_M, "AnalogVideo_NTSC_M"},
    {MEDIASUBTYPE_AnalogVideo_PAL_B, "AnalogVideo_PAL_B"},
    {MEDIASUBTYPE_AnalogVideo_PAL_D, "AnalogVideo_PAL_D"},
    {MEDIASUBTYPE_AnalogVideo_PAL_G, "AnalogVideo_PAL_G"},
    {MEDIASUBTYPE_AnalogVideo_PAL_H, "AnalogVideo_PAL_H"},
    {MEDIASUBTYPE_AnalogVideo_PAL_I, "AnalogVideo_PAL_I"},
    {MEDIASUBTYPE_AnalogVideo_PAL_M, "AnalogVideo_PAL_M"},
    {MEDIASUBTYPE_AnalogVideo_PAL_N, "AnalogVideo_PAL_N"},
    {MEDIASUBTYPE_AnalogVideo_PAL_N_COMBO, "AnalogVideo_PAL_N_COMBO"},
    {MEDIASUBTYPE_AnalogVideo_SECAM_B, "AnalogVideo_SECAM_B"},
    {MEDIASUBTYPE_AnalogVideo_SECAM_D, "AnalogVideo_SECAM_D"},
    {MEDIASUBTYPE_AnalogVideo_SECAM_G, "AnalogVideo_SECAM_G"},
    {MEDIASUBTYPE_AnalogVideo_SECAM_H, "AnalogVideo_SECAM_H"},
    {MEDIASUBTYPE_AnalogVideo_SECAM_K, "AnalogVideo_SECAM_K"},
    {MEDIASUBTYPE_AnalogVideo_SECAM_K1, "AnalogVideo_SECAM_K1"},
    {MEDIASUBTYPE_AnalogVideo_SECAM_L, "AnalogVideo_SECAM_L"},
    {MEDIASUBTYPE_MPEG2_VIDEO, "MPEG2_VIDEO"},
    {MEDIASUBTYPE_MPEG2_PROGRAM, "MPEG2_PROGRAM"},
    {MEDIASUBTYPE_MPEG2_TRANSPORT, "MPEG2_TRANSPORT"},
    {MEDIASUBTYPE_MPEG2_AUDIO, "MPEG2_AUDIO"},
    {MEDIASUBTYPE_DOLBY_AC3, "DOLBY_AC3"},
    {MEDIASUBTYPE_DVD_SUBPICTURE, "DVD_SUBPICTURE"},
    {MEDIASUBTYPE_DVD_LPCM_AUDIO, "DVD_LPCM_AUDIO"},
    {MEDIASUBTYPE_DTS, "DTS"},
    {MEDIASUBTYPE_SDDS, "SDDS"},
    {MEDIASUBTYPE_DVD_NAVIGATION_PCI, "PCI"},
    {MEDIASUBTYPE_DVD_NAVIGATION_DSI, "DSI"},
    {MEDIASUBTYPE_DVD_NAVIGATION_PROVIDER, "PROVIDER"},
    {MEDIASUBTYPE_MP42, "MS-MPEG4"},
    {MEDIASUBTYPE_DIVX, "DIVX"},
    {MEDIASUBTYPE_VOXWARE_MetaSound, "VOXWARE_MetaSound"},
};

// Format types whose part of the line is a fixed name.
constexpr GuidName kNamedFormats[] = {
    {FORMAT_DvInfo, "DvInfo"},
    {FORMAT_MPEGStreams, "MPEGStreams"},
    {FORMAT_DolbyAC3, "DolbyAC3"},
    {FORMAT_MPEG2Audio, "MPEG2Audio"},
    {FORMAT_DVD_LPCMAudio, "DVD_LPCMAudio"},
};

// A row for the 16-bit format tag at the head of a wave format block, which is a plain number and
// not a GUID.
struct TagName {
    quint16 tag;
    const char* text;
};

// A text does not identify its tag: 0x0062 and 0x0075 both give "VOXWARE". The rows ascend by tag,
// but tagName scans from the start and does not depend on that order.
constexpr TagName kWaveFormatTags[] = {
    {0x0001, "PCM"},
    {0x0002, "ADPCM"},
    {0x0003, "IEEE_FLOAT"},
    {0x0005, "IBM_CVSD"},
    {0x0006, "ALAW"},
    {0x0007, "MULAW"},
    {0x0010, "OKI_ADPCM"},
    {0x0011, "DVI_ADPCM"},
    {0x0012, "MEDIASPACE_ADPCM"},
    {0x0013, "SIERRA_ADPCM"},
    {0x0014, "G723_ADPCM"},
    {0x0015, "DIGISTD"},
    {0x0016, "DIGIFIX"},
    {0x0017, "DIALOGIC_OKI_ADPCM"},
    {0x0018, "MEDIAVISION_ADPCM"},
    {0x0020, "YAMAHA_ADPCM"},
    {0x0021, "SONARC"},
    {0x0022, "DSPGROUP_TRUESPEECH"},
    {0x0023, "ECHOSC1"},
    {0x0024, "AUDIOFILE_AF36"},
    {0x0025, "APTX"},
    {0x0026, "AUDIOFILE_AF10"},
    {0x0030, "DOLBY_AC2"},
    {0x0031, "GSM610"},
    {0x0032, "MSNAUDIO"},
    {0x0033, "ANTEX_ADPCME"},
    {0x0034, "CONTROL_RES_VQLPC"},
    {0x0035, "DIGIREAL"},
    {0x0036, "DIGIADPCM"},
    {0x0037, "CONTROL_RES_CR10"},
    {0x0038, "NMS_VBXADPCM"},
    {0x0039, "CS_IMAADPCM"},
    {0x003A, "ECHOSC3"},
    {0x003B, "ROCKWELL_ADPCM"},
    {0x003C, "ROCKWELL_DIGITALK"},
    {0x003D, "XEBEC"},
    {0x0040, "G721_ADPCM"},
    {0x0041, "G728_CELP"},
    {0x0050, "MPEG"},
    {0x0055, "MPEGLAYER3"},
    {0x0060, "CIRRUS"},
    {0x0061, "ESPCM"},
    {0x0062, "VOXWARE"},
    {0x0063, "CANOPUS_ATRAC"},
    {0x0064, "G726_ADPCM"},
    {0x0065, "G722_ADPCM"},
    {0x0066, "DSAT"},
    {0x0067, "DSAT_DISPLAY"},
    {0x0075, "VOXWARE"},
    {0x0080, "SOFTSOUND"},
    {0x0100, "RHETOREX_ADPCM"},
    {0x0200, "CREATIVE_ADPCM"},
    {0x0202, "CREATIVE_FASTSPEECH8"},
    {0x0203, "CREATIVE_FASTSPEECH10"},
    {0x0220, "QUARTERDECK"},
    {0x0300, "FM_TOWNS_SND"},
    {0x0400, "BTV_DIGITAL"},
    {0x1000, "OLIGSM"},
    {0x1001, "OLIADPCM"},
    {0x1002, "OLICELP"},
    {0x1003, "OLISBC"},
    {0x1004, "OLIOPR"},
    {0x1100, "LH_CODEC"},
    {0x1400, "NORRIS"},
};

// Major types and subtypes not in their tables; format types and tags not in theirs.
constexpr char kUnknownType[] = "UnKnown ";
// Differs from kUnknownType in its small k and in having no trailing space, so a record with
// nothing recognised reads "UnKnown :UnKnown :Unknown".
constexpr char kUnknownFormat[] = "Unknown";

// Takes a span so that tables of different lengths share one search. The fallback is the word for
// types; formatPart needs the other word and so walks its table itself.
QString nameOf(std::span<const GuidName> table, const Guid& guid) {
    for (const GuidName& entry : table) {
        if (entry.guid == guid)
            return QString::fromLatin1(entry.text);
    }
    return QString::fromLatin1(kUnknownType);
}

// Tag 0x0055 gives "MPEGLAYER3"; 0xFFFE has no row and gives "Unknown".
QString tagName(quint16 tag) {
    for (const TagName& entry : kWaveFormatTags) {
        if (entry.tag == tag)
            return QString::fromLatin1(entry.text);
    }
    return QString::fromLatin1(kUnknownFormat);
}

// Reads through a byte pointer, so the field may lie at any offset without alignment, and the
// result is the same on a big-endian host. The offset is not checked here: the caller must first
// have passed holds() with a structure size that covers the whole field.
template <typename T> T read(const QByteArray& block, int offset) {
    return qFromLittleEndian<T>(block.constData() + offset);
}

// A format block shorter than the structure its format type names is treated
// as absent: nothing is read past its end.
bool holds(const QByteArray& block, int structureSize) {
    // A longer block passes too, because further data, such as a palette or codec settings, may
    // follow the structure.
    return block.size() >= structureSize;
}

// Gives a word for the four numeric codes and otherwise spells the value out as a character code.
QString compressionName(quint32 compression) {
    switch (compression) {
    // These codes are small numbers, not characters. The loop below would turn them into control
    // characters or an empty name, so they are caught first.
    case media::BI_RGB:
        return QStringLiteral("RGB");
    case media::BI_RLE8:
        return QStringLiteral("RLE8");
    case media::BI_RLE4:
        return QStringLiteral("RLE4");
    case media::BI_BITFIELDS:
        return QStringLiteral("BITFIELDS");
    default:
        break;
    }
    QString name;
    // The lowest byte is the first character: 0x32315659 yields 0x59, 0x56, 0x31 and 0x32 in turn,
    // which is "YV12".
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char((compression >> shift) & 0xFF);
        // A zero byte ends the name, so a code of fewer than four characters puts no null
        // characters into the line: 0x00005659 gives "YV".
        if (c == '\0')
            break;
        name += QLatin1Char(c);
    }
    return name;
}

// The second argument is where the bitmap header starts inside the block, and the field offsets
// are counted from there; this lets one function serve both video header layouts. The structure
// size must reach past the last field read.
QString videoPart(const QByteArray& block, int bitmapHeader, int structureSize) {
    QString part = QStringLiteral(" ");
    // The space is returned even when the block is too short, so such a line ends like
    // "Video:YV12: ".
    if (!holds(block, structureSize))
        return part;
    // Width and height are signed and printed as stored, so a height of -480, which marks a
    // top-down picture, reads "720X-480".
    return part +
           QStringLiteral("%1 %2X%3, %4 bits")
               .arg(compressionName(read<quint32>(block, bitmapHeader + layout::kBiCompression)))
               .arg(read<qint32>(block, bitmapHeader + layout::kBiWidth))
               .arg(read<qint32>(block, bitmapHeader + layout::kBiHeight))
               .arg(read<quint16>(block, bitmapHeader + layout::kBiBitCount));
}

// Unlike the video part this has no leading space, and a block that is too short gives an empty
// text, leaving the line to end at its second colon.
QString audioPart(const QByteArray& block) {
    if (!holds(block, layout::kWaveFormatExSize))
        return QString();
    // The numbers are printed as stored, zero included: an MP3 stream that states no sample size
    // reads "MPEGLAYER3, 44100 Hz, 0 Bits, 2 Ch".
    return tagName(read<quint16>(block, layout::kWaveFormatTag)) +
           QStringLiteral(", %1 Hz, %2 Bits, %3 Ch")
               .arg(read<quint32>(block, layout::kWaveSamplesPerSec))
               .arg(read<quint16>(block, layout::kWaveBitsPerSample))
               .arg(read<quint16>(block, layout::kWaveChannels));
}

// Chooses the reader by format type alone; the major type is not consulted, so the parts of a line
// can disagree if the record does.
QString formatPart(const media::MediaTypeRecord& type) {
    const Guid& format = type.formatType;
    // An MPEG-1 video block begins with the plain video header, so the same offsets fit both. Only
    // that leading part has to be present, not the sequence header after it.
    if (format == FORMAT_VideoInfo || format == FORMAT_MPEGVideo)
        return videoPart(type.format, layout::kVideoInfoBitmapHeader, layout::kVideoInfoHeaderSize);
    // The same holds for MPEG-2 video and the second, larger header, whose bitmap header starts at
    // a different offset.
    if (format == FORMAT_VideoInfo2 || format == FORMAT_MPEG2Video)
        return videoPart(type.format, layout::kVideoInfo2BitmapHeader,
                         layout::kVideoInfoHeader2Size);
    if (format == FORMAT_WaveFormatEx)
        return audioPart(type.format);
    // For these types the block is never looked at, so its length does not matter.
    for (const GuidName& entry : kNamedFormats) {
        if (entry.guid == format)
            return QString::fromLatin1(entry.text);
    }
    return QString::fromLatin1(kUnknownFormat);
}

} // namespace

// Both colons are written whatever the parts contain, so an empty format part still leaves the
// major type and subtype in their places.
QString MediaTypeDescription(const media::MediaTypeRecord& type) {
    return nameOf(kMajorTypes, type.majorType) + QLatin1Char(':') +
           nameOf(kSubtypes, type.subtype) + QLatin1Char(':') + formatPart(type);
}

} // namespace namido
