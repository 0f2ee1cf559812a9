// The media type descriptions: each name table row, the fallbacks and the
// worked examples, from records whose GUIDs are written here in their
// published text form.
#include "tools/MediaTypeDescription.h"
#include "fixtures.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <string>

namespace namido {
namespace {

using media::Guid;
using media::MediaTypeRecord;
namespace layout = media::layout;

// QUuid parses the text whatever the case of its hex digits and has the fields of a GUID: one
// 32-bit number, two 16-bit numbers and eight single bytes. They are copied field by field, so
// byte order plays no part: kVideo gives 0x73646976, 0x0000, 0x0010 and the bytes 80 00 00 aa 00
// 38 9b 71. A text that does not parse gives the null value and is reported; the check is not
// fatal, so the caller still gets a GUID, all zeros.
Guid guid(const char* text) {
    const QUuid uuid(QString::fromLatin1(text));
    EXPECT_FALSE(uuid.isNull()) << text;
    Guid g{uuid.data1, uuid.data2, uuid.data3, {}};
    for (int i = 0; i < 8; ++i)
        g.data4[i] = uuid.data4[i];
    return g;
}

// The FOURCC and wave-format rule: the code in the first field, then 0000-0010-8000-00AA00389B71.
std::string derived(const char (&fourcc)[5]) {
    // A FOURCC has its first letter in the lowest byte, so the letters are printed last to first:
    // YV12 is 59 56 31 32 in ASCII and becomes 32315659-0000-0010-8000-00aa00389b71. The parameter
    // is an array of five, so only a literal of four characters and its closing zero fits; the
    // space in "smc " is one of the four. The 36 characters of the text and its zero fit the 40
    // bytes.
    char text[40];
    // The casts keep a char above 0x7f from being sign-extended, which would print more than two
    // digits.
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-0000-0010-8000-00aa00389b71",
                  quint8(fourcc[3]), quint8(fourcc[2]), quint8(fourcc[1]), quint8(fourcc[0]));
    return text;
}
// The tag is padded to the eight digits of the first field: 0x0055 gives
// 00000055-0000-0010-8000-00aa00389b71. An integer argument can only reach this overload, as the
// other one takes an array.
std::string derived(quint16 tag) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-0010-8000-00aa00389b71", tag);
    return text;
}

// The mixed case of the hex digits makes no difference once guid() has parsed them. videoBlock
// compares the texts themselves, so it has to be given one of these constants and not another
// spelling of the same GUID.
const char* const kVideo = "73646976-0000-0010-8000-00AA00389B71";
const char* const kAudio = "73647561-0000-0010-8000-00AA00389B71";
const char* const kVideoInfo = "05589f80-c356-11ce-bf01-00aa0055595a";
const char* const kVideoInfo2 = "F72A76A0-EB0A-11d0-ACE4-0000C0CC16BA";
const char* const kWaveFormatEx = "05589f81-c356-11ce-bf01-00aa0055595a";
const char* const kMpegVideo = "05589f82-c356-11ce-bf01-00aa0055595a";
const char* const kMpeg2Video = "e06d80e3-db46-11cf-b4d1-00805f6cbbea";
// Brings out the fallback in each of the three places of a record: the major type and the subtype
// then read "UnKnown " with a trailing space, the format type "Unknown" without one and with a
// small k.
const char* const kNotInAnyTable = "01234567-89ab-cdef-0123-456789abcdef";

// The GUID text is a string of its own because derived() returns a temporary, and a pointer into
// it would dangle once the table is built. The expected texts are literals and need no copy.
struct Row {
    std::string guid;
    const char* text;
};

