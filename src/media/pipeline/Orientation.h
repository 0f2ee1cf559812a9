#pragma once

// Pictures filmed sideways: a phone stores the picture as its sensor saw it
// and says in the stream's image-orientation tag how it is to be turned to
// stand upright. The shown picture, its size and the snapshot follow the
// upright picture.

#include "media/gst/GstPtr.h"

#include <gst/video/video.h>

#include <QImage>
#include <QSize>

#include <functional>
#include <optional>

namespace namido::media {

// The turn a tag list asks for; nothing when it says none (a stream's tags
// come in several events, only one of which may carry the orientation).
std::optional<GstVideoOrientationMethod> orientationOf(GstEvent* tagEvent);

// The turn swaps width and height.
bool turnsSideways(GstVideoOrientationMethod turn);
QSize uprightSize(const QSize& stored, GstVideoOrientationMethod turn);
// The picture turned (and mirrored, for the flipped orientations) upright.
QImage uprightImage(const QImage& stored, GstVideoOrientationMethod turn);

// Follows the orientation of the stream passing a pad: a stream starts
// upright, and its tags may turn it. Events of one pad come in order, in its
// streaming thread, so a follower serves one pad.
class OrientationFollower {
public:
    // True when the event changed the turn.
    bool follow(GstEvent* event);
    GstVideoOrientationMethod turn() const { return turn_; }

private:
    GstVideoOrientationMethod turn_ = GST_VIDEO_ORIENTATION_IDENTITY;
};

// A videoflip that turns the pictures leaving `scaler` upright, right behind
// it (and behind whatever follows it in its thread). On a new turn it tells
// `onSideways` (in the streaming thread) before the scaler negotiates again:
// the size the scaler may give swaps with the turn.
ElementPtr uprightTurner(GstElement* scaler, std::function<void(bool sideways)> onSideways);

} // namespace namido::media
