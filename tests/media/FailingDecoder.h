#pragma once

// Test-only H.264 decoders that fail: one that says it is a hardware decoder
// and one that says it is a software decoder. Each gives grey pictures of the
// stream's size until it has decoded a set number of frames, then fails the
// stream as a broken driver would. A third one hangs instead: each holds the
// first frame it is given, deaf to flushes and state changes, until the test
// lets it go. Registered in this process only, at ranks above the real
// decoders while a test enables them.

namespace namido::test {

// Registers both (once) and sets their ranks: enabled, above libavcodec's
// decoder (the hardware one above the software one); disabled, never chosen.
void enableFailingHardwareDecoder(bool enabled);
void enableFailingSoftwareDecoder(bool enabled);
// Frames each decoder gives before it fails (0: it fails on the first).
void setFramesBeforeFailure(int frames);

// The hanging decoder: enabled, above every other H.264 decoder. The frames
// it holds now; letting them go gives each a grey picture.
void enableHangingDecoder(bool enabled);
int framesHeldByHangingDecoders();
void releaseHangingDecoders();

// The long names the codec information lists them under.
inline constexpr const char* kFailingHardwareDecoderName = "Failing hardware H.264 decoder";
inline constexpr const char* kFailingSoftwareDecoderName = "Failing software H.264 decoder";
inline constexpr const char* kHangingDecoderName = "Hanging H.264 decoder";

} // namespace namido::test