// Only the major type varies here. The other two GUIDs are outside the tables and the format block
// is empty, so each description has to end in ":UnKnown :Unknown"; the kAudio row gives
// "Audio:UnKnown :Unknown" in full. The last row covers the fallback of the major type itself.
TEST(MediaTypeDescription, NamesEveryMajorType) {
    const Row rows[] = {
        {"0482DEE1-7817-11cf-8a03-00aa006ecb65", "AnalogAudio"},
        {"0482DDE1-7817-11cf-8A03-00AA006ECB65", "Analogvideo"},
        {kAudio, "Audio"},
        {"670AEA80-3A82-11d0-B79B-00AA003767A7", "AUXLine21Data"},
        {"656c6966-0000-0010-8000-00AA00389B71", "File"},
        {"73766169-0000-0010-8000-00AA00389B71", "Interleaved"},
        {"74726c6d-0000-0010-8000-00AA00389B71", "LMRT"},
        {"7364696D-0000-0010-8000-00AA00389B71", "Midi"},
        {"e06d8020-db46-11cf-b4d1-00805f6cbbea", "MPEG2_PES"},
        {"73636d64-0000-0010-8000-00AA00389B71", "ScriptCommand"},
        {"e436eb83-524f-11ce-9f53-0020af0ba770", "Stream"},
        {"73747874-0000-0010-8000-00AA00389B71", "Text"},
        {"0482DEE3-7817-11cf-8a03-00aa006ecb65", "Timecode"},
        {"736c7275-0000-0010-8000-00AA00389B71", "URL_STREAM"},
        {kVideo, "Video"},
        {kNotInAnyTable, "UnKnown "},
    };
    for (const Row& row : rows) {
        const MediaTypeRecord type{
            guid(row.guid.c_str()), guid(kNotInAnyTable), guid(kNotInAnyTable), {}};
        EXPECT_EQ(MediaTypeDescription(type), QString::fromLatin1(row.text) + ":UnKnown :Unknown")
            << row.guid;
    }
}

