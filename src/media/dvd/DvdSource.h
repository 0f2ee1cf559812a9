#pragma once

// Playing a DVD volume through playbin: rsndvdbin on a dvd:// location, with
// the formats in which it reports titles and chapters.

#include <gst/gst.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace namido::media {

// A GStreamer format: one of GstFormat's values or one registered at run time
// (a DVD's titles and chapters).
using DvdFormat = int;

// Position and duration in these give the current title (0 in a menu) and the
// number of titles, and the current chapter (from 1) and the title's chapters.
DvdFormat titleFormat();
DvdFormat chapterFormat();

// The location rsndvdbin opens for a path: a VIDEO_TS folder, the folder
// holding it, a disc image or a device; an IFO file stands for its folder.
// The name's own bytes, as the DVD reader opens it.
QByteArray dvdLocation(const QString& path);

// The dvd:// URI of a location; empty when it has none.
QByteArray dvdUri(const QByteArray& location);

// Hands the location's bytes to the DVD source as playbin sets it up, for
// every render of this playbin from now on (see the .cpp).
void handDvdLocationToSource(GstElement* playbin);
void setDvdLocation(GstElement* playbin, const QByteArray& location);

// The playbin's position or duration in a format; nothing when unanswered.
std::optional<gint64> dvdQuery(GstElement* playbin, DvdFormat format, bool duration);

} // namespace namido::media
