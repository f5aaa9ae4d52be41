/*
 * Supplies two fixed catalogues, four scene backgrounds and three model presets, each entry a
 * QVariantMap built by a small helper so every entry in a table has the same keys. backgrounds()
 * and models() build their table once, on first call, as function-local statics and hand out const
 * references that stay valid for the rest of the program. getBackground and getModel look an id up
 * in the matching table with a linear scan and return a copy of the entry. When nothing matches
 * they fall back to the table's first entry, so with these tables a lookup never yields an empty
 * map.
 */
#include "core/generation/api_service.h"

namespace velantis {

namespace {

// Builds one background entry under five fixed keys: id, name, image, compositePrompt and prompt.
// findById reads "id", so that key must stay spelled exactly as written here.
QVariantMap background(const QString& id, const QString& name, const QString& image,
                       const QString& compositePrompt, const QString& prompt)
{
    return {
        {QStringLiteral("id"), id},         {QStringLiteral("name"), name},
        {QStringLiteral("image"), image},   {QStringLiteral("compositePrompt"), compositePrompt},
        {QStringLiteral("prompt"), prompt},
    };
}

// Same shape as background without compositePrompt: four keys, with prompt holding a text
// description of the person.
QVariantMap model(const QString& id, const QString& name, const QString& image, const QString& prompt)
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("image"), image},
        {QStringLiteral("prompt"), prompt},
    };
}

// Scans the table in order and returns the first entry whose id equals the given one exactly. The
// comparison is case-sensitive, so "Studio" does not match "studio", and with duplicate ids the
// earlier entry wins.
QVariantMap findById(const QList<QVariantMap>& table, const QString& id)
{
    for (const QVariantMap& entry : table) {
        // The id is read as a string and compared whole. There is no prefix or partial match.
        if (entry.value(QStringLiteral("id")).toString() == id)
            return entry;
    }
    // With no match, this falls back to the first entry instead of signalling failure. For
    // example, getBackground("beach") returns the maychaybo entry, and getModel("model_9") returns
    // model_1.
    return table.first();
}

} // namespace

