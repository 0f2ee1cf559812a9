#pragma once

// The codes and texts of the engine's failures. A code is stable per kind of
// failure: 0x8E000000 | domain << 16 | code, where the domain byte is 01 core,
// 02 library, 03 resource, 04 stream (GStreamer's own error domains, whose codes
// are part of its stable interface), 0F any other error domain, and 10 the
// engine's own failures below. The table is in src/media/README.md.

#include "media/engine/MediaEngine.h"

#include <glib.h>

namespace namido::media {

namespace code {
constexpr quint32 kBase = 0x8E000000u;
constexpr quint32 kEngineDomain = 0x10u;
constexpr quint32 kOtherDomain = 0x0Fu;
// The file did not preroll within the bounded wait.
constexpr quint32 kPrerollTimeout = kBase | kEngineDomain << 16 | 0x0001u;
// The graph was cleared or released while a render was waiting for it.
constexpr quint32 kRenderInterrupted = kBase | kEngineDomain << 16 | 0x0002u;
// A render was asked of an inactive engine.
constexpr quint32 kEngineInactive = kBase | kEngineDomain << 16 | 0x0003u;
} // namespace code

// The stable code of a GError's kind.
quint32 errorCode(GQuark domain, int code);

// GStreamer's text followed by " ($%X).", as every refusal is worded.
QString errorText(const QString& text, quint32 code);

// An EngineError from a GError posted by an element.
EngineError engineError(const GError& error);

// An EngineError with GStreamer's standard (translated) text for a GStreamer
// error kind, under the given code.
EngineError standardError(GQuark domain, int gstCode, quint32 code);

} // namespace namido::media
