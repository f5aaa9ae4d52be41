/*
 * Clothing operations built on two services. GroqService::visionCompletion gives text answers,
 * used to classify and to analyse a garment. ImageTaskClient::imageCompletion gives images, used
 * for garment extraction, background removal, try-on and face swap. All prompts are fixed strings
 * built at static initialisation; only the try-on prompt is assembled per call. classifyClothing
 * turns every failure into the fallback category, and analyzeClothing parses a three-line answer.
 * generateTryonImage chains two image calls, and the second takes the first's output, so it throws
 * as soon as either yields nothing or too few bytes. The other image operations return the
 * service's optional unchanged.
 */
#include "core/generation/garment_operations.h"

#include <QStringList>

#include "core/generation/clothing_category.h"
#include "core/generation/generation_support.h"
#include "core/generation/groq_service.h"
#include "core/generation/image_task_client.h"
#include "platform/app_exception.h"

namespace velantis {

namespace {

// Joins prompt lines with single newlines; an empty QString entry gives a blank line.
QString joinedLines(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The names listed here must match ClothingCategory::all(); a reply naming anything else falls
// back to "dress" in classifyClothing.
const QString kClassificationPrompt = joinedLines({
    QStringLiteral(
        "Classify this clothing image into EXACTLY ONE category. Reply with ONLY the category name, "
        "nothing else."),
    QStringLiteral("Categories: ao_dai, yoga, sun_protection, office, middle_aged, homewear, t_shirt, dress"),
    QStringLiteral("Rules:"),
    QStringLiteral("- ao_dai: Vietnamese traditional ao dai"),
    QStringLiteral("- yoga: yoga pants, sports bra, gym wear, activewear"),
    QStringLiteral("- sun_protection: UV jacket, sun protection hoodie"),
    QStringLiteral("- office: blazer, formal shirt, pencil skirt, business wear"),
    QStringLiteral("- middle_aged: mature/conservative style, loose fit"),
    QStringLiteral("- homewear: pajamas, loungewear, matching home set"),
    QStringLiteral("- t_shirt: t-shirt, polo, casual top, hoodie"),
    QStringLiteral("- dress: dress, skirt, one-piece, gown, jumpsuit"),
    QStringLiteral("Reply with ONE word only."),
});

// The reply format set here is what analyzeClothing parses: English on the first non-blank line,
// Vietnamese on the second, category on the third.
const QString kAnalysisPrompt = joinedLines({
    QStringLiteral("You are a fashion expert. Analyze this clothing item in the image."),
    QStringLiteral("Describe in detail for video generation:"),
    QStringLiteral("- Type of clothing (dress, shirt, pants, etc.)"),
    QStringLiteral("- Color and patterns"),
    QStringLiteral("- Material/fabric appearance"),
    QStringLiteral("- Style (casual, formal, elegant, etc.)"),
    QStringLiteral("- Notable design details (buttons, collar, sleeves, etc.)"),
    QString(),
    QStringLiteral("Respond with EXACTLY 3 lines:"),
    QStringLiteral("Line 1 (EN): English description for video prompt. Format: "
                   "\"wearing a [detailed clothing description]\""),
    QStringLiteral("Line 2 (VI): Vietnamese description for display. Format: "
                   "\"Mặc [mô tả chi tiết quần áo]\""),
    QStringLiteral("Line 3 (CATEGORY): Classify into ONE of: ao_dai, yoga, sun_protection, office, "
                   "middle_aged, homewear, t_shirt, dress"),
    QString(),
    QStringLiteral("Categories guide:"),
    QStringLiteral("- ao_dai = áo dài truyền thống Việt Nam"),
    QStringLiteral("- yoga = đồ tập yoga, gym, thể thao, activewear"),
    QStringLiteral("- sun_protection = áo chống nắng, áo khoác nhẹ, UV jacket"),
    QStringLiteral("- office = sơ mi, vest, blazer, công sở"),
    QStringLiteral("- middle_aged = trang phục trung niên, trang trọng"),
    QStringLiteral("- homewear = đồ bộ mặc nhà, pijama, loungewear"),
    QStringLiteral("- t_shirt = áo thun, polo, basic top"),
    QStringLiteral("- dress = váy, đầm, skirt"),
    QString(),
    QStringLiteral("Example:"),
    QStringLiteral("wearing a stunning red silk evening gown with a sweetheart neckline, flowing fabric, and "
                   "delicate gold embroidery along the hemline"),
    QStringLiteral("Mặc một chiếc đầm dạ hội lụa đỏ lộng lẫy với cổ trái tim, chất liệu mềm mại bay bổng và "
                   "thêu vàng tinh tế dọc gấu váy"),
    QStringLiteral("dress"),
});

// Takes one reference image; extractClothingOnly sends it as the only image.
const QString kExtractClothingPrompt = QStringLiteral(
    "Look at the reference image carefully. Identify EVERY piece of clothing the person is wearing — top, "
    "bottom, outerwear, shoes, accessories. Generate a new image showing ONLY those EXACT same garments on a "
    "pure white background. CRITICAL RULES: 1. The clothing must be IDENTICAL to what is in the reference "
    "image — same color, same fabric, same pattern, same design, same style. 2. Do NOT invent new clothing. "
    "Do NOT change colors. Do NOT add items not in the original image. 3. Use flat lay / ghost mannequin "
    "product photography style. 4. No human body, no head, no hands, no skin visible. 5. Clean white "
    "background, studio lighting, 8K detail. 6. If the person wears a cream sweater, the result must show "
    "that EXACT cream sweater — not a jacket, not a different color.");

// Used by removeBackgroundPublic with the single image it is given.
const QString kRemoveBackgroundPrompt = QStringLiteral(
    "Remove the background from this image completely. Keep ONLY the main subject (clothing/person/object) "
    "with perfect edges. Output on a pure transparent/white background. Maintain all original details, "
    "colors, and quality. Sharp edges, no artifacts.");

// The try-on prompt is assembled in this order: opening, optional model description,
// kTryonPreserve, optional bust text, then kTryonClosing. The trailing space here and the leading
// space in kTryonClosing keep the sentences apart.
const QString kTryonOpening = QStringLiteral(
    "Full body portrait fashion photo: dress the FEMALE MODEL from image 1 in the exact clothing from "
    "image 2. ");

// "image 1" and "image 2" refer to the model and the clothing, in the order generateTryonImage
// passes them.
const QString kTryonPreserve = QStringLiteral(
    "CRITICAL — she is a WOMAN, female, feminine figure — preserve 100%: the person's face, eyes, nose, "
    "mouth, jawline, hairstyle, hair color, skin tone, body proportions, and facial expressions from "
    "image 1. Do NOT alter the face in any way. Do NOT change gender — this must always be a FEMALE person. "
    "The clothing must match image 2 exactly: same fabric texture, color, pattern, cut, and design details.");

const QString kTryonClosing = QStringLiteral(
    " Full body shot head to toe including legs and shoes. White/neutral background. Soft warm natural "
    "daylight, gentle glow, subtle pleasing shadows. High-resolution, photorealistic, sharp focus on the "
    "subject, shallow depth of field. Professional fashion photography, feminine, elegant aesthetic. AVOID: "
    "deformed, bad anatomy, poorly drawn hands/feet/face, blurry, watermark, extra limbs, disfigured, low "
    "contrast, gloomy, dark, multiple people, cartoon, illustration, male person.");

// Used for step 2 when no compositePrompt is given. Image 1 is the dressed model from step 1 and
// image 2 is the background, matching the order of sceneReferences.
const QString kDefaultCompositePrompt = QStringLiteral(
    "Place the person from image 1 into the exact background scene from image 2. CRITICAL: Preserve 100% "
    "of the background — keep every object, furniture, machine, lamp, mirror in the exact same position, "
    "size, color, and layout as image 2. Do NOT add, remove, or move any background element. Position the "
    "model naturally standing at the center of the scene. If there is a treadmill or machine in the "
    "background, place the model standing ON it. Keep the exact same face, clothing, outfit details, and "
    "body proportions from image 1 — change NOTHING about the person. Full body shot head to toe. Realistic "
    "natural lighting that matches the background scene. High-resolution, photorealistic, sharp focus, "
    "seamless compositing. Professional fashion photography, elegant and clean aesthetic. AVOID: deformed, "
    "bad anatomy, blurry, watermark, cartoon, illustration, gloomy, dark, changing background layout, "
    "removing or adding furniture.");

// Image 1 is the target and image 2 the face, matching the order applyCustomerFace passes them.
const QString kCustomerFacePrompt = QStringLiteral(
    "Replace ONLY the face and head in image 1 with the face from image 2. Keep 100% identical: body shape, "
    "clothing, background, pose — do NOT change any background element. IMPORTANT — Relight the entire "
    "person (face, skin, hair, clothing) to match the ambient lighting of the background scene: match the "
    "color temperature, light direction, shadow angles, rim highlights, and color cast from the "
    "environment. For example if the background has warm pink neon lights, the skin and clothing should "
    "show subtle pink tint and matching shadows. If the background is cool studio lighting, apply cool "
    "neutral tones on the person accordingly. The person must look like they are physically INSIDE that "
    "scene, not pasted on top. Natural seamless blending, professional fashion photography, photorealistic, "
    "sharp focus.");

// Step 1's message is in English and step 2's in Vietnamese; each names the step whose result was
// missing or below the floor.
const QString kTryonStep1Failure = QStringLiteral("Try-on step 1 failed (null or too small)");
const QString kTryonStep2Failure = QStringLiteral("Ghép ảnh nhân vật vào nền thất bại. Vui lòng thử lại.");

// The answer reduced to what an id can hold: lower-case letters a–z and "_".
QString normalisedCategory(const QString& answer)
{
    // After trimming and lower-casing, every character outside a–z and "_" is dropped, including
    // digits, spaces, punctuation and accented letters. So "  T_Shirt.\n" becomes "t_shirt", but
    // "ao dai" becomes "aodai", which matches no category.
    const QString lowered = answer.trimmed().toLower();
    QString id;
    for (const QChar c : lowered) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_'))
            id.append(c);
    }
    return id;
}

// No image and an image with fewer bytes than ImageTaskClient::kFeatureImageFloor both count as
// failure.
bool belowFloor(const std::optional<QByteArray>& image)
{
    return !image || image->size() < ImageTaskClient::kFeatureImageFloor;
}

} // namespace

QCoro::Task<QString> GarmentOperations::classifyClothing(QByteArray image, QString mimeType)
{
    // A wrong category only picks other motion sentences, so every failure falls back to "dress".
    try {
        const QString answer = co_await GroqService::visionCompletion(image, mimeType, kClassificationPrompt);
        const QString id = normalisedCategory(answer);
        // Only an exact id from ClothingCategory::all() is accepted; any other normalised reply
        // falls through to the fallback.
        if (ClothingCategory::all().contains(id)) {
            GenerationSupport::debug(QStringLiteral("Clothing classified: ") + id);
            co_return id;
        }
        GenerationSupport::debug(QStringLiteral("Unknown category \"") + id +
                                 QStringLiteral("\", fallback to dress"));
    } catch (...) {
        GenerationSupport::debug(QStringLiteral("classifyClothing failed: ") +
                                 describeFailure(std::current_exception()) +
                                 QStringLiteral(", fallback to dress"));
    }
    // Reached both after an unknown reply and after any exception.
    co_return ClothingCategory::fallback();
}

// Not wrapped in try: any exception from GroqService reaches the caller. The MIME type is always
// sent as image/jpeg, whatever the bytes are.
QCoro::Task<ClothingAnalysis> GarmentOperations::analyzeClothing(QByteArray image)
{
    const QString answer =
        co_await GroqService::visionCompletion(image, QStringLiteral("image/jpeg"), kAnalysisPrompt);

    QStringList lines;
    // Blank lines are dropped before counting, so a reply with empty lines between the three
    // answers still puts the category on the third entry.
    for (const QString& line : answer.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }

    QString category = ClothingCategory::fallback();
    if (lines.size() >= 3) {
        const QString line = lines.at(2).toLower();
        for (const QString& id : ClothingCategory::analysed()) {
            if (line.contains(id)) {
                category = id;
                break;
            }
        }
    }
    GenerationSupport::debug(QStringLiteral("Clothing category: ") + category);

    ClothingAnalysis analysis;
    // With no non-blank line at all, the whole raw answer becomes the English text. The Vietnamese
    // text copies the English one when there is no second line.
    analysis.en = lines.isEmpty() ? answer : lines.at(0);
    analysis.vi = lines.size() >= 2 ? lines.at(1) : analysis.en;
    analysis.category = category;
    co_return analysis;
}

QCoro::Task<std::optional<QByteArray>> GarmentOperations::extractClothingOnly(QByteArray image,
                                                                              QString mimeType)
{
    // The MIME type is not used: imageCompletion receives only the bytes.
    Q_UNUSED(mimeType)
    const QList<QByteArray> references{image};
    co_return co_await ImageTaskClient::imageCompletion(references, kExtractClothingPrompt);
}

QCoro::Task<std::optional<QByteArray>> GarmentOperations::removeBackgroundPublic(QByteArray image)
{
    const QList<QByteArray> references{image};
    co_return co_await ImageTaskClient::imageCompletion(references, kRemoveBackgroundPrompt);
}

QCoro::Task<QByteArray> GarmentOperations::generateTryonImage(QByteArray background, QByteArray clothing,
                                                              std::optional<QString> compositePrompt,
                                                              QByteArray modelImage, QString modelDescription,
                                                              std::optional<QString> bustPrompt)
{
    GenerationSupport::debug(QStringLiteral("Try-on step 1: dressing model in clothing... bustEnhance=") +
                             (bustPrompt ? QStringLiteral("true") : QStringLiteral("false")));

    // With a description "slim, 1m65" and a bust text B, the result is opening + "The female model
    // is: slim, 1m65. " + kTryonPreserve + " B" + kTryonClosing.
    QString dressPrompt = kTryonOpening;
    if (!modelDescription.isEmpty())
        dressPrompt += QStringLiteral("The female model is: ") + modelDescription + QStringLiteral(". ");
    dressPrompt += kTryonPreserve;
    if (bustPrompt)
        dressPrompt += QLatin1Char(' ') + *bustPrompt;
    dressPrompt += kTryonClosing;

    // The model comes first and the clothing second, matching "image 1" and "image 2" in the
    // prompt.
    const QList<QByteArray> dressReferences{modelImage, clothing};
    const std::optional<QByteArray> dressed =
        co_await ImageTaskClient::imageCompletion(dressReferences, dressPrompt);
    // Throwing here means step 2 never runs on a missing or undersized step 1 result.
    if (belowFloor(dressed))
        throw AppException(kTryonStep1Failure);

    GenerationSupport::debug(QStringLiteral("Try-on step 2: placing model into background..."));
    // The step 1 result becomes image 1 and the background image 2, as kDefaultCompositePrompt
    // expects; a caller's compositePrompt should use the same order.
    const QList<QByteArray> sceneReferences{*dressed, background};
    // A given compositePrompt is used as it stands, even an empty one; only an absent one selects
    // the default.
    const QString scenePrompt = compositePrompt ? *compositePrompt : kDefaultCompositePrompt;
    const std::optional<QByteArray> placed =
        co_await ImageTaskClient::imageCompletion(sceneReferences, scenePrompt);
    if (belowFloor(placed))
        throw AppException(kTryonStep2Failure);
    co_return *placed;
}

// Unlike try-on, the result gets no floor check here: any image the service returns is passed on,
// and none becomes none.
QCoro::Task<std::optional<QByteArray>> GarmentOperations::applyCustomerFace(QByteArray target,
                                                                            QByteArray face)
{
    GenerationSupport::debug(QStringLiteral("Selfie face swap: applying customer face..."));
    const QList<QByteArray> references{target, face};
    co_return co_await ImageTaskClient::imageCompletion(references, kCustomerFacePrompt);
}

} // namespace velantis
