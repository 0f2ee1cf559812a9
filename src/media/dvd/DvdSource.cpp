#include "media/dvd/DvdSource.h"

#include "unicode/NativePaths.h"
#include "unicode/wsFileOp.h"

#include <algorithm>
#include <sys/stat.h>

namespace namido::media {

// Registered here: looked up by nick they do not exist before rsndvdbin has
// started, and registering an existing nick returns the same format. A format
// registered at run time lies beyond GstFormat's named values, so it is held
// as a number and becomes a GstFormat only when handed to GStreamer.
DvdFormat titleFormat() {
    static const DvdFormat format = gst_format_register("title", "DVD title");
    return format;
}

DvdFormat chapterFormat() {
    static const DvdFormat format = gst_format_register("chapter", "DVD chapter");
    return format;
}

QByteArray dvdLocation(const QString& path) {
    const QByteArray location = NativeFromPath(ExpandFileNameW(path));
    struct stat info {};
    if (path.endsWith(QLatin1String(".IFO"), Qt::CaseInsensitive) &&
        ::stat(location.constData(), &info) == 0 && S_ISREG(info.st_mode))
        return location.left(std::max<qsizetype>(location.lastIndexOf('/'), 1));
    return location;
}

QByteArray dvdUri(const QByteArray& location) {
    gchar* fileUri = gst_filename_to_uri(location.constData(), nullptr);
    if (!fileUri)
        return {};
    // file:///location becomes dvd:///location, which names the volume; the
    // source itself gets the location's bytes (handDvdLocationToSource).
    const QByteArray uri = "dvd" + QByteArray(fileUri).mid(int(qstrlen("file")));
    g_free(fileUri);
    return uri;
}

namespace {

constexpr char kDvdDeviceKey[] = "namido-dvd-device";

// rsndvdbin takes the text after "dvd://" as its device without unescaping
// it, so that a location with a blank, a Japanese letter or a byte outside
// UTF-8 would not open: the source gets the location's own bytes instead, as
// playbin sets it up (during the render's state change).
void handDvdDevice(GstElement* playbin, GstElement* source, gpointer /*data*/) {
    const auto* device =
        static_cast<const char*>(g_object_get_data(G_OBJECT(playbin), kDvdDeviceKey));
    if (device && g_object_class_find_property(G_OBJECT_GET_CLASS(source), "device"))
        g_object_set(source, "device", device, nullptr);
}

} // namespace

void handDvdLocationToSource(GstElement* playbin) {
    g_signal_connect(playbin, "source-setup", G_CALLBACK(handDvdDevice), nullptr);
}

void setDvdLocation(GstElement* playbin, const QByteArray& location) {
    g_object_set_data_full(G_OBJECT(playbin), kDvdDeviceKey, g_strdup(location.constData()),
                           g_free);
}

std::optional<gint64> dvdQuery(GstElement* playbin, DvdFormat format, bool duration) {
    gint64 value = -1;
    const auto asked = static_cast<GstFormat>(format);
    const bool answered = duration ? gst_element_query_duration(playbin, asked, &value)
                                   : gst_element_query_position(playbin, asked, &value);
    if (!answered || value < 0)
        return std::nullopt;
    return value;
}

} // namespace namido::media
