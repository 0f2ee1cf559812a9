#include "media/pipeline/Orientation.h"

#include "media/gst/Elements.h"

#include <QTransform>

#include <memory>

namespace namido::media {

std::optional<GstVideoOrientationMethod> orientationOf(GstEvent* tagEvent) {
    GstTagList* tags = nullptr;
    gst_event_parse_tag(tagEvent, &tags);
    GstVideoOrientationMethod turn = GST_VIDEO_ORIENTATION_IDENTITY;
    if (!tags || !gst_video_orientation_from_tag(tags, &turn))
        return std::nullopt;
    return turn;
}

bool turnsSideways(GstVideoOrientationMethod turn) {
    switch (turn) {
    case GST_VIDEO_ORIENTATION_90R:
    case GST_VIDEO_ORIENTATION_90L:
    case GST_VIDEO_ORIENTATION_UL_LR:
    case GST_VIDEO_ORIENTATION_UR_LL:
        return true;
    default:
        return false;
    }
}

QSize uprightSize(const QSize& stored, GstVideoOrientationMethod turn) {
    return turnsSideways(turn) ? stored.transposed() : stored;
}

QImage uprightImage(const QImage& stored, GstVideoOrientationMethod turn) {
    // Quarter turns and mirrors move whole pixels: nothing is resampled.
    const auto turned = [&](int degrees) {
        return stored.transformed(QTransform().rotate(degrees));
    };
    switch (turn) {
    case GST_VIDEO_ORIENTATION_90R:
        return turned(90);
    case GST_VIDEO_ORIENTATION_180:
        return turned(180);
    case GST_VIDEO_ORIENTATION_90L:
        return turned(270);
    case GST_VIDEO_ORIENTATION_HORIZ:
        return stored.mirrored(true, false);
    case GST_VIDEO_ORIENTATION_VERT:
        return stored.mirrored(false, true);
    case GST_VIDEO_ORIENTATION_UL_LR: // the transpose: a quarter turn, then left and right swapped
        return turned(90).mirrored(true, false);
    case GST_VIDEO_ORIENTATION_UR_LL:
        return turned(90).mirrored(false, true);
    default:
        return stored;
    }
}

bool OrientationFollower::follow(GstEvent* event) {
    GstVideoOrientationMethod turn = turn_;
    if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START)
        turn = GST_VIDEO_ORIENTATION_IDENTITY;
    else if (GST_EVENT_TYPE(event) == GST_EVENT_TAG)
        turn = orientationOf(event).value_or(turn);
    // Turns videoflip cannot make (a custom matrix) leave the picture as stored.
    if (turn == GST_VIDEO_ORIENTATION_CUSTOM || turn == GST_VIDEO_ORIENTATION_AUTO)
        turn = GST_VIDEO_ORIENTATION_IDENTITY;
    if (turn == turn_)
        return false;
    turn_ = turn;
    return true;
}

namespace {

struct Turner {
    OrientationFollower orientation;
    ElementPtr flip;
    std::function<void(bool)> onSideways;
};

void deleteTurner(gpointer data) {
    delete static_cast<Turner*>(data);
}

// The scaler's output, in its streaming thread, before the event reaches the
// flip. The flip is set explicitly (its own "auto" keeps the last stream's
// turn when the next one has no tag), and the scaler negotiates again before
// its next picture, for the size limit the turn swaps.
GstPadProbeReturn onScaledEvent(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto& turner = *static_cast<Turner*>(data);
    if (!turner.orientation.follow(GST_PAD_PROBE_INFO_EVENT(info)))
        return GST_PAD_PROBE_OK;
    const GstVideoOrientationMethod turn = turner.orientation.turn();
    turner.onSideways(turnsSideways(turn));
    g_object_set(turner.flip.get(), "video-direction", turn, nullptr);
    gst_pad_mark_reconfigure(pad);
    return GST_PAD_PROBE_OK;
}

} // namespace

ElementPtr uprightTurner(GstElement* scaler, std::function<void(bool sideways)> onSideways) {
    ElementPtr flip = makeElement("videoflip", "upright");
    auto* turner =
        new Turner{{}, ElementPtr(GST_ELEMENT(gst_object_ref(flip.get()))), std::move(onSideways)};
    const PadPtr scaled(gst_element_get_static_pad(scaler, "src"));
    gst_pad_add_probe(scaled.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onScaledEvent, turner,
                      deleteTurner);
    return flip;
}

} // namespace namido::media
