#pragma once

// The Windows media-type record (AM_MEDIA_TYPE) as published: the major type,
// subtype and format type GUIDs and a little-endian format block laid out as a
// VIDEOINFOHEADER, VIDEOINFOHEADER2 or WAVEFORMATEX. The stream inspector
// describes each stream of a file in this form, so that the published name
// tables apply to it. Plain values only: no GStreamer here.

#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace namido::media {

struct Guid {
    quint32 data1 = 0;
    quint16 data2 = 0;
    quint16 data3 = 0;
    std::array<quint8, 8> data4{};
    friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

struct MediaTypeRecord {
    Guid majorType;
    Guid subtype;
    Guid formatType;
    // The format block; empty when the record carries none.
    QByteArray format;
};

// The subtype made from a FOURCC ('YUY2' as the bytes Y, U, Y, 2 read
// little-endian), and the one made from a wave-format tag: both are the tag or
// FOURCC followed by the fixed tail 0000-0010-8000-00AA00389B71.
constexpr Guid fourccSubtype(quint32 fourcc) {
    return {fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
constexpr Guid waveFormatSubtype(quint16 tag) {
    return fourccSubtype(tag);
}
// A FOURCC from its four characters, first character in the lowest byte.
constexpr quint32 fourcc(const char (&text)[5]) {
    return quint32(quint8(text[0])) | quint32(quint8(text[1])) << 8 |
           quint32(quint8(text[2])) << 16 | quint32(quint8(text[3])) << 24;
}

// Published layouts, byte offsets within each structure.
namespace layout {
constexpr int kBitmapInfoHeaderSize = 40;
constexpr int kBiWidth = 4;        // signed 32-bit
constexpr int kBiHeight = 8;       // signed 32-bit
constexpr int kBiPlanes = 12;      // unsigned 16-bit
constexpr int kBiBitCount = 14;    // unsigned 16-bit
constexpr int kBiCompression = 16; // unsigned 32-bit
// VIDEOINFOHEADER: two RECTs, bit rate, error rate, frame duration, then the
// BITMAPINFOHEADER. VIDEOINFOHEADER2 adds interlace, copy protection, aspect
// ratio and control flags and a reserved word before it.
constexpr int kVideoInfoBitmapHeader = 48;
constexpr int kVideoInfoHeaderSize = kVideoInfoBitmapHeader + kBitmapInfoHeaderSize;
constexpr int kVideoInfo2BitmapHeader = 72;
constexpr int kVideoInfoHeader2Size = kVideoInfo2BitmapHeader + kBitmapInfoHeaderSize;
constexpr int kVideoInfoAvgTimePerFrame = 40; // signed 64-bit, both headers
// MPEG1VIDEOINFO and MPEG2VIDEOINFO begin with the headers above; their
// sequence header of zero length ends them after the fields that follow.
constexpr int kMpeg1VideoInfoSize = kVideoInfoHeaderSize + 12;
constexpr int kMpeg2VideoInfoSize = kVideoInfoHeader2Size + 24;
// WAVEFORMATEX.
constexpr int kWaveFormatTag = 0;      // unsigned 16-bit
constexpr int kWaveChannels = 2;       // unsigned 16-bit
constexpr int kWaveSamplesPerSec = 4;  // unsigned 32-bit
constexpr int kWaveAvgBytesPerSec = 8; // unsigned 32-bit
constexpr int kWaveBlockAlign = 12;    // unsigned 16-bit
constexpr int kWaveBitsPerSample = 14; // unsigned 16-bit
constexpr int kWaveFormatExSize = 18;
} // namespace layout

// Compression values of a BITMAPINFOHEADER that are not FOURCCs.
constexpr quint32 BI_RGB = 0;
constexpr quint32 BI_RLE8 = 1;
constexpr quint32 BI_RLE4 = 2;
constexpr quint32 BI_BITFIELDS = 3;

// Picture and sound parameters that the format blocks carry.
struct VideoParameters {
    qint32 width = 0;
    qint32 height = 0;
    quint16 bitCount = 0;
    quint32 compression = BI_RGB;
    qint64 timePerFrame = 0; // 100-ns units, 0 when unknown
};
struct AudioParameters {
    quint16 formatTag = 0;
    quint16 channels = 0;
    quint32 samplesPerSecond = 0;
    quint16 bitsPerSample = 0;
};

// Format blocks in the published layouts, every other field zero.
QByteArray videoInfoHeader(const VideoParameters& video, int size = layout::kVideoInfoHeaderSize);
QByteArray videoInfoHeader2(const VideoParameters& video, int size = layout::kVideoInfoHeader2Size);
QByteArray waveFormatEx(const AudioParameters& audio);

// Published identifiers, with their published values.
namespace guids {
constexpr Guid fromDirectShowBase(quint32 data1) { // e436ebxx-524f-11ce-9f53-0020af0ba770
    return {data1, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
}
constexpr Guid fromAnalogBase(quint32 data1) { // 0482ddxx-7817-11cf-8a03-00aa006ecb65
    return {data1, 0x7817, 0x11CF, {0x8A, 0x03, 0x00, 0xAA, 0x00, 0x6E, 0xCB, 0x65}};
}
constexpr Guid fromMpeg2Base(quint32 data1) { // e06d80xx-db46-11cf-b4d1-00805f6cbbea
    return {data1, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
}
constexpr Guid fromFormatBase(quint32 data1) { // 05589fxx-c356-11ce-bf01-00aa0055595a
    return {data1, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
}
constexpr Guid fromLine21Base(quint32 data1) { // 6e8d4axx-310c-11d0-b79a-00aa003767a7
    return {data1, 0x310C, 0x11D0, {0xB7, 0x9A, 0x00, 0xAA, 0x00, 0x37, 0x67, 0xA7}};
}
constexpr Guid fromDssBase(quint32 data1, quint16 data2, quint16 data3) { // ...-bad9-00609744111a
    return {data1, data2, data3, {0xBA, 0xD9, 0x00, 0x60, 0x97, 0x44, 0x11, 0x1A}};
}

constexpr Guid GUID_NULL{};

// Major types.
constexpr Guid MEDIATYPE_AnalogAudio = fromAnalogBase(0x0482DEE1);
constexpr Guid MEDIATYPE_AnalogVideo = fromAnalogBase(0x0482DDE1);
constexpr Guid MEDIATYPE_Audio = fourccSubtype(fourcc("auds"));
constexpr Guid MEDIATYPE_AUXLine21Data = {
    0x670AEA80, 0x3A82, 0x11D0, {0xB7, 0x9B, 0x00, 0xAA, 0x00, 0x37, 0x67, 0xA7}};
constexpr Guid MEDIATYPE_File = fourccSubtype(fourcc("file"));
constexpr Guid MEDIATYPE_Interleaved = fourccSubtype(fourcc("iavs"));
// Published with its letters in reading order, not as a FOURCC.
constexpr Guid MEDIATYPE_LMRT = fourccSubtype(0x74726C6D);
constexpr Guid MEDIATYPE_Midi = fourccSubtype(fourcc("mids"));
constexpr Guid MEDIATYPE_MPEG2_PES = fromMpeg2Base(0xE06D8020);
constexpr Guid MEDIATYPE_ScriptCommand = fourccSubtype(0x73636D64); // as LMRT
constexpr Guid MEDIATYPE_Stream = fromDirectShowBase(0xE436EB83);
constexpr Guid MEDIATYPE_Text = fourccSubtype(fourcc("txts"));
constexpr Guid MEDIATYPE_Timecode = fromAnalogBase(0x0482DEE3);
constexpr Guid MEDIATYPE_URL_STREAM = fourccSubtype(fourcc("urls"));
constexpr Guid MEDIATYPE_Video = fourccSubtype(fourcc("vids"));

// Subtypes.
constexpr Guid MEDIASUBTYPE_CLPL = fourccSubtype(fourcc("CLPL"));
constexpr Guid MEDIASUBTYPE_YUYV = fourccSubtype(fourcc("YUYV"));
constexpr Guid MEDIASUBTYPE_IYUV = fourccSubtype(fourcc("IYUV"));
constexpr Guid MEDIASUBTYPE_YVU9 = fourccSubtype(fourcc("YVU9"));
constexpr Guid MEDIASUBTYPE_Y411 = fourccSubtype(fourcc("Y411"));
constexpr Guid MEDIASUBTYPE_Y41P = fourccSubtype(fourcc("Y41P"));
constexpr Guid MEDIASUBTYPE_YUY2 = fourccSubtype(fourcc("YUY2"));
constexpr Guid MEDIASUBTYPE_YVYU = fourccSubtype(fourcc("YVYU"));
constexpr Guid MEDIASUBTYPE_UYVY = fourccSubtype(fourcc("UYVY"));
constexpr Guid MEDIASUBTYPE_Y211 = fourccSubtype(fourcc("Y211"));
constexpr Guid MEDIASUBTYPE_YV12 = fourccSubtype(fourcc("YV12"));
constexpr Guid MEDIASUBTYPE_CLJR = fourccSubtype(fourcc("CLJR"));
constexpr Guid MEDIASUBTYPE_IF09 = fourccSubtype(fourcc("IF09"));
constexpr Guid MEDIASUBTYPE_CPLA = fourccSubtype(fourcc("CPLA"));
constexpr Guid MEDIASUBTYPE_MJPG = fourccSubtype(fourcc("MJPG"));
constexpr Guid MEDIASUBTYPE_TVMJ = fourccSubtype(fourcc("TVMJ"));
constexpr Guid MEDIASUBTYPE_WAKE = fourccSubtype(fourcc("WAKE"));
constexpr Guid MEDIASUBTYPE_CFCC = fourccSubtype(fourcc("CFCC"));
constexpr Guid MEDIASUBTYPE_IJPG = fourccSubtype(fourcc("IJPG"));
constexpr Guid MEDIASUBTYPE_Plum = fourccSubtype(fourcc("Plum"));
constexpr Guid MEDIASUBTYPE_DVCS = fourccSubtype(fourcc("DVCS"));
constexpr Guid MEDIASUBTYPE_DVSD = fourccSubtype(fourcc("DVSD"));
constexpr Guid MEDIASUBTYPE_MDVF = fourccSubtype(fourcc("MDVF"));
constexpr Guid MEDIASUBTYPE_RGB1 = fromDirectShowBase(0xE436EB78);
constexpr Guid MEDIASUBTYPE_RGB4 = fromDirectShowBase(0xE436EB79);
constexpr Guid MEDIASUBTYPE_RGB8 = fromDirectShowBase(0xE436EB7A);
constexpr Guid MEDIASUBTYPE_RGB565 = fromDirectShowBase(0xE436EB7B);
constexpr Guid MEDIASUBTYPE_RGB555 = fromDirectShowBase(0xE436EB7C);
constexpr Guid MEDIASUBTYPE_RGB24 = fromDirectShowBase(0xE436EB7D);
constexpr Guid MEDIASUBTYPE_RGB32 = fromDirectShowBase(0xE436EB7E);
constexpr Guid MEDIASUBTYPE_ARGB32 = {
    0x773C9AC0, 0x3274, 0x11D0, {0xB7, 0x24, 0x00, 0xAA, 0x00, 0x6C, 0x1A, 0x01}};
constexpr Guid MEDIASUBTYPE_Overlay = fromDirectShowBase(0xE436EB7F);
constexpr Guid MEDIASUBTYPE_MPEG1Packet = fromDirectShowBase(0xE436EB80);
constexpr Guid MEDIASUBTYPE_MPEG1Payload = fromDirectShowBase(0xE436EB81);
constexpr Guid MEDIASUBTYPE_MPEG1AudioPayload = waveFormatSubtype(0x0050);
constexpr Guid MEDIASUBTYPE_MPEG1System = fromDirectShowBase(0xE436EB84);
constexpr Guid MEDIASUBTYPE_MPEG1VideoCD = fromDirectShowBase(0xE436EB85);
constexpr Guid MEDIASUBTYPE_MPEG1Video = fromDirectShowBase(0xE436EB86);
constexpr Guid MEDIASUBTYPE_MPEG1Audio = fromDirectShowBase(0xE436EB87);
constexpr Guid MEDIASUBTYPE_Avi = fromDirectShowBase(0xE436EB88);
constexpr Guid MEDIASUBTYPE_Asf = {
    0x3DB80F90, 0x9412, 0x11D1, {0xAD, 0xED, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x99}};
constexpr Guid MEDIASUBTYPE_QTMovie = fromDirectShowBase(0xE436EB89);
constexpr Guid MEDIASUBTYPE_QTRpza = fourccSubtype(fourcc("rpza"));
constexpr Guid MEDIASUBTYPE_QTSmc = fourccSubtype(fourcc("smc "));
constexpr Guid MEDIASUBTYPE_QTRle = fourccSubtype(fourcc("rle "));
constexpr Guid MEDIASUBTYPE_QTJpeg = fourccSubtype(fourcc("jpeg"));
constexpr Guid MEDIASUBTYPE_PCMAudio_Obsolete = fromDirectShowBase(0xE436EB8A);
constexpr Guid MEDIASUBTYPE_PCM = waveFormatSubtype(0x0001);
constexpr Guid MEDIASUBTYPE_WAVE = fromDirectShowBase(0xE436EB8B);
constexpr Guid MEDIASUBTYPE_AU = fromDirectShowBase(0xE436EB8C);
constexpr Guid MEDIASUBTYPE_AIFF = fromDirectShowBase(0xE436EB8D);
constexpr Guid MEDIASUBTYPE_dvsd = fourccSubtype(fourcc("dvsd"));
constexpr Guid MEDIASUBTYPE_dvhd = fourccSubtype(fourcc("dvhd"));
constexpr Guid MEDIASUBTYPE_dvsl = fourccSubtype(fourcc("dvsl"));
constexpr Guid MEDIASUBTYPE_Line21_BytePair = fromLine21Base(0x6E8D4A22);
constexpr Guid MEDIASUBTYPE_Line21_GOPPacket = fromLine21Base(0x6E8D4A23);
constexpr Guid MEDIASUBTYPE_Line21_VBIRawData = fromLine21Base(0x6E8D4A24);
constexpr Guid MEDIASUBTYPE_DRM_Audio = waveFormatSubtype(0x0009);
constexpr Guid MEDIASUBTYPE_IEEE_FLOAT = waveFormatSubtype(0x0003);
constexpr Guid MEDIASUBTYPE_DOLBY_AC3_SPDIF = waveFormatSubtype(0x0092);
constexpr Guid MEDIASUBTYPE_RAW_SPORT = waveFormatSubtype(0x0240);
constexpr Guid MEDIASUBTYPE_SPDIF_TAG_241h = waveFormatSubtype(0x0241);
constexpr Guid MEDIASUBTYPE_DssVideo = fromDssBase(0xA0AF4F81, 0xE163, 0x11D0);
constexpr Guid MEDIASUBTYPE_DssAudio = fromDssBase(0xA0AF4F82, 0xE163, 0x11D0);
constexpr Guid MEDIASUBTYPE_VPVideo = fromDssBase(0x5A9B6A40, 0x1A22, 0x11D1);
constexpr Guid MEDIASUBTYPE_VPVBI = fromDssBase(0x5A9B6A41, 0x1A22, 0x11D1);
constexpr Guid MEDIASUBTYPE_AnalogVideo_NTSC_M = fromAnalogBase(0x0482DDE2);
constexpr Guid MEDIASUBTYPE_AnalogVideo_PAL_B = fromAnalogBase(0x0482DDE5);
constexpr Guid MEDIASUBTYPE_AnalogVideo_PAL_D = fromAnalogBase(0x0482DDE6);
constexpr Guid MEDIASUBTYPE_AnalogVideo_PAL_G = fromAnalogBase(0x0482DDE7);
constexpr Guid MEDIASUBTYPE_AnalogVideo_PAL_H = fromAnalogBase(0x0482DDE8);
constexpr Guid MEDIASUBTYPE_AnalogVideo_PAL_I = fromAnalogBase(0x0482DDE9);
constexpr Guid MEDIASUBTYPE_AnalogVideo_PAL_M = fromAnalogBase(0x0482DDEA);
constexpr Guid MEDIASUBTYPE_AnalogVideo_PAL_N = fromAnalogBase(0x0482DDEB);
constexpr Guid MEDIASUBTYPE_AnalogVideo_PAL_N_COMBO = fromAnalogBase(0x0482DDEC);
constexpr Guid MEDIASUBTYPE_AnalogVideo_SECAM_B = fromAnalogBase(0x0482DDF0);
constexpr Guid MEDIASUBTYPE_AnalogVideo_SECAM_D = fromAnalogBase(0x0482DDF1);
constexpr Guid MEDIASUBTYPE_AnalogVideo_SECAM_G = fromAnalogBase(0x0482DDF2);
constexpr Guid MEDIASUBTYPE_AnalogVideo_SECAM_H = fromAnalogBase(0x0482DDF3);
constexpr Guid MEDIASUBTYPE_AnalogVideo_SECAM_K = fromAnalogBase(0x0482DDF4);
constexpr Guid MEDIASUBTYPE_AnalogVideo_SECAM_K1 = fromAnalogBase(0x0482DDF5);
constexpr Guid MEDIASUBTYPE_AnalogVideo_SECAM_L = fromAnalogBase(0x0482DDF6);
constexpr Guid MEDIASUBTYPE_MPEG2_VIDEO = fromMpeg2Base(0xE06D8026);
constexpr Guid MEDIASUBTYPE_MPEG2_PROGRAM = fromMpeg2Base(0xE06D8022);
constexpr Guid MEDIASUBTYPE_MPEG2_TRANSPORT = fromMpeg2Base(0xE06D8023);
constexpr Guid MEDIASUBTYPE_MPEG2_AUDIO = fromMpeg2Base(0xE06D802B);
constexpr Guid MEDIASUBTYPE_DOLBY_AC3 = fromMpeg2Base(0xE06D802C);
constexpr Guid MEDIASUBTYPE_DVD_SUBPICTURE = fromMpeg2Base(0xE06D802D);
constexpr Guid MEDIASUBTYPE_DVD_LPCM_AUDIO = fromMpeg2Base(0xE06D8032);
constexpr Guid MEDIASUBTYPE_DTS = fromMpeg2Base(0xE06D8033);
constexpr Guid MEDIASUBTYPE_SDDS = fromMpeg2Base(0xE06D8034);
constexpr Guid MEDIASUBTYPE_DVD_NAVIGATION_PCI = fromMpeg2Base(0xE06D802F);
constexpr Guid MEDIASUBTYPE_DVD_NAVIGATION_DSI = fromMpeg2Base(0xE06D8030);
constexpr Guid MEDIASUBTYPE_DVD_NAVIGATION_PROVIDER = fromMpeg2Base(0xE06D8031);
constexpr Guid MEDIASUBTYPE_MP42 = fourccSubtype(fourcc("MP42"));
constexpr Guid MEDIASUBTYPE_DIVX = fourccSubtype(fourcc("DIVX"));
constexpr Guid MEDIASUBTYPE_VOXWARE_MetaSound = waveFormatSubtype(0x0075);

// Format types.
constexpr Guid FORMAT_VideoInfo = fromFormatBase(0x05589F80);
constexpr Guid FORMAT_VideoInfo2 = {
    0xF72A76A0, 0xEB0A, 0x11D0, {0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
constexpr Guid FORMAT_WaveFormatEx = fromFormatBase(0x05589F81);
constexpr Guid FORMAT_MPEGVideo = fromFormatBase(0x05589F82);
constexpr Guid FORMAT_MPEGStreams = fromFormatBase(0x05589F83);
constexpr Guid FORMAT_DvInfo = fromFormatBase(0x05589F84);
constexpr Guid FORMAT_MPEG2Video = fromMpeg2Base(0xE06D80E3);
constexpr Guid FORMAT_DolbyAC3 = fromMpeg2Base(0xE06D80E4);
constexpr Guid FORMAT_MPEG2Audio = fromMpeg2Base(0xE06D80E5);
constexpr Guid FORMAT_DVD_LPCMAudio = fromMpeg2Base(0xE06D80E6);
} // namespace guids

} // namespace namido::media
