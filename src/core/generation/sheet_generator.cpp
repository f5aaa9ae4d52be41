/*
 * Builds fixed text prompts for four kinds of images of one person and hands each one, with the
 * face bytes and any clothing bytes, to ImageTaskClient::imageCompletion together with an aspect
 * ratio. Images are always listed face first and clothing second, which matches the "Image 1" and
 * "Image 2" wording in every prompt. Photo-booth prompts are assembled from a per-style opening
 * and body placed around shared face sentences. The clothing sentence is included only when
 * clothing bytes are given. Each method awaits exactly one completion and returns its optional
 * result unchanged, and only constant data is shared between them.
 */
#include "core/generation/sheet_generator.h"

#include <algorithm>
#include <iterator>

#include "core/generation/image_task_client.h"
#include "core/generation/photobox_style.h"

namespace velantis {

namespace {

// Fixed prompt for the six-panel grid. It calls its inputs Image 1 (face) and Image 2 (clothing),
// so generateMultiAngleGrid must pass the images in that order. The panel count, layout and poses
// exist only in this text, so changing the grid means editing these sentences while keeping the
// 9:16 ratio that method sends in step with the new layout.
const QString kGridPrompt = QStringLiteral(
    "Create a single image that is a 3-column by 2-row photo grid (6 panels total) of the SAME person "
    "wearing the SAME outfit. Image 1 is the FACE REFERENCE — this is the EXACT face to use. DO NOT alter, "
    "morph, or change ANY facial feature. Copy pixel-perfect: exact face shape, eyes, eyebrows, nose, lips, "
    "jawline, hairstyle, hair color, skin tone, moles, freckles, every detail. Image 2 is the CLOTHING "
    "REFERENCE — wear these exact clothes in all 6 panels. Each panel shows a different pose on pure white "
    "studio background: 1) Front facing, hands at sides. 2) Walking forward, confident stride. 3) "
    "Three-quarter angle (45°), one hand in pocket. 4) Arms crossed, slight smile. 5) Side profile (90°), "
    "chin up. 6) Sitting casually, hands on knees. REQUIREMENTS: Pure white (#FFFFFF) background in every "
    "panel, professional studio lighting, full body head-to-toe in each panel, sharp 4K quality, "
    "photorealistic fashion photography, thin white separator lines between panels. ABSOLUTE RULE: The face "
    "in ALL 6 panels must be 100% IDENTICAL to Image 1. Do NOT generate a different face. Do NOT beautify, "
    "age, or modify the face. The person in the output IS the person in Image 1. Same clothing as Image 2 "
    "in ALL 6 panels.");

// Text placed before the caller's pose sentence in generateMultiAnglePose. It ends with a colon
// and a blank so the pose follows directly: an opening ending in "photo: " plus "Walking forward."
// reads as one sentence.
const QString kPoseOpening = QStringLiteral(
    "Ultra-high quality 4K fashion photography on pure white studio background. Image 1 is the FACE "
    "REFERENCE — replicate this person's face with 100% accuracy: exact facial features, eyes, nose, lips, "
    "jawline, hairstyle, hair color, skin tone. Image 2 is the CLOTHING REFERENCE — replicate these exact "
    "clothes precisely. Generate a full-body fashion photo: ");

// Text appended after the pose sentence. It starts with a blank so a pose ending in a full stop is
// not glued to "REQUIREMENTS", and only the pose between these two parts changes from call to
// call.
const QString kPoseClosing = QStringLiteral(
    " REQUIREMENTS: Pure white background (#FFFFFF), professional studio lighting, sharp 4K resolution, "
    "photorealistic, full body head-to-toe, high fashion magazine quality. CRITICAL: Face must match Image "
    "1 exactly.");

// Expression-sheet prompt. It refers only to Image 1, which matches generateExpressionSheet
// sending the face alone. Its 4-column by 3-row layout is wider than tall, and that method asks
// for 4:3 to match.
const QString kExpressionPrompt = QStringLiteral(
    "A photorealistic facial expression and angle reference sheet. Image 1 is the FACE REFERENCE — this is "
    "the EXACT face to use in ALL panels. DO NOT alter, morph, or change ANY facial feature. Copy "
    "pixel-perfect: exact face shape, eyes, eyebrows, nose, lips, jawline, hairstyle, hair color, skin "
    "tone, moles, freckles, every single detail. Create a 4-column by 3-row grid (12 panels total) on clean "
    "gray studio background. Top row: different head angles — right side profile, looking down shyly, side "
    "look up, gentle smile front. Middle row: expressions — soft smile, squinting happy eyes, surprised "
    "with hand on cheek, wide smile showing teeth. Bottom row: detail close-ups — eyes (sharp focus, glossy "
    "highlights), jawline profile, lips (soft pink, natural), nose (clean, symmetrical). All panels evenly "
    "spaced, consistent soft diffused studio lighting, thin white separator lines. Photography style: 85mm "
    "lens, shallow depth of field, professional beauty photography, skin texture visible. Korean beauty "
    "standard, idol style, flawless skin, soft blush, natural glossy lips. ABSOLUTE RULE: The face in ALL "
    "12 panels must be 100% IDENTICAL to Image 1. Do NOT generate a different face. Do NOT beautify, age, "
    "or modify the face in any way. The person in the output IS the person in Image 1 — no morphing, no "
    "face change. Ultra high detail, sharp focus, 4K resolution, photorealistic.");

// First part of the face block shared by every photo-booth style. It ends with a blank so the next
// part, either the clothing sentence or the rule, starts a fresh sentence.
const QString kBoothFaceSentences = QStringLiteral(
    "Image 1 is the FACE REFERENCE — this is the EXACT face to use in ALL photos. DO NOT alter, morph, or "
    "change ANY facial feature. Copy pixel-perfect: exact face shape, eyes, eyebrows, nose, lips, jawline, "
    "hairstyle, hair color, skin tone, moles, freckles, every single detail. ");
// Inserted only when clothing bytes are given, because only then is there an Image 2 for this
// sentence to refer to.
const QString kBoothClothingSentence =
    QStringLiteral("The person wears the exact clothing from Image 2 in all photos. ");
// Closes the face block. It has no trailing blank because every style body begins with one.
const QString kBoothFaceRule = QStringLiteral(
    "ABSOLUTE RULE: The face in EVERY photo must be 100% IDENTICAL to Image 1. Do NOT generate a different "
    "face. Do NOT beautify, age, or modify the face in any way. The person in the output IS the person in "
    "Image 1 — no morphing, no face change.");

// The two halves of one style prompt; generatePhotoboxStrip places the face block between them.
// Plain UTF-8 pointers keep the table constexpr, and they become QString only when a prompt is
// built.
struct BoothStyleText {
    const char* opening; // UTF-8, ends with a blank
    const char* body;    // UTF-8, begins with a blank
};

// Indexed by PhotoboxStyle.
constexpr BoothStyleText kBoothStyles[] = {
    {"A classic Korean 인생네컷 (Life Four Cut) vertical photo strip printed on glossy paper. ",
     " The strip has exactly 4 square photo frames stacked vertically with thin white borders. Frame 1: "
     "bright smile, head slightly tilted. Frame 2: peace sign (V sign) near face, playful wink. Frame 3: "
     "both hands making finger heart, cute pout. Frame 4: laughing with eyes closed, natural joy. Clean "
     "white border around the strip, small \"LIFE 4 CUT\" text and date stamp at the bottom. Soft pastel "
     "pink background behind the person in each frame. The strip is placed on a light cream surface with "
     "subtle shadow, slightly tilted angle. A few small holographic heart stickers and a washi tape piece "
     "decorating around the strip. Photorealistic printed photo quality, glossy paper texture, 4K "
     "resolution."},
    {"A Korean 하루필름 (Haru Film) retro film photobooth strip with a vintage analog look. ",
     " The strip has 4 vertical photo frames and lies on a wooden table. Frame 1: dreamy smile, chin "
     "resting on hand. Frame 2: pensive look to the side at a three-quarter angle. Frame 3: surprised "
     "expression with hand on cheek. Frame 4: soft closed-lip smile with direct eye contact. Visible film "
     "grain, warm light leaks on the edges, rounded frame corners, desaturated warm tones. Small \"HARU "
     "FILM\" logo text and a red analog date stamp at the bottom. A dried flower and a vintage pen lie "
     "beside the strip. Photorealistic, nostalgic, film photography aesthetic."},
    {"A Korean Photoism style 2x2 grid photo print on a pastel surface. ",
     " Square print with 4 photos arranged in a 2x2 grid layout. Top-left: bright smile with peace sign. "
     "Top-right: finger heart pose, cute wink. Bottom-left: hand framing face, soft expression. "
     "Bottom-right: blowing a kiss, playful mood. Colorful pastel frame border (gradient pink to lavender), "
     "tiny decorative illustrations on the border (small stars, hearts, clouds). Date stamp and \"Photoism\" "
     "text at the bottom center. Each photo has a soft baby blue or light pink background. The print is on "
     "a cream surface with cute stickers (bears, flowers) scattered around. Photorealistic glossy print "
     "quality, vivid pastel colors, 4K resolution."},
    {"A Korean 스티커 사진 (Sticker Sheet) photobooth print of tiny peel-off photo stickers. ",
     " A small sticker sheet with 8 tiny repeated photos arranged in a 2x4 grid. Sticker 1: bright smile. "
     "Sticker 2: playful wink. Sticker 3: peace sign. Sticker 4: cute pout. Sticker 5: surprised face. "
     "Sticker 6: finger heart. Sticker 7: shy hand over mouth. Sticker 8: laughing. Soft even lighting and "
     "bright candy colors. Dotted peel-off cut lines and rounded corners around each sticker, a cute "
     "\"STICKER PHOTO\" title at the top, tiny stars and hearts printed on the border. Some stickers are "
     "partly peeled off. A phone case, a diary and a pen lie nearby. Photorealistic glossy sticker paper "
     "quality, 4K resolution."},
    {"A Korean 돈룩업 (High-Angle Strip) photobooth strip shot from directly overhead. ",
     " The strip has 3 photo frames stacked vertically, each taken from a high angle with the person "
     "looking up at the camera. Frame 1: double peace signs, big smile. Frame 2: finger heart above the "
     "head with a wink. Frame 3: shy hand over the mouth. Youthful Y2K turn-of-the-millennium mood, bright "
     "soft flash, pastel lavender background in each frame, white borders. Small \"SNAPSHOT\" label and date "
     "stamp at the bottom. The strip lies on a marble surface with star confetti and a small mirror. "
     "Photorealistic printed photo quality, 4K resolution."},
    {"A premium Korean 포토그레이 (Photo Gray) portrait photobooth strip. ",
     " The strip has 4 photo frames stacked vertically, each on a deep charcoal seamless backdrop. Frame 1: "
     "confident three-quarter view. Frame 2: moody look to the side, fingers touching the collar. Frame 3: "
     "straight-on soft smile. Frame 4: chin down, eyes looking up at the camera. DSLR camera-grade "
     "sharpness, soft background blur, ring-light catchlights in the eyes, refined neutral tones. Thin "
     "white borders and small \"PHOTO GRAY\" text at the bottom. The strip lies on dark slate. "
     "Photorealistic premium print quality, 4K resolution."},
    {"A Korean 흑백 사진 (Black & White) artistic portrait photobooth strip in the classic Photomatic "
     "style. ",
     " The strip has 4 black-and-white photo frames stacked vertically. Frame 1: classic portrait in soft "
     "window light. Frame 2: side profile with rim light on the hair. Frame 3: both hands framing the face. "
     "Frame 4: candid laugh. High contrast, fine grain, strong interplay of light and shadow. Small \"BLACK "
     "& WHITE\" text in a serif font at the bottom. The strip lies on dark felt beside a film canister. "
     "Photorealistic monochrome print quality, 4K resolution."},
    {"A Korean 네온 포토 (Neon Glow) club-style photobooth strip. ",
     " The strip has 4 photo frames stacked vertically against a near-black background, each lit by a "
     "different neon color. Frame 1: pink neon light, playful wink. Frame 2: blue and purple neon light, "
     "cool look over the shoulder. Frame 3: orange-pink neon light, peace sign with a smile. Frame 4: mixed "
     "neon light, laughing with head tilted back. Neon signs with hearts, stars and the Korean words "
     "\"사랑\" and \"행복\" glow behind the person, Seoul nightlife mood. Neon-colored borders around the "
     "frames. The strip lies on a black surface with small fairy lights. Photorealistic printed photo "
     "quality, vivid neon glow, 4K resolution."},
    {"A Korean 아이돌 프레임 (Idol Frame) concert fan photobooth print. ",
     " One large print inside an idol-fan concert frame decorated with lightsticks, music notes and stars, "
     "a \"CONCERT PHOTO\" title at the top and the made-up group name \"STARLIGHT\" at the bottom, with a "
     "holographic shimmer. Purple-to-pink gradient background behind the person, who poses with a peace "
     "sign and a bright stage smile. Two small extra photo strips beside the print: one with a finger "
     "heart, one with a surprised happy face. Bright stage lighting with a colorful glow. Holographic star "
     "confetti and a mini lightstick lie around it. Photorealistic glossy print quality, 4K resolution."},
    {"A Korean seasonal concept photobooth collection — 4 different themed photo prints arranged together. ",
     " Four separate small photo prints arranged in a 2x2 layout on a light wooden surface: Print 1 (SPRING "
     "봄): person surrounded by cherry blossom petals, soft pink tones, gentle smile, petals falling around "
     "face, warm spring sunlight. Print 2 (SUMMER 여름): person with a bright beach/ocean background, fresh "
     "cheerful expression, vivid blue sky, sun-kissed glow. Print 3 (AUTUMN 가을): person with golden maple "
     "leaves background, cozy warm expression, wearing warm tones, golden hour lighting. Print 4 (WINTER "
     "겨울): person with soft falling snowflakes, wearing a scarf, rosy cheeks, warm breath visible, cool "
     "blue tones. Each print has a small season label in Korean at the bottom and a thin white border. "
     "Decorative elements between prints: dried flowers, a maple leaf, a small seashell, a snowflake "
     "ornament. Photorealistic, seasonal editorial photography, cozy aesthetic, 4K resolution."},
};
// Keeps the table and PhotoboxStyle::kCount in step. Adding a style without a row, or a row
// without a style, fails to compile, so the clamp in generatePhotoboxStrip always lands on an
// existing row.
static_assert(std::size(kBoothStyles) == PhotoboxStyle::kCount);

// Picks the aspect ratio from the style index: rows whose texts describe square prints or 2x2
// layouts get 1:1, and the vertical strips get 3:4.
QString boothAspectRatio(int style)
{
    // Indices 2, 3, 8 and 9 are the 2x2 grid print, the sticker sheet, the concert-frame print and
    // the seasonal 2x2 collection in kBoothStyles. Nothing ties this list to the table, so
    // reordering rows means updating it by hand.
    return (style == 2 || style == 3 || style == 8 || style == 9) ? QStringLiteral("1:1")
                                                                  : QStringLiteral("3:4");
}

} // namespace

// Sends one request with both references and the fixed grid prompt. The buffers are taken by
// value, so as coroutine parameters they live in the frame across the co_await even if the
// caller's copies go away.
QCoro::Task<std::optional<QByteArray>> SheetGenerator::generateMultiAngleGrid(QByteArray face,
                                                                              QByteArray clothing)
{
    // The order matters: the prompt calls the first image the face and the second the clothing.
    const QList<QByteArray> images{face, clothing};
    // Whatever imageCompletion yields, an empty optional included, is passed through unchanged.
    co_return co_await ImageTaskClient::imageCompletion(images, kGridPrompt, QStringLiteral("9:16"));
}

// The pose is inserted as given, with no trimming or checks. For example, "Arms crossed." yields
// "...full-body fashion photo: Arms crossed. REQUIREMENTS: ...". An empty pose leaves the colon
// followed directly by the requirements.
QCoro::Task<std::optional<QByteArray>>
SheetGenerator::generateMultiAnglePose(QByteArray face, QByteArray clothing, QString pose)
{
    const QList<QByteArray> images{face, clothing};
    co_return co_await ImageTaskClient::imageCompletion(images, kPoseOpening + pose + kPoseClosing,
                                                        QStringLiteral("9:16"));
}

// Only the face is sent, which matches a prompt that never mentions an Image 2.
QCoro::Task<std::optional<QByteArray>> SheetGenerator::generateExpressionSheet(QByteArray face)
{
    const QList<QByteArray> images{face};
    // The landscape 4:3 ratio fits the four-column by three-row grid the prompt asks for.
    co_return co_await ImageTaskClient::imageCompletion(images, kExpressionPrompt, QStringLiteral("4:3"));
}

// Builds the prompt as opening + face block + body for one style. With clothing, the face block
// gains the Image 2 sentence and the image list gains the clothing as its second entry, so prompt
// and images stay consistent.
QCoro::Task<std::optional<QByteArray>>
SheetGenerator::generatePhotoboxStrip(QByteArray face, std::optional<QByteArray> clothing, int style)
{
    // Without clothing, an empty QString is concatenated, so the face sentences run straight into
    // the rule.
    const QString faceBlock =
        kBoothFaceSentences + (clothing ? kBoothClothingSentence : QString()) + kBoothFaceRule;
    // Clamping keeps the table index in range: -1 selects row 0, and 12 selects the last row, 9.
    const BoothStyleText& row = kBoothStyles[std::clamp(style, 0, PhotoboxStyle::kCount - 1)];
    // fromUtf8 is needed because several openings contain Korean text, which a Latin-1 conversion
    // would garble.
    const QString prompt = QString::fromUtf8(row.opening) + faceBlock + QString::fromUtf8(row.body);

    // The face always comes first. Any clothing is appended so that it becomes Image 2, as the
    // face block states.
    QList<QByteArray> images{face};
    if (clothing)
        images.append(*clothing);
    // The ratio follows the index as given, so an index outside the table gets the portrait ratio.
    co_return co_await ImageTaskClient::imageCompletion(images, prompt, boothAspectRatio(style));
}

} // namespace velantis
