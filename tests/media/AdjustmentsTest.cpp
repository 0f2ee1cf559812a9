// The maps from the engine's stored values onto GStreamer's, and the wording
// of failures, as tables.
#include "media/pipeline/Adjustments.h"
#include "media/engine/EngineErrors.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cmath>

namespace namido::media {
namespace {

// Results are hundredths of a decibel, so 5000 gives -7.52 dB. The stored range is 0 to 10000, and
// values outside it count as its nearer end: -7 reads as 0, 20000 as 10000. 9999 already rounds to
// 0.
TEST(VolumeMap, AttenuationFollowsTheLogarithmicScale) {
    const struct {
        int volume;
        int hundredthsOfDecibel;
    } table[] = {{0, -10000}, {1, -9247}, {100, -4989}, {5000, -752},
                 {9999, 0},   {10000, 0}, {-7, -10000}, {20000, 0}};
    for (const auto& row : table)
        EXPECT_EQ(volumeAttenuation(row.volume), row.hundredthsOfDecibel) << row.volume;
}

// Amplitude is 10 to the power of dB/20: 5000 gives -7.52 dB, and 10^-0.376 is 0.420727. Volume 0
// must be exactly 0.0, although its -100 dB would still give 0.00001.
TEST(VolumeMap, AmplitudeIsTheAttenuationInDecibelsAndZeroIsSilence) {
    EXPECT_EQ(volumeAmplitude(0), 0.0);
    EXPECT_EQ(volumeAmplitude(-1), 0.0);
    EXPECT_DOUBLE_EQ(volumeAmplitude(10000), 1.0);
    EXPECT_NEAR(volumeAmplitude(5000), 0.420727, 1e-6); // -7.52 dB
    EXPECT_NEAR(volumeAmplitude(100), 0.0032026, 1e-7); // -49.89 dB
    EXPECT_NEAR(volumeAmplitude(1), 2.3796e-5, 1e-9);   // -92.47 dB
    // The last step compares 9991 with 10028, so the clamp above 10000 is covered too.
    for (int v = 1; v < 10000; v += 37)
        EXPECT_LE(volumeAmplitude(v), volumeAmplitude(v + 37)) << "monotone at " << v;
}

TEST(ColorMap, DefaultsLeaveThePictureUntouched) {
    EXPECT_EQ(brightnessChannel(kBrightness.neutral), 0);
    EXPECT_EQ(contrastChannel(kContrast.neutral), 0);
    EXPECT_EQ(hueChannel(kHue.neutral), 0);
    EXPECT_EQ(saturationChannel(kSaturation.neutral), 0);
}

// Brightness reaches only -75 to 925 because its neutral value does not lie in the middle of its
// range; the other three fill the channel.
TEST(ColorMap, EachRangeMapsMonotonicallyInsideTheChannel) {
    const struct {
        const char* name;
        ColorRange range;
        int (*map)(int);
        int atMin;
        int atMax;
    } table[] = {{"brightness", kBrightness, brightnessChannel, -75, 925},
                 {"contrast", kContrast, contrastChannel, -1000, 1000},
                 {"hue", kHue, hueChannel, -1000, 1000},
                 {"saturation", kSaturation, saturationChannel, -1000, 1000}};
    for (const auto& row : table) {
        EXPECT_EQ(row.map(row.range.min), row.atMin) << row.name;
        EXPECT_EQ(row.map(row.range.max), row.atMax) << row.name;
        for (int v = row.range.min; v < row.range.max; ++v) {
            // ASSERT ends the test at the first bad value, where EXPECT could print thousands of
            // lines. The top value itself is covered by the atMax check.
            ASSERT_LE(row.map(v), row.map(v + 1)) << row.name << " at " << v;
            ASSERT_GE(row.map(v), kChannelMin);
            ASSERT_LE(row.map(v), kChannelMax);
        }
    }
}

// The rows fit ten stored units per channel step, counted from neutral, and 1000/180 steps per
// unit for hue. Hue -61 comes to -338.9 and must give -339, so results are rounded, not cut off.
TEST(ColorMap, KnobValuesLandWhereExpected) {
    const struct {
        int (*map)(int);
        int value;
        int channel;
    } table[] = {{brightnessChannel, 729, -2},  {brightnessChannel, 2500, 175},
                 {contrastChannel, 200, -980},  {contrastChannel, 15000, 500},
                 {hueChannel, -61, -339},       {hueChannel, 90, 500},
                 {saturationChannel, 0, -1000}, {saturationChannel, 12000, 200}};
    for (const auto& row : table)
        EXPECT_EQ(row.map(row.value), row.channel) << row.value;
}

// GStreamer refuses a seek with rate 0, so 0.0 has to be raised. Playable rates come back exactly
// as given.
TEST(RateMap, RatesBelowTheSlowestPlayableArePlayedAtIt) {
    EXPECT_EQ(playableRate(1.0), 1.0);
    EXPECT_EQ(playableRate(4.0), 4.0);
    EXPECT_EQ(playableRate(kSlowestPlayableRate), kSlowestPlayableRate);
    EXPECT_EQ(playableRate(0.0), kSlowestPlayableRate);
}

TEST(EngineErrorText, IsTheTextThenTheCodeInUpperCaseHex) {
    const EngineError error(QStringLiteral("Could not determine type of stream."), 0x8E040004u);
    EXPECT_EQ(error.message(), QStringLiteral("Could not determine type of stream. ($8E040004)."));
    EXPECT_EQ(error.code(), 0x8E040004u);
    // The hex digits are not padded to eight places.
    EXPECT_EQ(errorText(QStringLiteral("x"), 0xabcu), QStringLiteral("x ($ABC)."));
}

// The third and fourth hex digits number the domain, 1 to 4 for GStreamer's own and F for others;
// the low 16 bits hold the code.
TEST(EngineErrorCode, EncodesTheDomainAndTheCode) {
    gst_init(nullptr, nullptr);
    EXPECT_EQ(errorCode(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE), 0x8E010004u);
    EXPECT_EQ(errorCode(GST_LIBRARY_ERROR, GST_LIBRARY_ERROR_INIT), 0x8E020003u);
    EXPECT_EQ(errorCode(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND), 0x8E030003u);
    EXPECT_EQ(errorCode(GST_STREAM_ERROR, GST_STREAM_ERROR_DEMUX), 0x8E040009u);
    EXPECT_EQ(errorCode(g_quark_from_static_string("some-other-domain"), 7), 0x8E0F0007u);
}

TEST(EngineErrorCode, OwnFailuresUseGStreamersStandardText) {
    gst_init(nullptr, nullptr);
    // The domain and code choose only the text; the number shown is the third argument.
    const EngineError timeout =
        standardError(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE, code::kPrerollTimeout);
    EXPECT_EQ(timeout.code(), 0x8E100001u);
    EXPECT_TRUE(timeout.message().endsWith(QStringLiteral(" ($8E100001).")));
    // The suffix takes 13 characters, so this demands some text before it without fixing wording
    // that depends on the locale.
    EXPECT_GT(timeout.message().size(), 20);
}

} // namespace
} // namespace namido::media