// The case of a FOURCC counts: DVSD has 44535644 as its first field and is named "DVSD", while
// dvsd has 64737664 and is named "dvsd_". The first part stays "Video" for the audio and stream
// subtypes too, since the parts are named independently of each other.
TEST(MediaTypeDescription, NamesEverySubtypeInOrder) {
    const Row rows[] = {
        {derived("CLPL"), "CLPL"},
        {derived("YUYV"), "YUYV"},
        {derived("IYUV"), "IYUV"},
        {derived("YVU9"), "YVU9"},
        {derived("Y411"), "Y411"},
        {derived("Y41P"), "Y41P"},
        {derived("YUY2"), "YUY2"},
        {derived("YVYU"), "YVYU"},
        {derived("UYVY"), "UYVY"},
        {derived("Y211"), "Y211"},
        {derived("YV12"), "YV12"},
        {derived("CLJR"), "CLJR"},
        {derived("IF09"), "IF09"},
        {derived("CPLA"), "CPLA"},
        {derived("MJPG"), "MJPG"},
        {derived("TVMJ"), "TVMJ"},
        {derived("WAKE"), "WAKE"},
        {derived("CFCC"), "CFCC"},
        {derived("IJPG"), "IJPG"},
        {derived("Plum"), "Plum"},
        {derived("DVCS"), "DVCS"},
        {derived("DVSD"), "DVSD"},
        {derived("MDVF"), "MDVF"},
        {"e436eb78-524f-11ce-9f53-0020af0ba770", "RGB1"},
        {"e436eb79-524f-11ce-9f53-0020af0ba770", "RGB4"},
        {"e436eb7a-524f-11ce-9f53-0020af0ba770", "RGB8"},
        {"e436eb7b-524f-11ce-9f53-0020af0ba770", "RGB565"},
        {"e436eb7c-524f-11ce-9f53-0020af0ba770", "RGB555"},
        {"e436eb7d-524f-11ce-9f53-0020af0ba770", "RGB24"},
        {"e436eb7e-524f-11ce-9f53-0020af0ba770", "RGB32"},
        {"773c9ac0-3274-11d0-B724-00aa006c1A01", "ARGB32"},
        {"e436eb7f-524f-11ce-9f53-0020af0ba770", "Overlay"},
        {"e436eb80-524f-11ce-9f53-0020af0ba770", "MPEG1Packet"},
        {"e436eb81-524f-11ce-9f53-0020af0ba770", "MPEG1Payload"},
        {derived(0x0050), "MPEG1AudioPayload"},
        {"e436eb84-524f-11ce-9f53-0020af0ba770", "MPEG1System"},
        {"e436eb85-524f-11ce-9f53-0020af0ba770", "MPEG1VideoCD"},
        {"e436eb86-524f-11ce-9f53-0020af0ba770", "MPEG1Video"},
        {"e436eb87-524f-11ce-9f53-0020af0ba770", "MPEG1Audio"},
        {"e436eb88-524f-11ce-9f53-0020af0ba770", "Avi"},
        {"3DB80F90-9412-11d1-ADED-0000F8754B99", "Asf"},
        {"e436eb89-524f-11ce-9f53-0020af0ba770", "QTMovie"},
        {derived("rpza"), "QTRpza"},
        {derived("smc "), "QTSmc"},
        {derived("rle "), "QTRle"},
        {derived("jpeg"), "QTJpeg"},
        {"e436eb8a-524f-11ce-9f53-0020af0ba770", "PCMAudio_Obsolete"},
        {derived(0x0001), "PCM"},
        {"e436eb8b-524f-11ce-9f53-0020af0ba770", "WAVE"},
        {"e436eb8c-524f-11ce-9f53-0020af0ba770", "AU"},
        {"e436eb8d-524f-11ce-9f53-0020af0ba770", "AIFF"},
        {derived("dvsd"), "dvsd_"},
        {derived("dvhd"), "dvhd"},
        {derived("dvsl"), "dvsl"},
        {"6E8D4A22-310C-11d0-B79A-00AA003767A7", "Line21_BytePair"},
        {"6E8D4A23-310C-11d0-B79A-00AA003767A7", "Line21_GOPPacket"},
        {"6E8D4A24-310C-11d0-B79A-00AA003767A7", "Line21_VBIRawData"},
        {derived(0x0009), "DRM_Audio"},
        {derived(0x0003), "IEEE_FLOAT"},
        {derived(0x0092), "DOLBY_AC3_SPDIF"},
        {derived(0x0240), "RAW_SPORT"},
        {derived(0x0241), "SPDIF_TAG_241h"},
        {"A0AF4F81-E163-11d0-BAD9-00609744111A", "DssVideo"},
        {"A0AF4F82-E163-11d0-BAD9-00609744111A", "DssAudio"},
        {"5A9B6A40-1A22-11D1-BAD9-00609744111A", "VPVideo"},
        {"5A9B6A41-1A22-11D1-BAD9-00609744111A", "VPVBI"},
        {"0482DDE2-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_NTSC_M"},
        {"0482DDE5-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_PAL_B"},
        {"0482DDE6-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_PAL_D"},
        {"0482DDE7-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_PAL_G"},
        {"0482DDE8-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_PAL_H"},
        {"0482DDE9-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_PAL_I"},
        {"0482DDEA-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_PAL_M"},
        {"0482DDEB-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_PAL_N"},
        {"0482DDEC-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_PAL_N_COMBO"},
        {"0482DDF0-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_SECAM_B"},
        {"0482DDF1-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_SECAM_D"},
        {"0482DDF2-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_SECAM_G"},
        {"0482DDF3-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_SECAM_H"},
        {"0482DDF4-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_SECAM_K"},
        {"0482DDF5-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_SECAM_K1"},
        {"0482DDF6-7817-11cf-8A03-00AA006ECB65", "AnalogVideo_SECAM_L"},
        {"e06d8026-db46-11cf-b4d1-00805f6cbbea", "MPEG2_VIDEO"},
        {"e06d8022-db46-11cf-b4d1-00805f6cbbea", "MPEG2_PROGRAM"},
        {"e06d8023-db46-11cf-b4d1-00805f6cbbea", "MPEG2_TRANSPORT"},
        {"e06d802b-db46-11cf-b4d1-00805f6cbbea", "MPEG2_AUDIO"},
        {"e06d802c-db46-11cf-b4d1-00805f6cbbea", "DOLBY_AC3"},
        {"e06d802d-db46-11cf-b4d1-00805f6cbbea", "DVD_SUBPICTURE"},
        {"e06d8032-db46-11cf-b4d1-00805f6cbbea", "DVD_LPCM_AUDIO"},
        {"e06d8033-db46-11cf-b4d1-00805f6cbbea", "DTS"},
        {"e06d8034-db46-11cf-b4d1-00805f6cbbea", "SDDS"},
        {"e06d802f-db46-11cf-b4d1-00805f6cbbea", "PCI"},
        {"e06d8030-db46-11cf-b4d1-00805f6cbbea", "DSI"},
        {"e06d8031-db46-11cf-b4d1-00805f6cbbea", "PROVIDER"},
        {derived("MP42"), "MS-MPEG4"},
        {derived("DIVX"), "DIVX"},
        {derived(0x0075), "VOXWARE_MetaSound"},
    };
    // A change to the list needs this number changed as well, so a row lost in an edit stops the
    // test before the loop instead of going unnoticed.
    ASSERT_EQ(std::size(rows), 97u);
    for (const Row& row : rows) {
        const MediaTypeRecord type{guid(kVideo), guid(row.guid.c_str()), guid(kNotInAnyTable), {}};
        EXPECT_EQ(MediaTypeDescription(type), "Video:" + QString::fromLatin1(row.text) + ":Unknown")
            << row.guid;
    }
    // Rows of a published subtype that the table leaves out.
    for (const std::string& other : {derived("NV12"), derived(0x0055), derived("I420")}) {
        // Tag 0x0055 is named MPEGLAYER3 as a wave format but has no name as a subtype: being in
        // one table says nothing about the other. I420 has no name either, although IYUV has one.
        const MediaTypeRecord type{guid(kAudio), guid(other.c_str()), guid(kNotInAnyTable), {}};
        EXPECT_EQ(MediaTypeDescription(type), "Audio:UnKnown :Unknown") << other;
    }
}

