/*
 * Builds the text prompts and image lists for advertising banner requests and hands them to
 * ImageTaskClient. A constant table of style rows supplies the campaign and lighting paragraphs.
 * bannerStyles exposes the table's ids in order, and bannerPrompt looks a row up by id while
 * assembling a newline-joined prompt. generateBanner orders its images as the character, then the
 * optional garment, then the optional logo. The prompt's "Image N" labels come from the same two
 * presence flags, so the list and the labels must change together. refineBannerFace sends a
 * finished banner and the character with a fixed face-swap prompt in a single request.
 */
#include "core/generation/banner_generator.h"

#include <chrono>
#include <iterator>

#include "core/generation/image_task_client.h"

namespace velantis {

using namespace std::chrono_literals;

namespace {

// Wait between the first and second attempt of generateBanner, passed to imageWithOneRetry;
// refineBannerFace makes one attempt and does not use it.
constexpr auto kRetryPause = 2s;
// Resolution requested for every new banner; the face refinement call passes no resolution of its
// own.
const QString kBannerResolution = QStringLiteral("4k");

// One style's prompt paragraphs, keyed by the id that callers pass as `style`. The id is read with
// fromLatin1 and compared as QLatin1String, so it has to stay plain ASCII. The two text fields may
// hold any UTF-8, such as the Vietnamese tag in the combo row.
struct BannerStyleText {
    const char* id;
    const char* campaign; // UTF-8
    const char* lighting; // UTF-8
};

// One row per style, in the order the style picker shows them.
constexpr BannerStyleText kStyleTexts[] = {
    {"sale",
     "Big Sale Fashion Banner: bold combination of red, gold, and orange gradients with glowing light "
     "bursts and dynamic shapes. Powerful high-energy shopping atmosphere similar to Shopee/Facebook ads. "
     "Large explosive typography at the top reads the sale offer in bright yellow bold letters with "
     "glowing outline. Clothing products displayed in layered composition with confident fashion model "
     "wearing featured outfit. Urgent, exciting, attention-grabbing tone. Button-style CTA text \"SHOP NOW "
     "– LIMITED TIME\" at the bottom.",
     "Dramatic high-key commercial lighting: harsh front fill + colored rim lights (red/gold). Lens flares "
     "and light bursts add energy. Simulate overexposed product hero with chromatic contrast."},
    {"lifestyle",
     "Lifestyle Fashion Banner: bright outdoor café scene in soft warm sunlight. Fashion model walking "
     "casually in the featured collection, with products placed naturally around. Elegant modern headline "
     "reads \"NEW DAILY STYLE\". Relaxed, friendly mood. CTA text \"DISCOVER YOUR STYLE TODAY\" in a "
     "bottom corner.",
     "Natural golden-hour window light, soft diffused fill from opposite side. Classic Rembrandt ratio "
     "(2:1). Warm color temperature 5200K–5600K. Shallow DoF: 85mm f/1.8, creamy bokeh background."},
    {"product",
     "Product Focus Fashion Banner: minimal soft pastel gradient background with subtle shadows. The "
     "featured garment centred under crisp studio light, showing fabric texture and details. Large modern "
     "typography reads \"NEW ARRIVAL\". Sleek, premium tone. CTA text \"BUY NOW\" below the product.",
     "Professional butterfly lighting (Paramount): main light directly above, fill reflector below. Even "
     "1:1 ratio lighting for maximum product clarity. No shadows on background. Soft boxes both sides."},
    {"combo",
     "Combo Deal Banner: energetic shapes and vibrant shopping colors — orange, red, yellow background. "
     "Several clothing items arranged in grid-like layout to show variety and value. Bold typography in "
     "middle reads \"COMBO DEAL – BUY MORE SAVE MORE\". Exciting, value-driven mood. Bright promotional "
     "tag: \"MUA 2 GIẢM 10%\".",
     "Bright, energetic commercial lighting: high-key fill, colored accent lights accent each product. "
     "Even exposure across all items in the grid. Dynamic light overlays to separate items."},
    {"genz",
     "Gen Z Streetwear Fashion Banner: neon-lit urban street with graffiti walls and colorful light. "
     "Confident young fashion model in a dynamic pose at the center. Large edgy tilted typography reads "
     "\"GEN Z STREET STYLE\". Rebellious, energetic tone. Glowing CTA text \"SHOP THE DROP\".",
     "Neon practical lights: magenta/cyan/electric-blue practical LEDs. High contrast chiaroscuro shadows. "
     "\"Cyberpunk\" split lighting. No fill (let shadows be dark and dramatic)."},
    {"eco",
     "Eco Sustainable Fashion Banner: calm natural setting with green leaves and sun rays in beige and "
     "forest-green tones. Product and fashion model placed naturally in the scene. Elegant serif headline "
     "reads \"SUSTAINABLE FASHION\". Calm, trustworthy tone. CTA text \"CHOOSE GREEN STYLE\".",
     "Soft natural skylight filtering through canopy. Green tinted ambient fill. Golden hour rim light "
     "catching fabric edges. Mist/haze in background for depth. Warm organic tones."},
    {"studio",
     "Studio Fashion Banner: neutral gradient background with a subtle spotlight. Fashion model standing "
     "confidently at the center under dramatic light that reveals silhouette and fabric. Minimal bold "
     "headline reads \"MODERN COLLECTION\". Premium, professional mood. CTA text \"SHOP THE COLLECTION\".",
     "Classic beauty dish main light at 45° with large V-flat reflector. Separation light on background "
     "(grey-to-white gradient). Silver reflector as fill. 4:1 lighting ratio for sculpted look."},
    {"lookbook",
     "Lookbook Fashion Banner: clean modern layout divided into several frames, each showing the fashion "
     "model in a different look, together telling one style story. Headline across the top reads \"NEW "
     "SEASON LOOKBOOK\". Editorial mood. CTA text \"EXPLORE THE COLLECTION\".",
     "Mixed lighting per panel: editorial-grade window light, high-key studio, outdoor natural. Each frame "
     "has its own light character while maintaining cohesive color grading across all panels."},
    {"typography",
     "Typography Fashion Banner: colorful minimal background of geometric shapes and gradients. Huge "
     "statement text \"SUMMER SALE\" is the hero, with smaller text \"UP TO 40% OFF\". Clothing products "
     "shown small near the bottom. Bold, attention-grabbing tone. CTA text \"SHOP NOW\".",
     "Minimal light — graphic-design focused. Background uses gradients and geometric light elements as "
     "design components rather than photographic lighting. Bold contrast, no soft edges."},
    {"luxury",
     "Luxury Fashion Banner: dark elegant black-and-gold background with a soft spotlight. Sophisticated "
     "fashion model in a graceful pose among subtle reflections and shadows. Elegant serif headline reads "
     "\"PREMIUM COLLECTION\". Refined, exclusive tone. CTA text \"DISCOVER LUXURY\".",
     "Low-key dramatic lighting: single-source spotlight, deep shadows, gold reflections. \"Chiaroscuro\" "
     "technique (Rembrandt-style, 3:1 ratio). Moody and theatrical. Velvet-smooth shadows."},
    {"glassmorphism",
     "Glassmorphism Fashion Banner (2026 trend): frosted translucent glass panels over a vivid purple-pink "
     "or blue-teal gradient. Fashion model behind or between the panels, seen through blur and "
     "refraction. Text on a semi-transparent glass card with white border and inner glow. Liquid-glass "
     "droplets and light caustics. Clean white sans-serif typography with soft shadow. CTA text \"EXPLORE "
     "NOW\".",
     "Backlit neon gradient: vivid color wash (purple/pink/teal) from behind translucent elements creates "
     "natural glow-through effect. Soft diffused fill in front. No harsh shadows. Airy bright overall "
     "exposure."},
    {"brutalism",
     "Neo-Brutalism Fashion Banner (2026 trend): white or bright yellow background, thick black borders "
     "around every element. Oversized bold grotesque typography set off-grid. Fashion model as a raw, "
     "hard-edged cut-out. Flat black, red and yellow color blocks — a deliberate anti-design look. Massive "
     "headline reads \"BRUTALLY GOOD FASHION\". CTA text \"BUY NOW\" in a stark black rectangle.",
     "Flat harsh direct flash photography: no shadows, no depth, clinically lit. Overexposed highlights, "
     "bleached look. Contrast comes only from bold graphic elements, not lighting."},
    {"glitchy",
     "Glitch Art Fashion Banner (2026 trend): red/cyan channel split, scan lines and noise. Chromatic "
     "fringes on the fashion model's edges. Dark background with corrupted pixel blocks and neon bleed. "
     "Glitch-distorted typography. Edgy, high-energy look. CTA text \"GLITCH INTO STYLE\".",
     "Practical neon scene lighting with intentional chromatic aberration simulation. Split RGB channels: "
     "red channel shifted left, cyan shifted right. Scan-line flicker overlay. High contrast digital "
     "noise."},
    {"aurora",
     "Aurora Gradient Fashion Banner (viral 2025 trend): ultra-smooth iridescent pastel gradient — "
     "lavender, mint, peach, sky blue — flowing like the northern lights. Fashion model at the center with "
     "a soft glowing halo. Floating translucent orbs and light flares. White or holographic glowing "
     "typography. CTA as a frosted-glass pill button. The whole banner glows softly.",
     "Ethereal ambient glow: soft diffused backlight in cool lavender/mint gradient, front lit with warm "
     "peach rim light. No harsh shadows — everything glows softly. Iridescent light flares floating in "
     "midair. Dreamy overexposed highlights."},
    {"bubble3d",
     "Bubble 3D Type Fashion Banner (viral 2025 trend): all headline text as puffy 3D balloon letters in "
     "saturated candy colors — hot pink, electric blue, lime. Clean white or pastel background. Fashion "
     "model cut out beside or behind the letters. Inflated stars, hearts and clouds around. Playful, "
     "toy-like look. CTA as a 3D bubble-pill button. Strong highlights and shadows on the letters.",
     "Flat bright overhead studio light — no shadows needed, color and form speak through 3D geometry. "
     "Strong specular highlight on top-center of each inflated letter. Ambient occlusion on letter "
     "undersides. Clean, shadowless, toy-store bright."},
    {"cinematic",
     "Cinematic Film Still Fashion Banner (2025 editorial trend): a frame from a premium fashion film, "
     "with a wide letterbox feel in any aspect ratio. Teal-and-orange grade with crushed blacks. Fashion "
     "model in a dramatic, slightly motion-blurred pose at a real location at night or dusk, with film "
     "grain. Thin serif typography placed like title credits. Vignette. Prestigious campaign-film feel.",
     "Cinematic 3-point Rembrandt: key light warm tungsten 3200K at 45° high, cool blue fill from opposite "
     "side at 1:4 ratio, golden rim backlight separating subject from background. Film grain ISO 800. Deep "
     "teal-orange LUT applied globally. Crushed blacks. Vignette frame edges."},
    {"maximalism",
     "Maximalism Fashion Banner (2025 trend): controlled chaos of clashing patterns, textures and layered "
     "elements — flowers, brushstrokes, gems, confetti, color blocks. Fashion model oversized at the "
     "center as the anchor. One oversized display font with a handwritten accent script. Maximum "
     "saturation. CTA in a vivid accent rectangle where the eye finally lands.",
     "High-key multi-directional mix: main beauty dish above, colored practical accent lights (magenta, "
     "cyan, yellow) from sides and below. No dominant shadow direction — light comes from everywhere "
     "equally. Vibrant color saturation pushed +30%. Every surface glowing with its own light."},
    {"quiet_luxury",
     "Quiet Luxury Fashion Banner (2025 prestige trend): the opposite of loud — refined, understated, "
     "deeply expensive-feeling. Background: muted neutral tones — warm off-white, stone beige, taupe, or "
     "soft charcoal. Flawlessly smooth texture. Fashion model styled in clean tailoring, neutral palette, "
     "no loud logos — pure quality speaks. Zero decorative clutter. Vast breathing space (negative space "
     "IS the design). Typography: ultra-thin or regular-weight elegant serif typeface, widely "
     "letter-spaced, whisper-quiet. Shop name and headline in muted tones matching the palette — never "
     "loud. Subtle material texture on background (linen, suede, or Japanese paper feel). CTA: minimal "
     "outlined pill button, same tone family. This banner feels like it belongs in Loro Piana, The Row, "
     "or Bottega Veneta. Effortless exclusivity.",
     "Exceptionally soft single-source north-window daylight. Perfect 3:1 Rembrandt ratio. No fill light — "
     "gentle natural shadow graduation. Color temperature 5500K neutral daylight. Negative fill on shadow "
     "side deepens tonal subtlety. Matte surface rendering — no harsh specular highlights. The light is "
     "understated but deliberate."},
};

// Linear, case-sensitive scan for the row whose id equals id exactly. An unknown or empty id
// returns nullptr, which bannerPrompt turns into its generic campaign and lighting text rather
// than an error.
const BannerStyleText* styleText(const QString& id)
{
    // The range-for yields references into the static array, so the returned pointer stays valid
    // for the program's lifetime.
    for (const BannerStyleText& row : kStyleTexts) {
        if (id == QLatin1String(row.id))
            return &row;
    }
    return nullptr;
}

// Describes the aspect ratio in words for the prompt's Format line. Only the exact strings "1:1",
// "9:16" and "16:9" get their own sentence. Anything else, e.g. "4:5" or "", reads "square
// format", which matches taskAspectRatio sending "1:1" for the same inputs.
QString formatSentence(const QString& aspectRatio)
{
    if (aspectRatio == QLatin1String("1:1"))
        return QStringLiteral("perfectly square format, ideal for Instagram/Facebook feed post");
    if (aspectRatio == QLatin1String("9:16"))
        return QStringLiteral("tall vertical portrait format, ideal for Instagram/Facebook/TikTok story");
    if (aspectRatio == QLatin1String("16:9"))
        return QStringLiteral("wide horizontal format, ideal for Facebook cover photo or banner ad");
    return QStringLiteral("square format");
}

// Aspect ratio actually sent with the image task: one of the three supported values passes through
// unchanged, and every other value becomes "1:1". Its accepted set must stay identical to
// formatSentence's, so the prompt never describes a shape other than the one requested.
QString taskAspectRatio(const QString& aspectRatio)
{
    if (aspectRatio == QLatin1String("1:1") || aspectRatio == QLatin1String("9:16") ||
        aspectRatio == QLatin1String("16:9"))
        return aspectRatio;
    return QStringLiteral("1:1");
}

// Wraps text in plain double quotes with no escaping, e.g. ABC becomes "ABC".
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Assembles the prompt in a fixed order: role, format, image labels, optional logo placement,
// style paragraphs, design rules, language rule, text to render and quality rules. hasGarment and
// hasLogo must describe the images actually sent, because the labels are numbered from them. With
// a garment and a logo there are Images 1–3; with a logo only, the logo is Image 2; with neither,
// there is Image 1 alone.
QString bannerPrompt(bool hasGarment, bool hasLogo, const QString& shopName, const QString& promotion,
                     const QString& note, const QString& style, const QString& aspectRatio)
{
    const BannerStyleText* row = styleText(style);
    QStringList lines;
    lines << QStringLiteral("Senior fashion advertising art director at Ogilvy. Create a FINAL "
                            "production-ready banner ad.");
    // The format line embeds formatSentence's wording; the aspect ratio itself travels separately
    // through taskAspectRatio.
    lines << QStringLiteral("Format: ") + formatSentence(aspectRatio) +
                 QStringLiteral(
                     ". Safe zone: 8% inset all edges. Platform: Facebook/Instagram/Shopee/TikTok.");
    // With a garment, the model is Image 1 and the garment Image 2, so the logo, if any, becomes
    // Image 3. The fidelity line that follows only makes sense when a garment image exists.
    if (hasGarment) {
        lines << QStringLiteral("Image 1 = FASHION MODEL (full body). Image 2 = CLOTHING ITEM (extracted, "
                                "clean bg).") +
                     (hasLogo ? QStringLiteral(" Image 3 = SHOP LOGO.") : QString());
        lines << QStringLiteral(
            "CRITICAL: Model wears the EXACT clothing from Image 2. Preserve every detail "
            "— color, texture, stitching, fabric weave, logos, folds. 100% fidelity.");
    } else {
        // Without a garment, the model's own outfit is the product, and the logo moves up to Image
        // 2 because it is the second element of the image list.
        lines << QStringLiteral("Image 1 = FASHION MODEL. Use this person as the hero visual. Preserve all "
                                "clothing details exactly.") +
                     (hasLogo ? QStringLiteral(" Image 2 = SHOP LOGO.") : QString());
    }
    // Placement instructions are added only when a logo image is attached, so the model is never
    // told to place a logo it did not receive.
    if (hasLogo) {
        lines << QStringLiteral("LOGO: Place the shop logo from the provided logo image in the banner. "
                                "Position: top-left or bottom-right corner. Size: 10-15% of banner width. "
                                "Respect transparency and colors of the logo exactly.");
    }
    // row is null for an unrecognised style id. Both the campaign and the lighting line then use
    // built-in generic text, so the prompt always has exactly one of each.
    lines << QStringLiteral("CAMPAIGN STYLE: ") +
                 (row ? QString::fromUtf8(row->campaign)
                      : QStringLiteral(
                            "Clean professional Vietnamese fashion promotional banner with stylish "
                            "typography and product showcase."));
    lines << QStringLiteral("LIGHTING: ") +
                 (row ? QString::fromUtf8(row->lighting)
                      : QStringLiteral("Soft professional studio lighting, even exposure, color-accurate "
                                       "rendering."));
    lines << QStringLiteral("Camera: 85mm f/1.8-equivalent, creamy bokeh background, professional color "
                            "grade.");
    lines << QStringLiteral("DESIGN RULES (mandatory — follow all strictly):");
    // The hierarchy line always carries the quoted shop name, ranking it fourth after the hero,
    // the headline and the promo text.
    lines << QStringLiteral("• Visual hierarchy: ①Hero product 55% frame → ②Headline → ③Promo text → ④Shop "
                            "name ") +
                 quoted(shopName) + QStringLiteral(" → ⑤CTA button");
    lines << QStringLiteral("• COLOR THEORY: 60% dominant background / 30% supporting elements / 10% "
                            "accent+CTA. Max 3 palette colors. Complementary or analogous scheme. WCAG AA "
                            "contrast ≥4.5:1 on ALL text.");
    lines << QStringLiteral("• COMPOSITION: Rule of Thirds — hero on strong point. Z-pattern eye flow "
                            "(top-left → top-right → diagonal → bottom-right CTA). Golden Ratio proportions "
                            "for main layout blocks.");
    lines << QStringLiteral("• TYPOGRAPHY: Max 2 typefaces (1 display headline + 1 clean sans-serif body). "
                            "Headline ≥48pt. Body ≥14pt. Line-height 1.4x. Letter-spacing +5% on headlines. "
                            "Max 3 font weights.");
    lines << QStringLiteral("• SAFE ZONE: 8% inset margin all sides. All critical text, CTA, logo strictly "
                            "within safe zone. Zero important elements cropped at edges.");
    lines << QStringLiteral("• WHITE SPACE: Min 15% canvas as breathing room. Group related elements "
                            "(Gestalt proximity). No isolated floating text. Clear visual separation between "
                            "blocks.");
    lines << QStringLiteral("• CTA BUTTON: Rounded-rect or pill shape. High contrast accent fill. Max 3-word "
                            "imperative text. Bottom-right placement (Z-pattern endpoint). Contrast ratio "
                            "≥7:1.");
    lines << QStringLiteral("• BRAND: Logo corner (10-15% width max). Shop name sub-headline weight, not "
                            "competing with hero visual.");
    lines << QStringLiteral("• MOBILE-FIRST: All elements legible at 375px width. Text area ≤20% image "
                            "(Facebook ad policy). Thumb-stopping visual within 0.5 seconds.");
    // The prompt itself is English, but this line requires every rendered word to be Vietnamese.
    // That is why the labels under TEXT TO RENDER and the promo emphasis hint are written in
    // Vietnamese.
    lines << QStringLiteral("LANGUAGE: ALL text rendered in the banner MUST be in Vietnamese (tiếng Việt). "
                            "CTA button, headlines, subtext — Vietnamese only. NEVER use English words like "
                            "\"Shop Now\", \"Explore Now\", \"Buy Now\" etc.");
    // Each of the next three lines is emitted only for non-empty input, so blank fields leave no
    // empty labels for the image model to render.
    lines << QStringLiteral("TEXT TO RENDER:");
    if (!shopName.isEmpty())
        lines << QStringLiteral("Tên shop: ") + quoted(shopName);
    // The promotion is quoted and given an emphasis hint. The note below is appended unquoted, as
    // creative guidance rather than text to draw.
    if (!promotion.isEmpty())
        lines << QStringLiteral("Headline promo: ") + quoted(promotion) +
                     QStringLiteral(" (đậm, nổi bật, năng lượng)");
    if (!note.isEmpty())
        lines << QStringLiteral("Ghi chú sáng tạo: ") + note;
    lines << QStringLiteral(
        "QUALITY: Hyper-realistic fabric & skin. No artifacts, no blur, no watermarks, no "
        "placeholder text.");
    lines << QStringLiteral(
        "ANATOMY: Full body must be visible. Hands must be anatomically correct — exactly 5 "
        "natural fingers per hand, no extra/fused/missing fingers.");
    lines << QStringLiteral("Indistinguishable from a top-agency campaign. Make it extraordinary.");
    // The newline join keeps one instruction per line in a single string, ready for the image
    // task.
    return lines.join(QLatin1Char('\n'));
}

// Fixed prompt for refineBannerFace. Its Image 1 and Image 2 are the banner and the character, in
// the order of the list built there. It asks for the banner's size and layout to stay unchanged
// but names no aspect ratio itself, so the shape comes only from that call's aspectRatio argument.
const QString kFaceRefinementPrompt = QStringLiteral(
    "Image 1 is a fashion advertising banner with a model. Image 2 is the CUSTOMER face reference. Task: "
    "Replace the face of the model in Image 1 with the customer's face from Image 2. CRITICAL: Preserve the "
    "EXACT dimensions and aspect ratio of Image 1. Do NOT crop or resize the banner. FACE IDENTITY: Copy "
    "these features from Image 2 with high accuracy: • Eye shape, color, and expression. • Nose shape and "
    "size. • Lips shape and color. • Skin tone and complexion. • Hairstyle, hair color, and hairline. BODY "
    "FIT: Naturally adapt the face to match the body proportions in Image 1. • Scale and proportion the "
    "face to fit the body — a slim body needs a naturally proportioned face. • Adjust jaw width and chin "
    "naturally to match the body's build shown in the banner. • The result must look like a REAL natural "
    "person — face and body should appear as one cohesive individual. • Seamless blending — no visible cut "
    "edges, no halo, no color mismatch at neck/border. • Match lighting direction and color temperature "
    "between face and banner exactly. • Keep ALL other banner elements completely unchanged: background, "
    "text, logo, layout, colors, clothing. • Output: same size as Image 1, photorealistic, production-ready, "
    "natural-looking person.");

} // namespace

// Ids of every style row in table order, built once on the first call and returned by reference;
// function-local static initialisation is thread-safe. Adding or reordering a row in kStyleTexts
// changes this list with it. The table currently has 18 rows, matching the header's count.
const QStringList& BannerGenerator::bannerStyles()
{
    static const QStringList ids = [] {
        QStringList list;
        // std::size gives the array's row count at compile time, so the list allocates once.
        list.reserve(qsizetype(std::size(kStyleTexts)));
        for (const BannerStyleText& row : kStyleTexts)
            list.append(QString::fromLatin1(row.id));
        return list;
    }();
    return ids;
}

// Sends one banner request. The image list starts with the character and appends the garment and
// the logo only when present. The prompt is built from the same has_value flags, so its "Image N"
// labels always match positions in the list. The aspect ratio is normalised by taskAspectRatio and
// the resolution is fixed at kBannerResolution. The retry pause and the log line for a failed
// first attempt go to imageWithOneRetry, whose optional result is returned unchanged.
QCoro::Task<std::optional<QByteArray>>
BannerGenerator::generateBanner(QByteArray character, std::optional<QByteArray> garment,
                                std::optional<QByteArray> logo, QString shopName, QString promotion,
                                QString note, QString style, QString aspectRatio)
{
    QList<QByteArray> images{character};
    if (garment)
        images.append(*garment);
    if (logo)
        images.append(*logo);
    const QString prompt =
        bannerPrompt(garment.has_value(), logo.has_value(), shopName, promotion, note, style, aspectRatio);
    co_return co_await ImageTaskClient::imageWithOneRetry(
        images, prompt, taskAspectRatio(aspectRatio), kBannerResolution, kRetryPause,
        QStringLiteral("generateBanner: attempt 1 returned no image, retrying..."));
}

// Replaces the banner model's face with the character's in a single imageCompletion call, with the
// banner as Image 1 and the character as Image 2, as kFaceRefinementPrompt expects. aspectRatio is
// passed through as given, without the taskAspectRatio mapping that generateBanner applies, and no
// resolution or retry is requested.
QCoro::Task<std::optional<QByteArray>>
BannerGenerator::refineBannerFace(QString aspectRatio, QByteArray banner, QByteArray character)
{
    const QList<QByteArray> images{banner, character};
    co_return co_await ImageTaskClient::imageCompletion(images, kFaceRefinementPrompt, aspectRatio);
}

} // namespace velantis
