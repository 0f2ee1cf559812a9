#pragma once

// Test-only H.264 decoders that fail: one that says it is a hardware decoder
// and one that says it is a software decoder. Each gives grey pictures of the
// stream's size until it has decoded a set number of frames, then fails the
// stream as a broken driver would. Registered in this process only, at ranks
// above the real decoders while a test enables them.

namespace namido::test {

// Registers both (once) and sets their ranks: enabled, above libavcodec's
// decoder (the hardware one above the software one); disabled, never chosen.
void enableFailingHardwareDecoder(bool enabled);
void enableFailingSoftwareDecoder(bool enabled);
// Frames each decoder gives before it fails (0: it fails on the first).
void setFramesBeforeFailure(int frames);

// The long names the codec information lists them under.
inline constexpr const char* kFailingHardwareDecoderName = "Failing hardware H.264 decoder";
inline constexpr const char* kFailingSoftwareDecoderName = "Failing software H.264 decoder";

} // namespace namido::test
