/*
 * Checks the conversions between knob positions 0 to 100 and engine values in both directions,
 * then the time text. One table fixes the forward values, single checks fix how the way back
 * rounds, and a loop over the whole range ties the two together.
 */
#include "app/KnobMaps.h"

#include <gtest/gtest.h>

using namespace namido;

namespace {

// Volume is 100p, contrast and saturation 200p, brightness p squared, hue round(3.6p) - 180. The
// rate is (p / 50) squared, so 33 gives 0.66 * 0.66 = 0.4356; position 0 takes the rate of
// position 1, which keeps it above zero.
TEST(KnobMaps, PositionsToEngineValues) {
    const struct {
        int position, volume;
        double rate;
        int contrast, brightness, hue, saturation;
    } cases[] = {
        {0, 0, 0.0004, 0, 0, -180, 0},
        {1, 100, 0.0004, 200, 1, -176, 200},       // round(3.6) = 4
        {2, 200, 0.0016, 400, 4, -173, 400},       // round(7.2) = 7
        {33, 3300, 0.4356, 6600, 1089, -61, 6600}, // round(118.8) = 119
        {50, 5000, 1.0, 10000, 2500, 0, 10000},
        {71, 7100, 2.0164, 14200, 5041, 76, 14200}, // round(255.6) = 256
        {100, 10000, 4.0, 20000, 10000, 180, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(VolumeFromPosition(c.position), c.volume);
        EXPECT_DOUBLE_EQ(RateFromPosition(c.position), c.rate);
        EXPECT_EQ(ContrastFromPosition(c.position), c.contrast);
        EXPECT_EQ(BrightnessFromPosition(c.position), c.brightness);
        EXPECT_EQ(HueFromPosition(c.position), c.hue);
        EXPECT_EQ(SaturationFromPosition(c.position), c.saturation);
    }
}

// The way back drops fractions: brightness 750 has the root 27.39 and reads 27, and volume 99 is
// still position 0.
TEST(KnobMaps, EngineValuesBackToPositions) {
    // The neutral engine values: brightness 750 reads 27, not 50.
    EXPECT_EQ(BrightnessPosition(750), 27);
    EXPECT_EQ(ContrastPosition(10000), 50);
    EXPECT_EQ(SaturationPosition(10000), 50);
    EXPECT_EQ(HuePosition(0), 50);
    EXPECT_EQ(RatePosition(1.0), 50);
    EXPECT_EQ(VolumePosition(10000), 100);

    EXPECT_EQ(HuePosition(-180), 0);
    EXPECT_EQ(HuePosition(180), 100);
    EXPECT_EQ(HuePosition(-61), 33); // (−6100 + 18000) div 360 = 33
    EXPECT_EQ(HuePosition(-173), 1); // (−17300 + 18000) div 360 = 1
    EXPECT_EQ(RatePosition(0.0004), 1);
    EXPECT_EQ(RatePosition(4.0), 100);
    EXPECT_EQ(BrightnessPosition(0), 0);
    EXPECT_EQ(BrightnessPosition(6), 2); // √6 = 2.449
    EXPECT_EQ(BrightnessPosition(10000), 100);
    EXPECT_EQ(VolumePosition(99), 0);
    EXPECT_EQ(ContrastPosition(199), 0);
}

// Hue is left out: its rounding does not come back whole (position 2 gives
// −173, which reads back as 1).
TEST(KnobMaps, EveryPositionSurvivesTheRoundTrip) {
    for (int p = 0; p <= 100; ++p) {
        EXPECT_EQ(VolumePosition(VolumeFromPosition(p)), p);
        EXPECT_EQ(ContrastPosition(ContrastFromPosition(p)), p);
        EXPECT_EQ(BrightnessPosition(BrightnessFromPosition(p)), p);
        EXPECT_EQ(SaturationPosition(SaturationFromPosition(p)), p);
        // Positions 0 and 1 share the rate 0.0004, so 0 comes back as 1.
        EXPECT_EQ(RatePosition(RateFromPosition(p)), std::max(p, 1));
    }
}

// Hours are neither padded nor capped. The last case exceeds 32 bits: 4000000000 seconds are
// 1111111 hours and 400 seconds, hence 06:40.
TEST(FormatTime, HoursMinutesSeconds) {
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},    {59, "0:00:59"},       {60, "0:01:00"},
        {3725, "1:02:05"}, {35999, "9:59:59"},    {36000, "10:00:00"},
        {5530, "1:32:10"}, {360000, "100:00:00"}, {4000000000LL, "1111111:06:40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTime(c.seconds), QString::fromLatin1(c.text));
}

} // namespace