// Without a block the video formats leave just the space that would come before the compression
// name, the wave format leaves nothing, and the other formats of the table give a fixed name. The
// result depends on the format GUID and not on the major type: kWaveFormatEx gives an empty last
// part even under "Video".
TEST(MediaTypeDescription, NamesTheFormatTypesWithoutABlock) {
    const Row rows[] = {
        {kVideoInfo, " "},
        {kVideoInfo2, " "},
        {kWaveFormatEx, ""},
        {kMpegVideo, " "},
        {kMpeg2Video, " "},
        {"05589f84-c356-11ce-bf01-00aa0055595a", "DvInfo"},
        {"05589f83-c356-11ce-bf01-00aa0055595a", "MPEGStreams"},
        {"e06d80e4-db46-11cf-b4d1-00805f6cbbea", "DolbyAC3"},
        {"e06d80e5-db46-11cf-b4d1-00805f6cbbea", "MPEG2Audio"},
        {"e06d80e6-db46-11cf-b4d1-00805f6cbbea", "DVD_LPCMAudio"},
        // FORMAT_None is published but not in the table.
        {"0F6417D6-C318-11D0-A43F-00A0C9223196", "Unknown"},
    };
    for (const Row& row : rows) {
        const MediaTypeRecord type{
            guid(kVideo), guid(derived("YUY2").c_str()), guid(row.guid.c_str()), {}};
        EXPECT_EQ(MediaTypeDescription(type), "Video:YUY2:" + QString::fromLatin1(row.text))
            << row.guid;
    }
}

// The tag goes into the record twice, as the subtype GUID and inside the format block, and the two
// are named from separate tables. Tag 0x0050 reads MPEG here and MPEG1AudioPayload as a subtype;
// 0x0075 reads VOXWARE here, as 0x0062 does, and VOXWARE_MetaSound as a subtype.
TEST(MediaTypeDescription, NamesEveryWaveFormatTag) {
    const std::pair<quint16, const char*> rows[] = {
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
        // Tags the table leaves out.
        {0x0000, "Unknown"},
        {0x0004, "Unknown"},
        {0x00FF, "Unknown"},
        {0x2000, "Unknown"},
        {0xFFFF, "Unknown"},
    };
    for (const auto& [tag, text] : rows) {
        // The values in braces are the tag, the channels, the sample rate and the bits per sample,
        // which come out as 1 Ch, 8000 Hz and 8 Bits. A tag outside the table still gets these
        // numbers, after "Unknown".
        const MediaTypeRecord type{guid(kAudio), guid(derived(tag).c_str()), guid(kWaveFormatEx),
                                   media::waveFormatEx({tag, 1, 8000, 8})};
        // Only the end is compared because the subtype name before it changes with the tag.
        EXPECT_TRUE(MediaTypeDescription(type).endsWith(QString::fromLatin1(text) +
                                                        ", 8000 Hz, 8 Bits, 1 Ch"))
            << MediaTypeDescription(type).toStdString();
    }
}

