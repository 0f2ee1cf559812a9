// The GStreamer engine and the video output.
