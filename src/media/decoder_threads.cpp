#include "media/decoder_threads.h"

#include <gst/gst.h>

#include <atomic>

namespace velantis::DecoderThreads {
namespace {

constexpr long long kSmallFramePixels = 1280LL * 720LL;

GstPadProbeReturn onDecoderEvent(GstPad*, GstPadProbeInfo* info, gpointer decoder)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* structure =
        caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0;
    int height = 0;
    if (structure && gst_structure_get_int(structure, "width", &width) &&
        gst_structure_get_int(structure, "height", &height))
        g_object_set(decoder, "max-threads", threadsFor(width, height), nullptr);
    return GST_PAD_PROBE_OK;
}

bool isLibavVideoDecoder(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || !g_str_has_prefix(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "avdec_"))
        return false;
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    return klass && g_strrstr(klass, "Video") &&
           g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
}

// Any bin adding any element, on the thread that adds it (a pipeline's streaming thread while it
// picks its decoder): the decoder is not open yet.
gboolean onElementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    if (count < 2 || !G_VALUE_HOLDS_OBJECT(&values[1]))
        return TRUE;
    auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
    if (!element || !isLibavVideoDecoder(element))
        return TRUE;
    if (GstPad* sink = gst_element_get_static_pad(element, "sink")) {
        // The pad belongs to the decoder, which outlives it: the probe needs no reference of its own.
        gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, onDecoderEvent, element, nullptr);
        gst_object_unref(sink);
    }
    return TRUE;
}

} // namespace

int threadsFor(int width, int height)
{
    return width > 0 && height > 0 && static_cast<long long>(width) * height <= kSmallFramePixels ? 1 : 0;
}

void limitForSmallFrames()
{
    static std::atomic<bool> installed = false;
    if (!gst_is_initialized() || installed.exchange(true))
        return;
    // Every bin's "element-added", whichever bin emits it; it stays for the rest of the run, as does
    // this module.
    g_signal_add_emission_hook(g_signal_lookup("element-added", GST_TYPE_BIN), 0, onElementAdded, nullptr,
                               nullptr);
}

} // namespace velantis::DecoderThreads