// QByteArray compares itself with the characters of the C string, not with its address. A text
// other than kVideoInfo gets the second header version, so the helper suits just kVideoInfo and
// kVideoInfo2.
QByteArray videoBlock(const char* format, qint32 width, qint32 height, quint16 bits,
                      quint32 compression) {
    const media::VideoParameters video{width, height, bits, compression, 0};
    return QByteArray(format) == kVideoInfo ? media::videoInfoHeader(video)
                                            : media::videoInfoHeader2(video);
}

TEST(MediaTypeDescription, WorkedExamples) {
    struct Example {
        MediaTypeRecord type;
        const char* text;
    };
    // In the first row the subtype GUID gives the first PCM and the tag in the block the second.
    // In the RGB24 row the subtype name comes from the GUID, while "RGB" is the name of
    // compression 0 and "24 bits" the depth in the block. The height keeps its sign, so -480 gives
    // 640X-480, and a depth of 0 is printed like any other.
    const Example examples[] = {
        {{guid(kAudio), guid(derived(0x0001).c_str()), guid(kWaveFormatEx),
          media::waveFormatEx({0x0001, 2, 44100, 16})},
         "Audio:PCM:PCM, 44100 Hz, 16 Bits, 2 Ch"},
        {{guid(kVideo), guid(derived("YV12").c_str()), guid(kVideoInfo),
          videoBlock(kVideoInfo, 720, 480, 12, media::fourcc("YV12"))},
         "Video:YV12: YV12 720X480, 12 bits"},
        {{guid(kVideo), guid("e436eb7d-524f-11ce-9f53-0020af0ba770"), guid(kVideoInfo),
          videoBlock(kVideoInfo, 320, 240, 24, 0)},
         "Video:RGB24: RGB 320X240, 24 bits"},
        {{guid(kVideo), guid("e436eb7e-524f-11ce-9f53-0020af0ba770"), guid(kVideoInfo2),
          videoBlock(kVideoInfo2, 640, -480, 32, 0)},
         "Video:RGB32: RGB 640X-480, 32 bits"},
        {{guid(kVideo), guid(derived("YUY2").c_str()), guid(kVideoInfo), {}}, "Video:YUY2: "},
        {{guid(kAudio), guid(derived(0x0001).c_str()), guid(kWaveFormatEx), {}}, "Audio:PCM:"},
        {{guid(kAudio), guid(derived(0x0055).c_str()), guid(kWaveFormatEx),
          media::waveFormatEx({0x0055, 2, 44100, 0})},
         "Audio:UnKnown :MPEGLAYER3, 44100 Hz, 0 Bits, 2 Ch"},
        {{guid(kNotInAnyTable), guid(kNotInAnyTable), guid(kNotInAnyTable), {}},
         "UnKnown :UnKnown :Unknown"},
        {{guid("e436eb83-524f-11ce-9f53-0020af0ba770"),
          guid("e436eb84-524f-11ce-9f53-0020af0ba770"),
          guid(kNotInAnyTable),
          {}},
         "Stream:MPEG1System:Unknown"},
        {{guid("0482DDE1-7817-11cf-8A03-00AA006ECB65"),
          guid("0482DDE2-7817-11cf-8A03-00AA006ECB65"),
          guid("05589f84-c356-11ce-bf01-00aa0055595a"),
          {}},
         "Analogvideo:AnalogVideo_NTSC_M:DvInfo"},
    };
    for (const Example& example : examples)
        EXPECT_EQ(MediaTypeDescription(example.type), QString::fromLatin1(example.text));
}

