// Properties of live elements through GObject's own type information.
#include "media/engine/GraphFilters.h"
#include "media/gst/GstPtr.h"

namespace namido::media {

// Lists the elements of a running graph and reads and writes their GObject properties without
// knowing any element type in advance. appendGraphFilters walks a bin and wraps each listed
// element in a GraphFilter whose shared Element holds a reference, so copies of a filter speak to
// the same live element. Reading goes from the class's param specs through propertyOf, which takes
// the value, its text and then its kind and range. Writing runs the other way: toGValue converts
// the QVariant to the spec's type and the spec checks it before the element gets it. Both
// directions ask settableNow whether the element's present state allows a change.
struct GraphFilter::Element {
    ElementPtr element;
};

namespace {

// Owns the contents of one GValue from initialisation to unset, on early returns too. It is not
// copyable because a plain copy of the struct would share the same contents and release them
// twice.
struct ValueHolder {
    GValue value = G_VALUE_INIT;
    explicit ValueHolder(GType type) { g_value_init(&value, type); }
    ~ValueHolder() { g_value_unset(&value); }
    ValueHolder(const ValueHolder&) = delete;
    ValueHolder& operator=(const ValueHolder&) = delete;
};

// Text values GStreamer can read back: strings and its own value types.
bool isTextType(GType type) {
    // The types are compared exactly, not by their fundamental type: caps and structures are
    // boxed, and a test for boxed types would let in the very values that valueText keeps from
    // being written out.
    return type == G_TYPE_STRING || type == GST_TYPE_CAPS || type == GST_TYPE_FRACTION ||
           type == GST_TYPE_STRUCTURE;
}

// Strings as they are; numbers, enumerations, flags and GStreamer's own value
// types in GStreamer's text form; objects and other boxed values (a sink's
// last sample) only by their type and address: writing them out would dump
// whole buffers, and some serialisers do not take an empty value.
QString valueText(const GValue& value) {
    // Strings are taken before the serialiser, which would add quotes or escapes where needed. A
    // null string becomes an empty QString.
    if (G_VALUE_HOLDS_STRING(&value))
        return QString::fromUtf8(g_value_get_string(&value));
    const GType type = G_VALUE_TYPE(&value);
    const bool plain = G_TYPE_IS_FUNDAMENTAL(type) || G_TYPE_IS_ENUM(type) ||
                       G_TYPE_IS_FLAGS(type) || isTextType(type);
    // The serialiser returns null for a value it cannot write. Such values take the same way as
    // those that are not plain, through g_strdup_value_contents; both calls return memory that the
    // GCharPtr frees.
    GCharPtr text(plain ? gst_value_serialize(&value) : nullptr);
    if (!text)
        text.reset(g_strdup_value_contents(&value));
    return text ? QString::fromUtf8(text.get()) : QString();
}

// While the element runs, a property marked as changeable only up to READY
// (or PAUSED) is as fixed as a construct-only one.
bool settableNow(const GParamSpec* spec, GstElement* element) {
    // A property that is not writable, or only at construction, is fixed in every state, so the
    // element need not be asked.
    if (!(spec->flags & G_PARAM_WRITABLE) || (spec->flags & G_PARAM_CONSTRUCT_ONLY))
        return false;
    GstState state = GST_STATE_NULL;
    // A timeout of 0 asks without waiting, so a state change in progress cannot block the caller;
    // `state` then holds the state the element has now, not the one it is going to.
    gst_element_get_state(element, &state, nullptr, 0);
    if (spec->flags & GST_PARAM_MUTABLE_READY)
        return state <= GST_STATE_READY;
    // The states are ordered NULL, READY, PAUSED, PLAYING, so a property with this flag can be set
    // in PAUSED but not in PLAYING. With neither flag, the state sets no limit.
    if (spec->flags & GST_PARAM_MUTABLE_PAUSED)
        return state <= GST_STATE_PAUSED;
    return true;
}

// A number within the range its spec declares.
template <typename Spec>
void setNumber(FilterProperty& property, FilterProperty::Kind kind, const Spec* spec,
               const QVariant& value) {
    property.kind = kind;
    // The limits become doubles whatever the number type, while the value keeps its 64 bits. Very
    // large limits are therefore rounded: the greatest guint64, 18446744073709551615, is stored as
    // 18446744073709551616. setProperty checks against the spec itself, not against these.
    property.minimum = double(spec->minimum);
    property.maximum = double(spec->maximum);
    property.value = value;
}

// Kind, range and choices from the property's type; the value from `value`.
void describe(FilterProperty& property, const GParamSpec* spec, const GValue& value) {
    using Kind = FilterProperty::Kind;
    const GType type = G_PARAM_SPEC_VALUE_TYPE(spec);
    // Each enumeration and flags type is a type of its own; its fundamental type brings them all
    // to one case, and the spec's class then supplies the names.
    switch (G_TYPE_FUNDAMENTAL(type)) {
    case G_TYPE_BOOLEAN:
        property.kind = Kind::Switch;
        property.value = bool(g_value_get_boolean(&value));
        return;
    case G_TYPE_INT:
        return setNumber(property, Kind::Integer, G_PARAM_SPEC_INT(spec),
                         qint64(g_value_get_int(&value)));
    case G_TYPE_UINT:
        return setNumber(property, Kind::Integer, G_PARAM_SPEC_UINT(spec),
                         quint64(g_value_get_uint(&value)));
    case G_TYPE_LONG:
        return setNumber(property, Kind::Integer, G_PARAM_SPEC_LONG(spec),
                         qint64(g_value_get_long(&value)));
    case G_TYPE_ULONG:
        return setNumber(property, Kind::Integer, G_PARAM_SPEC_ULONG(spec),
                         quint64(g_value_get_ulong(&value)));
    case G_TYPE_INT64:
        return setNumber(property, Kind::Integer, G_PARAM_SPEC_INT64(spec),
                         qint64(g_value_get_int64(&value)));
    case G_TYPE_UINT64:
        return setNumber(property, Kind::Integer, G_PARAM_SPEC_UINT64(spec),
                         quint64(g_value_get_uint64(&value)));
    case G_TYPE_FLOAT:
        return setNumber(property, Kind::Real, G_PARAM_SPEC_FLOAT(spec),
                         double(g_value_get_float(&value)));
    case G_TYPE_DOUBLE:
        return setNumber(property, Kind::Real, G_PARAM_SPEC_DOUBLE(spec),
                         g_value_get_double(&value));
    case G_TYPE_ENUM: {
        property.kind = Kind::Choice;
        const GEnumClass* enumeration = G_PARAM_SPEC_ENUM(spec)->enum_class;
        // The choices keep the enumeration's own numbers, not their index: values 0, 2 and 5 give
        // choices 0, 2 and 5, and property.value is compared with those.
        for (guint i = 0; i < enumeration->n_values; ++i)
            property.choices.append({enumeration->values[i].value,
                                     QString::fromUtf8(enumeration->values[i].value_nick)});
        property.value = qint64(g_value_get_enum(&value));
        return;
    }
    case G_TYPE_FLAGS: {
        property.kind = Kind::Flags;
        const GFlagsClass* flags = G_PARAM_SPEC_FLAGS(spec)->flags_class;
        for (guint i = 0; i < flags->n_values; ++i)
            property.choices.append(
                {qint64(flags->values[i].value), QString::fromUtf8(flags->values[i].value_nick)});
        property.value = quint64(g_value_get_flags(&value));
        return;
    }
    default:
        // Strings and GStreamer's text types arrive here. The value is the text already made, so
        // propertyOf must fill property.text before calling this. Other types keep the default
        // kind, Other.
        if (isTextType(type)) {
            property.kind = Kind::Text;
            property.value = property.text;
        }
        return;
    }
}

FilterProperty propertyOf(GstElement* element, const GParamSpec* spec) {
    FilterProperty property;
    property.name = QString::fromUtf8(spec->name);
    property.blurb = QString::fromUtf8(g_param_spec_get_blurb(const_cast<GParamSpec*>(spec)));
    if (!(spec->flags & G_PARAM_READABLE))
        return property; // nothing to show: it stays fixed and empty
    // The holder must have the property's type before the call, which writes into it. It also
    // releases whatever string, object or boxed value the element hands out.
    ValueHolder value(G_PARAM_SPEC_VALUE_TYPE(spec));
    g_object_get_property(G_OBJECT(element), spec->name, &value.value);
    property.text = valueText(value.value);
    describe(property, spec, value.value);
    // Kind Other is never editable, even if the element would accept a write, because there is no
    // form in which a new value could be given back.
    property.editable = property.kind != FilterProperty::Kind::Other && settableNow(spec, element);
    return property;
}

// Fills `target` (initialised to the property's type) from a value of the
// kind properties() gave; false when it does not fit.
bool toGValue(const QVariant& value, GValue* target) {
    const GType type = G_VALUE_TYPE(target);
    // The cases mirror those of describe: a kind offered there as editable needs its way back
    // here. Strings and text types share no case and are handled after the switch.
    switch (G_TYPE_FUNDAMENTAL(type)) {
    case G_TYPE_BOOLEAN:
        g_value_set_boolean(target, value.toBool());
        return true;
    case G_TYPE_INT:
        g_value_set_int(target, int(value.toLongLong()));
        return true;
    case G_TYPE_UINT:
        g_value_set_uint(target, uint(value.toULongLong()));
        return true;
    case G_TYPE_LONG:
        g_value_set_long(target, glong(value.toLongLong()));
        return true;
    case G_TYPE_ULONG:
        g_value_set_ulong(target, gulong(value.toULongLong()));
        return true;
    case G_TYPE_INT64:
        g_value_set_int64(target, value.toLongLong());
        return true;
    case G_TYPE_UINT64:
        g_value_set_uint64(target, value.toULongLong());
        return true;
    case G_TYPE_FLOAT:
        g_value_set_float(target, value.toFloat());
        return true;
    case G_TYPE_DOUBLE:
        g_value_set_double(target, value.toDouble());
        return true;
    case G_TYPE_ENUM:
        g_value_set_enum(target, int(value.toLongLong()));
        return true;
    case G_TYPE_FLAGS:
        g_value_set_flags(target, guint(value.toULongLong()));
        return true;
    default:
        break;
    }
    if (type == G_TYPE_STRING) {
        g_value_set_string(target, value.toString().toUtf8().constData());
        return true;
    }
    // The text form is parsed back into the target's type, for instance "30/1" into a fraction;
    // text that does not parse gives false, and setProperty then leaves the element alone.
    return isTextType(type) && gst_value_deserialize(target, value.toString().toUtf8().constData());
}

} // namespace

GraphFilter::GraphFilter(std::shared_ptr<Element> element) : element_(std::move(element)) {}

QString GraphFilter::name() const {
    // An element made without a factory has no metadata, so its name is empty.
    GstElementFactory* factory = gst_element_get_factory(element_->element.get());
    return factory ? QString::fromUtf8(
                         gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME))
                   : QString();
}