// The table is built on the first call, and C++ runs a function-local static's initialisation only
// once, even when first calls race. Later calls return the same object.
const QList<QVariantMap>& ApiService::backgrounds()
{
    // Entry order matters: the first entry, maychaybo, is the fallback for any unknown id. Each
    // compositePrompt calls image 1 the dressed person and image 2 the background, so whatever
    // uses it must supply the images in that order. Each prompt describes the motion, camera and
    // sound of a video set in that scene.
    static const QList<QVariantMap> table{
        background(
            QStringLiteral("maychaybo"), QStringLiteral("Máy Chạy Bộ"), QStringLiteral("mauchaybo.jpg"),
            QStringLiteral("Place the dressed person from image 1 into the exact background from image 2. "
                           "CRITICAL: Keep 100% "
                           "of the background layout — every object, furniture, treadmill, lamp, mirror "
                           "stays in the exact "
                           "same position. Place the model standing ON the treadmill belt, centered on the "
                           "machine. Keep the "
                           "exact same face, clothing, body proportions from image 1. Full body shot head to "
                           "toe. Realistic "
                           "lighting matching the scene. Photorealistic, sharp focus, professional fashion "
                           "photography. AVOID: "
                           "deformed, blurry, removing/adding furniture, model off the treadmill."),
            QStringLiteral(
                "A woman jogging in place on a treadmill, feet always moving on the belt, body remains "
                "perfectly "
                "centered on the machine. She NEVER steps forward, backward, or sideways off the treadmill "
                "belt. "
                "She is indoors in a warm sophisticated room with dark wood cabinets, an orange mid-century "
                "floor "
                "lamp on the left, and a large wall mirror on the right. Her upper body is relaxed and "
                "upright — she "
                "occasionally runs one hand through her hair or lightly touches the waistband of her outfit. "
                "The "
                "camera holds a full-body shot, then slowly drifts in to capture fabric texture and clothing "
                "details. Camera movement ONLY — the model stays in place on the treadmill the entire time. "
                "Cinematic style, 24fps natural film motion, warm golden hour color grading, shallow depth "
                "of "
                "field. ABSOLUTE NEGATIVE: model steps off treadmill, model walks forward out of frame, "
                "model leaves "
                "the machine. Shot on Sony VENICE 2, Zeiss 35mm, 8K ultra sharp. Soft ambient instrumental "
                "music, "
                "no speech, no text.")),
        background(
            QStringLiteral("studio"), QStringLiteral("Studio Zoom"), QStringLiteral("studio.jpg"),
            QStringLiteral(
                "Place the dressed person from image 1 into the exact studio background from image 2. Keep "
                "100% of "
                "the background — clean white/beige wall, lighting setup, floor. Position the model standing "
                "naturally in the center of the studio. Keep the exact same face, clothing, body proportions "
                "from "
                "image 1. Full body shot head to toe. Professional studio lighting. Photorealistic, sharp "
                "focus, "
                "fashion photography aesthetic. AVOID: deformed, blurry, changing background."),
            QStringLiteral("Minimalist fashion studio background with a clean white or beige wall, soft "
                           "natural lighting, and "
                           "a calm elegant atmosphere. The model stands in the center and slowly turns her "
                           "body slightly left "
                           "and right to show the outfit. She gently runs one hand over the fabric of the "
                           "clothing, softly "
                           "touching and smoothing the material to highlight the texture. Camera starts with "
                           "a medium shot "
                           "showing the upper body. The camera then slowly zooms in toward the clothing "
                           "fabric, focusing on "
                           "the details of the material and texture. Natural fabric movement, realistic "
                           "motion, cinematic "
                           "lighting, high resolution. Focus on the clothing quality and texture details. "
                           "Ambient indoor sound "
                           "only. No speech. No text.")),
        background(
            QStringLiteral("bedroom"), QStringLiteral("Walk & Turn"), QStringLiteral("bedroom.jpg"),
            QStringLiteral(
                "Place the dressed person from image 1 into the exact bedroom background from image 2. "
                "CRITICAL: "
                "Keep 100% of the background layout — the bed, window, curtains, decor and every piece of "
                "furniture "
                "stay in the exact same position, size, color, and layout as image 2. Position the model "
                "standing "
                "naturally in the center of the room. Keep the exact same face, clothing, body proportions "
                "from "
                "image 1 — change NOTHING about the person. Full body shot head to toe. Soft natural window "
                "light "
                "matching the scene. Photorealistic, sharp focus, professional fashion photography. AVOID: "
                "deformed, blurry, removing/adding furniture, changing background layout."),
            QStringLiteral(
                "A bright, feminine bedroom with soft daylight from the window, a neatly made bed and "
                "delicate "
                "decor. The model walks into the frame, then takes three slow steps towards the camera. She "
                "makes a "
                "smooth 360-degree turn to show the outfit from the front and the back, then lightly touches "
                "her "
                "sleeve and the fabric to highlight the texture. Static camera, centered vertical framing "
                "like a "
                "social-media clothing video, full body visible front and back at all times. Natural "
                "realistic "
                "motion, soft lighting, high resolution. Ambient room sound only. No speech, no dialogue, no "
                "text.")),
        background(
            QStringLiteral("mirror"), QStringLiteral("Gương Soi"), QStringLiteral("mirror.jpg"),
            QStringLiteral("Place the dressed person from image 1 into the exact mirror scene from image 2. "
                           "CRITICAL: Keep 100% "
                           "of the background layout — the full-length mirror, wall, floor, furniture, "
                           "lighting, and every "
                           "object must stay in the exact same position, size, color, and layout as image 2. "
                           "Do NOT add, "
                           "remove, or move any background element. Position the model standing naturally IN "
                           "FRONT of the "
                           "mirror, centered in the scene. The mirror behind her shows her reflection "
                           "clearly. Keep the exact "
                           "same face, clothing, outfit details, and body proportions from image 1 — change "
                           "NOTHING about the "
                           "person. Full body shot head to toe. Realistic warm indoor lighting that matches "
                           "the background "
                           "scene. High-resolution, photorealistic, sharp focus, seamless compositing. "
                           "Professional fashion "
                           "photography, elegant and clean aesthetic. AVOID: deformed, blurry, "
                           "removing/adding furniture, "
                           "changing background layout, holding phone, cartoon, illustration."),
            QStringLiteral("A full-length mirror on the wall in a stylish modern room with warm indoor "
                           "lighting. The camera is "
                           "aimed directly at the mirror, static camera, no camera movement. Inside the "
                           "mirror reflection, the "
                           "model is visible full body, standing naturally with both hands relaxed at her "
                           "sides. Her face is "
                           "clearly visible in the reflection with a warm confident smile. Action sequence: "
                           "she starts by "
                           "swaying her hips gently, then raises one hand to lightly touch and smooth the "
                           "fabric of her outfit, "
                           "adjusting the hem or sleeve. Then she puts her hand on her hip and poses "
                           "confidently, twisting her "
                           "waist slightly and shifting her weight between feet. She continues with natural "
                           "subtle movements — "
                           "turning slightly to show different angles of the outfit in the mirror. The model "
                           "stays in the same "
                           "spot — no walking, no stepping away, no leaving the mirror. Close-up framing — "
                           "the mirror fills the "
                           "entire frame. Soft cinematic lighting, realistic gentle motion, high-resolution "
                           "detail. NEGATIVE: "
                           "holding phone, covering face, walking away, leaving mirror, blurry face.")),
    };
    // The reference stays valid for the program's lifetime. The table is const, so callers can
    // read it in place and need their own copy only to change an entry.
    return table;
}

