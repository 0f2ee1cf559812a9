/*
 * Builds the binary format blocks of media-type records, with numbers in little-endian order. Both
 * video headers share one routine and differ in where their bitmap header starts. Blocks begin
 * zeroed, so a field left unwritten reads as zero.
 */
#include "media/inspection/MediaTypeRecord.h"

#include <QtEndian>

namespace namido::media {

namespace {

// The explicit T sets how many bytes are written; offset plus sizeof(T) must lie within the block,
// which does not grow here.
template <typename T> void put(QByteArray& block, int offset, T value) {
    qToLittleEndian(value, block.data() + offset);
}

QByteArray videoBlock(const VideoParameters& video, int bitmapHeader, int size) {
    QByteArray block(size, '\0');
    // This offset serves both video layouts; the fields below move with bitmapHeader.
    put<qint64>(block, layout::kVideoInfoAvgTimePerFrame, video.timePerFrame);
    put<quint32>(block, bitmapHeader, layout::kBitmapInfoHeaderSize);
    put<qint32>(block, bitmapHeader + layout::kBiWidth, video.width);
    put<qint32>(block, bitmapHeader + layout::kBiHeight, video.height);
    put<quint16>(block, bitmapHeader + layout::kBiPlanes, 1);
    put<quint16>(block, bitmapHeader + layout::kBiBitCount, video.bitCount);
    put<quint32>(block, bitmapHeader + layout::kBiCompression, video.compression);
    return block;
}

} // namespace

QByteArray videoInfoHeader(const VideoParameters& video, int size) {
    return videoBlock(video, layout::kVideoInfoBitmapHeader, size);
}

QByteArray videoInfoHeader2(const VideoParameters& video, int size) {
    return videoBlock(video, layout::kVideoInfo2BitmapHeader, size);
}

QByteArray waveFormatEx(const AudioParameters& audio) {
    QByteArray block(layout::kWaveFormatExSize, '\0');
    // Two channels of 16 bits give 4 bytes, so 44100 samples per second make 176400 bytes; 0 bits,
    // as for most compressed sound, makes both 0.
    const quint16 blockAlign = quint16(audio.channels * audio.bitsPerSample / 8);
    put<quint16>(block, layout::kWaveFormatTag, audio.formatTag);
    put<quint16>(block, layout::kWaveChannels, audio.channels);
    put<quint32>(block, layout::kWaveSamplesPerSec, audio.samplesPerSecond);
    put<quint32>(block, layout::kWaveAvgBytesPerSec, audio.samplesPerSecond * blockAlign);
    put<quint16>(block, layout::kWaveBlockAlign, blockAlign);
    put<quint16>(block, layout::kWaveBitsPerSample, audio.bitsPerSample);
    return block;
}

} // namespace namido::media