QList<FilterProperty> GraphFilter::properties() const {
    GstElement* element = element_->element.get();
    guint count = 0;
    // The array belongs to the caller and is freed below, but the specs in it belong to the class
    // and must not be released.
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(element), &count);
    QList<FilterProperty> properties;
    for (guint i = 0; i < count; ++i)
        properties.append(propertyOf(element, specs[i]));
    g_free(specs);
    return properties;
}

bool GraphFilter::setProperty(const QString& name, const QVariant& value) const {
    GstElement* element = element_->element.get();
    const QByteArray key = name.toUtf8();
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), key.constData());
    // The state is asked again here because the element may have started since properties()
    // reported the property as editable.
    if (!spec || !settableNow(spec, element))
        return false;
    ValueHolder converted(G_PARAM_SPEC_VALUE_TYPE(spec));
    if (!toGValue(value, &converted.value))
        return false;
    // Out of range or not one of the enumeration's values: refused, not clamped.
    if (g_param_value_validate(spec, &converted.value))
        return false;
    // Validation returns true when it had to change the value: with a range of 0 to 10, a 12 would
    // become 10 and is refused above. Only a value that passed unchanged gets here.
    g_object_set_property(G_OBJECT(element), spec->name, &converted.value);
    return true;
}

// The graph's elements, recursively, in iteration order; containers that have
// no factory (made inside playbin) are not listed, their contents are.
void appendGraphFilters(GstBin* bin, QList<GraphFilter>& filters) {
    // Remembers where this bin's entries begin, so that starting over drops them and their nested
    // entries but not what the callers have already added.
    const qsizetype first = filters.size();
    GstIterator* it = gst_bin_iterate_elements(bin);
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK: {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            if (gst_element_get_factory(element))
                filters.append(GraphFilter(std::make_shared<GraphFilter::Element>(
                    GraphFilter::Element{ElementPtr(GST_ELEMENT(gst_object_ref(element)))})));
            if (GST_IS_BIN(element))
                appendGraphFilters(GST_BIN(element), filters);
            // Gives back the iterator's reference to the element. The filter took one of its own
            // above, so it keeps its element after this.
            g_value_reset(&item);
            break;
        }
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(it);
            // The bin changed during the walk and the iterator starts again from the beginning;
            // without this, elements already seen would be listed twice.
            filters.remove(first, filters.size() - first);
            break;
        // Both the end and an iterator error stop the walk; what was gathered until then stays in
        // the list.
        default:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
}

} // namespace namido::media
