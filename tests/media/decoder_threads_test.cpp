// The libav video decoders any bin of the process adds decode small frames on their own streaming
// thread and keep their own choice for large ones, from the caps that open them.
#include "media/decoder_threads.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

namespace velantis {
namespace {

class DecoderThreadsTest : public ::testing::Test {
protected:
    // GStreamer is started and the decoder limit installed once for the whole suite, before any
    // decoder is made.
    static void SetUpTestSuite()
    {
        gst_init(nullptr, nullptr);
        DecoderThreads::limitForSmallFrames();
    }

    static int maxThreads(GstElement* decoder)
    {
        // Starting at -1 makes a failed property read show up as a mismatch rather than as 0.
        int threads = -1;
        g_object_get(decoder, "max-threads", &threads, nullptr);
        return threads;
    }
};

TEST_F(DecoderThreadsTest, ADecoderAddedToAnyBinFollowsTheSizeOfEachCapsItIsOpenedWith)
{
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* decoder = gst_element_factory_make("avdec_h264", nullptr);
    ASSERT_NE(decoder, nullptr) << "the libav decoders are missing";
    ASSERT_TRUE(gst_bin_add(GST_BIN(bin), decoder));
    // READY is enough here; the sink pad is then activated by hand so that events can be pushed
    // into the decoder without a source.
    ASSERT_EQ(gst_element_set_state(bin, GST_STATE_READY), GST_STATE_CHANGE_SUCCESS);
    GstPad* sink = gst_element_get_static_pad(decoder, "sink");
    ASSERT_TRUE(gst_pad_set_active(sink, TRUE));
    // A stream-start event has to precede caps on a pad, so it is sent once before the cases.
    gst_pad_send_event(sink, gst_event_new_stream_start("clip"));

    struct Case {
        const char* caps;
        int threads;
    };
    // In this order, on one decoder: a size that changes mid-stream changes the setting back too, and
    // caps without a size leave it as it stands.
    const Case cases[] = {
        {"video/x-h264, stream-format=byte-stream, alignment=au, width=144, height=256", 1},
        {"video/x-h264, stream-format=byte-stream, alignment=au, width=1920, height=1080", 0},
        {"video/x-h264, stream-format=byte-stream, alignment=au, width=1280, height=720", 1},
        {"video/x-h264, stream-format=byte-stream, alignment=au", 1},
        {"video/x-h264, stream-format=byte-stream, alignment=au, width=1281, height=720", 0},
    };
    for (const Case& each : cases) {
        GstCaps* caps = gst_caps_from_string(each.caps);
        gst_pad_send_event(sink, gst_event_new_caps(caps));
        // The caps event holds its own reference, so the local one is released at once.
        gst_caps_unref(caps);
        EXPECT_EQ(maxThreads(decoder), each.threads) << each.caps;
    }
    gst_object_unref(sink);
    gst_element_set_state(bin, GST_STATE_NULL);
    gst_object_unref(bin);
}

TEST_F(DecoderThreadsTest, TheDecoderAPipelinePicksForAClipOfCardSizeDecodesOnOneThread)
{
    GError* error = nullptr;
    const char* description = "filesrc location=\"" VELANTIS_SAMPLE_CLIP "\" ! decodebin ! fakesink";
    GstElement* pipeline = gst_parse_launch(description, &error);
    ASSERT_EQ(error, nullptr) << error->message;
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    // Waits up to ten seconds for the pipeline to preroll, by which time decodebin has plugged its
    // decoder.
    ASSERT_EQ(gst_element_get_state(pipeline, nullptr, nullptr, 10 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);

    GstElement* decoder = nullptr;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    // The loop stops at the first element whose factory name starts with avdec_, and keeps its own
    // reference to it because the iterator's item is reset each round.
    while (!decoder && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (g_str_has_prefix(GST_OBJECT_NAME(gst_element_get_factory(element)), "avdec_"))
            decoder = GST_ELEMENT(gst_object_ref(element));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(maxThreads(decoder), 1);
    gst_object_unref(decoder);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

} // namespace
} // namespace velantis
