/*
 * Builds and runs the photo workspace's AI image tasks. processPtsAi turns a tool id and the
 * user's text into one instruction through the kTools table, picks an aspect ratio from the
 * photo's upright header size, and passes the photo (if any) with both to
 * ImageTaskClient::imageWithOneRetry. The costume tool with a photo branches to processCostumeAi
 * instead. That path first asks for a full-body cutout on white, then sends the photo (plus the
 * cutout when it is usable) with a scene prompt whose reference count matches the list. Every task
 * requests kResolution, and the anonymous-namespace helpers hold no mutable state.
 */
#include "core/generation/photo_tool_operations.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <array>
#include <chrono>

#include "core/generation/generation_support.h"
#include "core/generation/image_task_client.h"

namespace velantis {

using namespace std::chrono_literals;

namespace {

// Resolution string passed to every image task from this file: single tool runs and both costume
// steps.
const QString kResolution = QStringLiteral("4k");
// Pause handed to imageWithOneRetry for ordinary tools; the costume scene uses the longer
// kCostumeRetryPause.
constexpr auto kToolRetryPause = 2s;
// Pause before the costume scene's retry; the cutout step is called directly and gets no retry.
constexpr auto kCostumeRetryPause = 3s;

// Appended, followed by one space, after rows closing with IdentityAndOutput and after every
// costume scene prompt.
const QString kIdentity =
    QStringLiteral("IDENTITY LOCK: Preserve exact face features, bone structure, skin tone, and identity. "
                   "No face replacement or alteration.");
// Last sentence of every instruction built from the table and of the costume scene prompt; a tool
// absent from the table gets neither this nor kIdentity.
const QString kOutput = QStringLiteral(
    "OUTPUT: 4K, photorealistic, tack-sharp, no artifacts, no distortion, professional quality.");

// Output appends only kOutput; IdentityAndOutput appends kIdentity, a space, then kOutput.
enum class Closing { Output, IdentityAndOutput };

// An instruction is `lead`, then (for tools that take the user's description) the description and
// `tail`, then the closing sentences.
struct ToolInstruction {
    // Compared exactly, case included, with the tool name; every id in kTools is distinct, so the
    // first match is the only one.
    const char16_t* id;
    // Empty for tools whose instruction starts with the user's own words; leads that run straight
    // into the user's text end without punctuation, e.g. "Remove ".
    const char16_t* lead;
    // When false, the user's text is dropped and tail is never read.
    bool takesText;
    // Follows the user's text: it opens with whatever closes the user's phrase (". ", " style.", "
    // color grading.") and ends with a space so the closing sentence stays separate.
    const char16_t* tail;
    Closing closing;
};

// Lead of the restore row, which takes no user text; it ends with a space so the identity closing
// starts a new sentence.
const char16_t* const kRestoration =
    u"You are an AI image restoration system. This is strictly a RESTORATION task, NOT a generative or "
    u"creative task. Follow this exact restoration pipeline: 1. Analyze the original image structure — "
    u"detect faces, edges, textures, and original geometry. Preserve exact identity, facial features, and "
    u"proportions. 2. Noise and damage removal — remove grain, noise, dust, scratches, and compression "
    u"artifacts using non-destructive filtering. Do NOT remove real details. 3. Detail preservation — "
    u"preserve original skin texture, wrinkles, pores, and natural imperfections. Do NOT smooth or beautify "
    u"the face. 4. Super-resolution (upscale) — increase resolution using faithful super-resolution. "
    u"Reconstruct details based only on existing data, NOT imagination. 5. Face restoration (if applicable) "
    u"— enhance clarity of eyes, nose, mouth while keeping exact geometry. Do NOT modify identity or "
    u"expression. 6. Color and lighting correction — restore natural colors. Keep original lighting "
    u"direction and tone. 7. Final sharpening — apply mild sharpening to improve clarity. Avoid "
    u"over-sharpening or artificial look. STRICT RULES: No hallucination. No new elements. No face change. "
    u"No beautification. No stylization. No redraw. The output must look like the same image restored, not "
    u"re-generated. ";

// `costume_ai` reaches this table only without a photo; with one it takes the costume road.
const std::array<ToolInstruction, 19> kTools{{
    {u"remove_bg",
     u"Isolate the main subject and remove the background completely. Ultra clean cutout with perfect edge "
     u"detection, especially hair and fine details. No halo, no blur edges. Output transparent or pure "
     u"white background. ",
     false, u"", Closing::IdentityAndOutput},
    {u"outpaint",
     u"Extend the image canvas outward by 50%. Generate new surrounding content that perfectly matches the "
     u"original scene. Maintain perspective, lighting direction, shadows, and color consistency. Seamless "
     u"blending. ",
     false, u"", Closing::Output},
    {u"inpaint", u"Edit only the selected region: ", true,
     u". Blend seamlessly with surrounding pixels. Match lighting, texture, and depth precisely. No visible "
     u"boundary or mismatch. ",
     Closing::Output},
    {u"upscale",
     u"Upscale to 4x resolution with true detail reconstruction. Enhance micro details (skin, fabric, text), "
     u"sharpen edges naturally, remove noise and compression artifacts. No artificial over-sharpening. ",
     false, u"", Closing::Output},
    {u"change_bg", u"Keep the subject unchanged. Replace background with: ", true,
     u". Match lighting direction, shadows, reflections, and perspective perfectly. Subject must blend "
     u"naturally into the new scene. ",
     Closing::IdentityAndOutput},
    {u"color_grade", u"Apply professional ", true,
     u" color grading. Adjust tones, contrast, highlights, shadows, and color balance. Preserve natural "
     u"skin tones and realistic lighting. ",
     Closing::Output},
    {u"object_remove", u"Remove ", true,
     u" completely. Reconstruct missing areas using surrounding context. No traces, no blur patches, no "
     u"repeating patterns. ",
     Closing::Output},
    {u"relight", u"Relight the scene with ", true,
     u". Add realistic shadows, highlights, and depth. Lighting must follow natural physics and match "
     u"subject form. ",
     Closing::IdentityAndOutput},
    {u"style_transfer", u"Apply ", true,
     u" style. Keep composition, subject, and proportions unchanged. Style must be consistent across "
     u"entire image with high detail. ",
     Closing::Output},
    {u"face_enhance",
     u"Enhance facial details naturally. Improve skin texture, eyes clarity, lighting, and sharpness. Keep "
     u"identity 100% unchanged. No plastic skin, no over-retouching. ",
     false, u"", Closing::IdentityAndOutput},
    {u"text_to_image", u"", true, u" ", Closing::Output},
    {u"sketch_to_photo",
     u"Convert sketch into realistic photo. Interpret lines into real-world textures, lighting, and "
     u"depth. ",
     true, u". ", Closing::Output},
    {u"uncrop", u"Expand image to ", true,
     u" aspect ratio. Generate new edges that seamlessly extend the scene. Match perspective, lighting, "
     u"and environment perfectly. ",
     Closing::Output},
    {u"auto_crop",
     u"Reframe image using rule of thirds. Center main subject with balanced composition. Output clean, "
     u"professional crop. ",
     false, u"", Closing::Output},
    {u"watermark_remove",
     u"Remove all watermarks, logos, and text overlays. Reconstruct hidden content naturally. No "
     u"artifacts, no blur patches. ",
     false, u"", Closing::Output},
    {u"restore", kRestoration, false, u"", Closing::IdentityAndOutput},
    {u"weather_effect", u"Add weather/atmosphere effect to this photo: ", true,
     u". CRITICAL: Keep the ENTIRE original image EXACTLY the same - same person, same pose, same "
     u"clothing, same face, same composition. ONLY add weather/atmosphere overlay effects. DO NOT change "
     u"the person or background structure. ",
     Closing::IdentityAndOutput},
    {u"scene_checkin", u"", true,
     u". CRITICAL: Keep the ENTIRE person EXACTLY the same - same face, same body, same pose, same "
     u"clothing, same position. ONLY replace the background/environment. Match lighting naturally. ",
     Closing::IdentityAndOutput},
    {u"costume_ai", u"", true, u". ", Closing::IdentityAndOutput},
}};

// Builds the instruction for one tool. Example: "object_remove" with "the lamp" gives "Remove the
// lamp completely. Reconstruct ..." then kOutput; "change_bg" with "a beach" gives lead, "a
// beach", tail, kIdentity, a space, kOutput. A tool absent from the table returns the user's text
// unchanged, with no closing at all.
QString instructionFor(const QString& tool, const QString& text)
{
    // Linear scan over the fixed 19-row table.
    for (const ToolInstruction& row : kTools) {
        if (tool != QStringView(row.id))
            continue;
        QString instruction = QString::fromUtf16(row.lead);
        // An empty text is still inserted, so lead and tail then meet directly, e.g. "Remove
        // completely."
        if (row.takesText)
            instruction += text + QString::fromUtf16(row.tail);
        if (row.closing == Closing::IdentityAndOutput)
            instruction += kIdentity + QLatin1Char(' ');
        return instruction + kOutput;
    }
    return text;
}

// The photo's size upright, as its header states it and its orientation tag turns it (a phone's
// portrait photo is stored on its side). Decoding would refuse a large photo (48 megapixels are past
// Qt's allocation limit) and lose its shape, so the whole photo is decoded only for a format whose
// reader cannot tell the size; an empty size when it cannot be read at all.
QSize photoSize(const QByteArray& photo)
{
    // The reader works on an in-memory device over the photo bytes, so the size comes from the
    // data itself and not from a file.
    QBuffer buffer;
    buffer.setData(photo);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Auto-transform makes read() return the image already turned by its orientation tag, so the
    // decoding fallback below yields an upright size without the transpose step.
    reader.setAutoTransform(true);
    // size() is read from the header without decoding pixels and is the stored, unturned size; it
    // is invalid when the format's handler cannot report it.
    const QSize size = reader.size();
    if (size.isValid())
        return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? size.transposed()
                                                                                         : size;
    // If decoding fails, the null image has size 0x0, which aspectRatioOf treats as empty.
    return reader.read().size();
}

// The task's aspect ratio from the photo's shape. The bounds are compared as exact fractions
// (width * 5 > height * 8 is width / height > 1.6), so no rounding moves a boundary case.
QString aspectRatioOf(const std::optional<QByteArray>& photo)
{
    // No photo, as for text-only tools, falls back to square.
    if (!photo)
        return QStringLiteral("1:1");
    const QSize size = photoSize(*photo);
    // A photo whose size cannot be read also falls back to square.
    if (size.isEmpty())
        return QStringLiteral("1:1");
    // Widened to 64 bits so the products below cannot overflow int for very large dimensions.
    const qint64 width = size.width();
    const qint64 height = size.height();
    // Ratio above 1.6; e.g. 1920x1080 gives 9600 > 8640.
    if (width * 5 > height * 8)
        return QStringLiteral("16:9");
    // Ratio above 1.2, up to 1.6; e.g. 4000x3000 gives 20000, not above 24000 but above 18000.
    if (width * 5 > height * 6)
        return QStringLiteral("4:3");
    // Ratio below 0.6; e.g. 1080x1920 gives 5400 < 5760.
    if (width * 5 < height * 3)
        return QStringLiteral("9:16");
    // Ratio from 0.6 up to below 0.8; e.g. 3000x4000 gives 15000, not below 12000 but below 16000.
    // Ratios from 0.8 to 1.2 inclusive fall through to square.
    if (width * 5 < height * 4)
        return QStringLiteral("3:4");
    return QStringLiteral("1:1");
}

// First-step prompt of the costume road; its closing repeats kOutput's wording inline rather than
// appending kOutput, and it adds no identity sentence.
const QString kCutoutPrompt = QStringLiteral(
    "Remove the background completely from this photo. Output ONLY the person/subject on a pure WHITE "
    "background. IMPORTANT: Show the COMPLETE FULL BODY — head to toe including feet and legs. If any body "
    "parts are cut off at the bottom, extend/complete them naturally. Ultra-precise edge detection for hair, "
    "hands, fingers, clothing edges, dress hem, feet. Keep all person details 100% identical — face, "
    "clothing, accessories, pose, expression. No halo, no blur edges. OUTPUT: 4K, photorealistic, "
    "tack-sharp, no artifacts, no distortion, professional quality.");

// Second-step prompt of the costume road. references must equal the number of images actually
// sent, so the stated count and the Reference 2 sentence agree with the list.
QString costumeScenePrompt(qsizetype references, const QString& text)
{
    QString prompt =
        QStringLiteral("You have %1 reference images: Reference 1 is the ORIGINAL photo. ").arg(references);
    // Reference 2 is described only when the cutout made it into the list; with one reference the
    // prompt speaks of the original alone.
    if (references == 2)
        prompt +=
            QStringLiteral("Reference 2 is the same person with background removed (full body on white). ");
    prompt += QStringLiteral("Task: Place the EXACT SAME person into a brand new scene. ");
    // The user's text is inserted as-is; the fixed text that follows opens with a period to end
    // it.
    prompt += text;
    prompt += QStringLiteral(
        ". CRITICAL: This must be a FULL BODY PORTRAIT shot — show the complete figure from head to feet. "
        "If the original image only shows upper body, extend the composition downward to reveal the full "
        "hanfu dress, legs, and feet. The person clothing must flow naturally to the ground. The person "
        "face, hair, accessories, clothing style and color must remain IDENTICAL. DO NOT alter the person "
        "appearance. ONLY generate a new background and complete the full body. Composition: subject "
        "centered, full height visible, portrait orientation (9:16). Match lighting and color temperature "
        "from Reference 1 to the new scene. ");
    // Same closing as an IdentityAndOutput table row.
    return prompt + kIdentity + QLatin1Char(' ') + kOutput;
}

} // namespace

// By-value parameters live in the coroutine frame, so they stay valid across the co_await below
// whatever the caller does meanwhile.
QCoro::Task<std::optional<QByteArray>> PhotoToolOperations::processPtsAi(std::optional<QByteArray> photo,
                                                                         QString tool, QString text)
{
    // The costume tool with a photo takes the two-step road. Without a photo it falls through to
    // its table row and becomes a plain text-driven task at 1:1.
    if (tool == QLatin1String("costume_ai") && photo)
        co_return co_await processCostumeAi(*photo, text);

    const QString instruction = instructionFor(tool, text);
    // Taken from the photo's header, so it works even for a photo too large to decode.
    const QString aspectRatio = aspectRatioOf(photo);
    QList<QByteArray> references;
    // Text-only calls pass an empty reference list.
    if (photo)
        references.append(*photo);
    // The helper's answer is returned unchanged, including an empty optional.
    co_return co_await ImageTaskClient::imageWithOneRetry(references, instruction, aspectRatio, kResolution,
                                                          kToolRetryPause);
}

QCoro::Task<std::optional<QByteArray>> PhotoToolOperations::processCostumeAi(QByteArray photo, QString text)
{
    // Both steps, and the composition the scene prompt asks for, use this portrait ratio whatever
    // the photo's own shape.
    const QString portrait = QStringLiteral("9:16");

    GenerationSupport::debug(QStringLiteral("costume_ai: Step 1 — remove background (full body cutout)"));
    std::optional<QByteArray> cutout;
    // Set in the handler and read after it, so logging happens outside the catch; describeFailure
    // needs std::current_exception, which holds the exception only while the handler runs.
    bool cutoutFailed = false;
    QString failure;
    try {
        const QList<QByteArray> source{photo};
        // Called directly rather than through imageWithOneRetry, so the cutout gets one attempt;
        // it may also return an empty optional without throwing.
        cutout = co_await ImageTaskClient::imageCompletion(source, kCutoutPrompt, portrait, std::nullopt,
                                                           kResolution);
    } catch (...) {
        // The scene can still be made from the photo alone.
        cutoutFailed = true;
        failure = describeFailure(std::current_exception());
    }
    if (cutoutFailed)
        GenerationSupport::debug(QStringLiteral("costume_ai Step 1 failed: ") + failure +
                                 QStringLiteral(" — using original only"));

    GenerationSupport::debug(QStringLiteral("costume_ai: Step 2 — composite into scene (cutout: ") +
                             (cutout ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')'));
    QList<QByteArray> references{photo};
    // A cutout that is missing, or not above ImageTaskClient::kFeatureImageFloor bytes, is left
    // out, so an empty or tiny answer is never sent as Reference 2; the original photo is always
    // Reference 1.
    if (cutout && cutout->size() > ImageTaskClient::kFeatureImageFloor)
        references.append(*cutout);

    // references.size() is 1 or 2 here and decides the prompt's wording; the scene gets one retry
    // with the costume pause.
    co_return co_await ImageTaskClient::imageWithOneRetry(
        references, costumeScenePrompt(references.size(), text), portrait, kResolution, kCostumeRetryPause);
}

} // namespace velantis
