/*
 * Builds GStreamer elements and bins as owning handles and tests an element's factory class. What
 * makeElement returns can be handed to binOf, whose bin takes references of its own, so the
 * chain's handles may go when it returns.
 */
#include "media/gst/Elements.h"

#include <cstring>
#include <string>

namespace namido::media {

MissingElement::MissingElement(const char* factory)
    : std::runtime_error(std::string("no element factory ") + factory) {}

ElementPtr makeElement(const char* factory, const char* name) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element)
        throw MissingElement(factory);
    // A new element's reference is floating; sinking it gives the handle a reference of its own.
    // Otherwise gst_bin_add would claim that same one, and handle and bin would both release it.
    return ElementPtr(GST_ELEMENT(gst_object_ref_sink(element)));
}

ElementPtr binOf(const char* name, std::vector<ElementPtr> chain) {
    ElementPtr bin(GST_ELEMENT(gst_object_ref_sink(gst_bin_new(name))));
    GstElement* previous = nullptr;
    for (const ElementPtr& element : chain) {
        gst_bin_add(GST_BIN(bin.get()), element.get());
        if (previous)
            gst_element_link(previous, element.get());
        previous = element.get();
    }
    // The chain must hold at least one element, as front() and back() are read unchecked.
    const PadPtr first(gst_element_get_static_pad(chain.front().get(), "sink"));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", first.get()));
    if (const PadPtr last{gst_element_get_static_pad(chain.back().get(), "src")})
        gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", last.get()));
    return bin;
}

bool factoryClassHas(GstElement* element, std::initializer_list<const char*> words) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (!klass)
        return false;
    // Words match as substrings in any order: "Decoder" and "Hardware" both match
    // "Codec/Decoder/Video/Hardware", while "Audio" fails it. An empty list gives true.
    for (const char* word : words) {
        if (!std::strstr(klass, word))
            return false;
    }
    return true;
}

} // namespace namido::media
