#pragma once

// Making and combining GStreamer elements.

#include "media/gst/GstPtr.h"

#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace namido::media {

// An element GStreamer needs is not installed: its plugin is missing. The
// engine reports it as GStreamer's own missing-plugin error.
class MissingElement : public std::runtime_error {
public:
    explicit MissingElement(const char* factory);
};

// A new element; throws MissingElement when its plugin is not installed.
ElementPtr makeElement(const char* factory, const char* name);
// A bin holding the elements linked in this order, with a ghost "sink" pad for
// the first and, when the last has one, a ghost "src" pad for the last.
ElementPtr binOf(const char* name, std::vector<ElementPtr> chain);

// The element's factory class ("Codec/Decoder/Video/Hardware") holds every word.
bool factoryClassHas(GstElement* element, std::initializer_list<const char*> words);

} // namespace namido::media