// The values 0 to 3 have fixed names; the others here are read as characters from the lowest byte
// up. 0x00003234 holds the bytes 34 32 00 00 and gives "42"; 0x34003234 holds 34 32 00 34 and
// gives the same, because its last byte lies behind the zero. The value 4 comes out as a single
// control character, with no placeholder in its stead.
TEST(MediaTypeDescription, NamesTheCompression) {
    const std::pair<quint32, const char*> rows[] = {
        {0, "RGB"},
        {1, "RLE8"},
        {2, "RLE4"},
        {3, "BITFIELDS"},
        {media::fourcc("H264"), "H264"},
        {media::fourcc("avc1"), "avc1"},
        // Ends at the first zero byte.
        {0x00003234, "42"},
        {0x34003234, "42"},
        {4, "\x04"},
    };
    for (const auto& [compression, name] : rows) {
        const MediaTypeRecord type{guid(kVideo), guid(kNotInAnyTable), guid(kVideoInfo),
                                   videoBlock(kVideoInfo, 16, 9, 24, compression)};
        // The unnamed subtype ends in a space and the compression name has one before it, hence
        // the spaces on both sides of the colon.
        EXPECT_EQ(MediaTypeDescription(type),
                  "Video:UnKnown : " + QString::fromLatin1(name) + " 16X9, 24 bits");
    }
}

TEST(MediaTypeDescription, AnMpegHeaderStartsWithTheVideoHeaderItExtends) {
    // MPEG1VIDEOINFO begins with a VIDEOINFOHEADER and MPEG2VIDEOINFO with a VIDEOINFOHEADER2, so
    // each format GUID needs the block from the matching helper. The text comes from that front
    // part alone; the MPEG fields behind it add nothing.
    const media::VideoParameters video{352, 288, 24, media::fourcc("MPG1"), 0};
    const MediaTypeRecord mpeg1{guid(kVideo), guid("e436eb81-524f-11ce-9f53-0020af0ba770"),
                                guid(kMpegVideo),
                                media::videoInfoHeader(video, layout::kMpeg1VideoInfoSize)};
    EXPECT_EQ(MediaTypeDescription(mpeg1), "Video:MPEG1Payload: MPG1 352X288, 24 bits");
    const MediaTypeRecord mpeg2{guid(kVideo), guid("e06d8026-db46-11cf-b4d1-00805f6cbbea"),
                                guid(kMpeg2Video),
                                media::videoInfoHeader2(video, layout::kMpeg2VideoInfoSize)};
    EXPECT_EQ(MediaTypeDescription(mpeg2), "Video:MPEG2_VIDEO: MPG1 352X288, 24 bits");
}

// A block that is too short must give the same text as an empty one: a lone space for the video
// formats and nothing for the wave format.
TEST(MediaTypeDescription, ABlockShorterThanItsStructureCountsAsAbsent) {
    const media::VideoParameters video{720, 480, 12, media::fourcc("YV12"), 0};
    // The width, height and compression lie before the missing byte, yet none of them may be
    // printed: what counts is the length of the whole structure, not whether a single field is
    // still there.
    QByteArray vih = media::videoInfoHeader(video);
    vih.chop(1);
    EXPECT_EQ(
        MediaTypeDescription({guid(kVideo), guid(derived("YV12").c_str()), guid(kVideoInfo), vih}),
        "Video:YV12: ");
    // A VIDEOINFOHEADER is too short for a VIDEOINFOHEADER2.
    EXPECT_EQ(MediaTypeDescription({guid(kVideo), guid(derived("YV12").c_str()), guid(kVideoInfo2),
                                    media::videoInfoHeader(video)}),
              "Video:YV12: ");
    QByteArray wave = media::waveFormatEx({0x0001, 2, 44100, 16});
    // One byte less than 18 leaves 17, which is refused although the tag, channels, rate and bits
    // are all within it.
    wave.chop(1);
    EXPECT_EQ(MediaTypeDescription(
                  {guid(kAudio), guid(derived(0x0001).c_str()), guid(kWaveFormatEx), wave}),
              "Audio:PCM:");
    // A WAVEFORMATEX at its published size of 18 bytes, with no extra bytes, is read.
    EXPECT_EQ(media::waveFormatEx({0x0001, 2, 44100, 16}).size(), 18);
}

} // namespace
} // namespace namido