// Built and returned the same way as backgrounds(). model_1 comes first and is therefore the
// fallback for unknown ids.
const QList<QVariantMap>& ApiService::models()
{
    // Each prompt here is a description of the person rather than an instruction, and image holds
    // a bare file name.
    static const QList<QVariantMap> table{
        model(
            QStringLiteral("model_1"), QStringLiteral("Mẫu 1"), QStringLiteral("mau1.jpg"),
            QStringLiteral("a beautiful mature Vietnamese woman aged 22-25, tall slender figure, elegant and "
                           "charming, clear fair skin, confident warm smile, graceful feminine posture, "
                           "professional fashion model energy")),
        model(QStringLiteral("model_2"), QStringLiteral("Mẫu 2"), QStringLiteral("mau_nguday.jpg"),
              QStringLiteral("a young vibrant Vietnamese Gen Z woman, youthful energetic vibe, fresh dynamic "
                             "personality, trendy modern style, bright expressive face, full of life and "
                             "confidence")),
        model(QStringLiteral("model_3"), QStringLiteral("Mẫu 3"), QStringLiteral("mau3.jpg"),
              QStringLiteral(
                  "a young Vietnamese woman aged 20-24, soft elegant beauty, long black wavy hair, fair "
                  "glowing skin, gentle warm smile, delicate feminine features, oval face with natural "
                  "Korean-style makeup, slim graceful figure with naturally full rounded bust, sweet "
                  "charming personality, female fashion model, clearly feminine curvy figure")),
    };
    // Same lifetime as the background table: one const object, shared by all callers.
    return table;
}

// Returns the matched entry by value. QVariantMap is implicitly shared, so editing the result
// detaches it and leaves the table untouched.
QVariantMap ApiService::getBackground(const QString& id)
{
    return findById(backgrounds(), id);
}

// Same lookup against the model table: "model_2" gives that entry, and any id not in the table
// gives model_1.
QVariantMap ApiService::getModel(const QString& id)
{
    return findById(models(), id);
}

} // namespace velantis
