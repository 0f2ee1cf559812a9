/*
 * Turns GStreamer error domains and codes into stable numbers and wraps them, with their text, in
 * EngineError, whose constructor appends the number to the message.
 */
#include "media/engine/EngineErrors.h"

#include "media/gst/GstPtr.h"
#include "media/gst/Warmup.h"

#include <gst/gst.h>

namespace namido::media {

EngineError::EngineError(const QString& text, quint32 code)
    : std::runtime_error(errorText(text, code).toStdString()), code_(code) {}

namespace {

// An if chain, since quarks are assigned at run time and cannot be switch labels.
quint32 domainByte(GQuark domain) {
    if (domain == GST_CORE_ERROR)
        return 0x01;
    if (domain == GST_LIBRARY_ERROR)
        return 0x02;
    if (domain == GST_RESOURCE_ERROR)
        return 0x03;
    if (domain == GST_STREAM_ERROR)
        return 0x04;
    return code::kOtherDomain;
}

} // namespace

quint32 errorCode(GQuark domain, int code) {
    // The mask keeps a negative or large code out of the domain byte; resource error 3 gives
    // 0x8E030003.
    return code::kBase | domainByte(domain) << 16 | (static_cast<quint32>(code) & 0xFFFFu);
}

QString errorText(const QString& text, quint32 code) {
    return text + QStringLiteral(" ($") + QString::number(code, 16).toUpper() +
           QStringLiteral(").");
}

EngineError engineError(const GError& error) {
    return EngineError(QString::fromUtf8(error.message), errorCode(error.domain, error.code));
}

// gstCode selects only the wording; the number reported is code.
EngineError standardError(GQuark domain, int gstCode, quint32 code) {
    initGStreamer(); // for GStreamer's translations
    const GCharPtr text(gst_error_get_message(domain, gstCode));
    return EngineError(QString::fromUtf8(text.get()), code);
}

} // namespace namido::media
