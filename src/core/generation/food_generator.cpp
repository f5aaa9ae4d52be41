/*
 * Retouches a food photo by building one prompt from a fixed table of twelve style texts and
 * sending it, with the photo, to ImageTaskClient::imageWithOneRetry. The same table feeds both
 * sides. foodStyles lists its ids in table order, and styleText looks up a row's text while
 * building the prompt. An id missing from the table still yields a prompt, built from a generic
 * style text, rather than an error. The only stored state is the id list, built once on first use.
 */
#include "core/generation/food_generator.h"

#include <array>
#include <chrono>

#include "core/generation/image_task_client.h"

namespace velantis {

using namespace std::chrono_literals;

namespace {

// The pause between the two attempts that imageWithOneRetry makes.
constexpr auto kRetryPause = 2s;

// One table row: the style id and its prompt text, both UTF-16 literals with static storage, so
// QString::fromUtf16 can read them at any time. The table order is the order foodStyles returns,
// so inserting a row changes the position of every later id.
struct FoodStyleText {
    const char16_t* id;
    const char16_t* text;
};

// In the order the food tool offers them.
const std::array<FoodStyleText, 12> kFoodStyles{{
    {u"hero",
     u"STYLE — Dramatic Hero Shot: enhance lighting to warm Rembrandt 45° key light, add deep bokeh to the "
     u"existing background (blur it, do not replace it), boost saturation and micro-detail on food surface "
     u"(glistening sauces, condensation drops, steam wisps). Michelin-star color grade: rich warm tones, "
     u"deep shadows under the dish, bright specular highlights on food. CAMERA SIM: 85mm f/1.4 portrait "
     u"lens, shallow DOF, foreground blur, background bokeh balls. Lens: Canon EF 85mm f/1.2L II at f/1.4, "
     u"ISO 100, 1/125s."},
    {u"moody",
     u"STYLE — Dark & Moody: lower the exposure by one stop, push the shadows to near black and keep a "
     u"single warm spotlight from the top right on the dish. Strong chiaroscuro with an amber-brown color "
     u"grade: teal shadows, warm highlights. Give the existing surface a dark wood or slate feel without "
     u"replacing it. CAMERA SIM: 50mm f/1.8, tight composition, ISO 400 grain. Lens: Sony FE 50mm f/1.2 GM "
     u"mirrorless lens at f/1.8, cinematic LUT applied."},
    {u"topdown",
     u"STYLE — Editorial Flat-Lay Enhancement: keep camera angle as-is but enhance the overhead "
     u"perspective. If image is already top-down, perfect it. If slightly angled, correct to 85-90° "
     u"overhead crop in post. Clean and style the surrounding area — remove distractions, add subtle "
     u"texture to surface. CAMERA SIM: 35mm tilt-shift overhead rig, f/8, perfectly flat field. Lens: Canon "
     u"TS-E 90mm f/2.8 tilt-shift, zero distortion, razor-flat plane of focus."},
    {u"minimal",
     u"STYLE — Minimalist Fine Dining: high-key soft daylight, push the background to a clean white, "
     u"off-white or light grey by repainting the background only. Dish ultra-sharp with a soft shadow "
     u"beneath it; enhance one elegant garnish. CAMERA SIM: 100mm macro, f/5.6, soft north window light. "
     u"Lens: Nikon Z MC 105mm f/2.8 VR S macro at f/5.6, ISO 50, flash diffuser."},
    {u"natural",
     u"STYLE — Golden Hour Natural Light: soft 4500K side light from a window on the left at 30°, warm "
     u"golden color grade. Keep authentic textures — leave crumbs and imperfections in. Add a subtle lens "
     u"flare from the light's direction for a farm-to-table mood. CAMERA SIM: 35mm f/2.8, ambient light "
     u"only. Lens: Fujifilm XF 35mm f/1.4 R at f/2.8, Classic Chrome film simulation."},
    {u"street",
     u"STYLE — Vibrant Street Food: saturation +40%, more contrast, color temperature +300K. Make the "
     u"existing background lively and slightly blurred. Food freshly served: rising steam, vivid sauces, "
     u"shiny toppings. CAMERA SIM: 28mm wide angle, f/4, reportage style, slight vignette. Lens: Ricoh GR "
     u"III compact, 28mm at f/4, snap focus."},
    {u"luxury",
     u"STYLE — Fine Dining Prestige: dark dramatic ambience, one overhead pin spot on the centre of the "
     u"dish, deep shadows, background near black. Enhance micro herbs and edible flowers; gold and bronze "
     u"accents in the light. CAMERA SIM: 100mm macro, f/4, gridded strobe. Lens: Zeiss Milvus 100mm f/2M "
     u"at f/4, medium-format rendering."},
    {u"vibrant",
     u"STYLE — Social Media Pop: ultra-saturated (+60%), high contrast, perfect color balance. Lighten the "
     u"bright background rather than replacing it. Every topping hyper-detailed, every color stronger. "
     u"CAMERA SIM: 50mm f/2.8, diffused ring flash, feed-hero composition. Lens: Sony FE 50mm f/1.8 at "
     u"f/2.8, Vivid picture profile."},
    {u"closeup",
     u"STYLE — Extreme Macro Close-Up: fill the frame with the most appetising detail, only a 5-10mm plane "
     u"in focus. Enhance micro textures: sesame seeds, sauce gloss, crisp edges, cheese pull, condensation. "
     u"Punchy warm color grade. CAMERA SIM: 100mm macro, f/2.8, 1:1 magnification, diffused ring flash. "
     u"Lens: Canon EF 100mm f/2.8L Macro IS USM on a macro rail, studio strobe."},
    {u"steam",
     u"STYLE — Steam & Heat: make the visible rising steam and heat shimmer the hero, near-black background "
     u"so the steam glows, one back or rim light turning it white or golden. Food glistening and hot, "
     u"condensation on any glass. Warm amber highlights against cold shadows. CAMERA SIM: 135mm telephoto, "
     u"f/2.0, 1/500s to freeze the steam. Lens: Sony FE 135mm f/1.8 GM, backlit LED panel."},
    {u"pastel",
     u"STYLE — Pastel Cafe / Korean Aesthetic: soft dreamy pastel color palette — baby pink, lavender, "
     u"mint, cream. High-key bright and airy, slightly overexposed (+0.7EV) for that dreamy blown-out feel. "
     u"Enhance or add soft pastel-toned surface and background (light pink linen, white ceramic, pale "
     u"wood). Garnish enhanced with delicate flowers, macarons, or pastel accents if present. "
     u"Typography-ready negative space on one side for cafe menu use. Color grade: pastel LUT, desaturated "
     u"shadows, lifted blacks, warm highlights. CAMERA SIM: 50mm f/1.8, soft diffused window light from "
     u"directly above-right. Lens: Canon RF 50mm f/1.8 STM at f/2.2, large white diffuser panel, Korean "
     u"cafe aesthetic."},
    {u"cinematic",
     u"STYLE — Cinematic Food Film Still: a frame from a premium food documentary, shallow depth of field "
     u"with slight motion blur on steam or a sauce drip (1/60s), teal-and-orange color grade. Keep the real "
     u"surroundings (kitchen counter, restaurant table, market) in frame but blurred; ISO 1600 film grain "
     u"and a subtle vignette. CAMERA SIM: 35mm cine lens at T2.0, digital cinema camera. Lens: Cooke S4/i "
     u"35mm T2.0 cine prime, Rec.709 color space, film emulation."},
}};

// Used for any style id not found in the table, for example a misspelled id or one in other letter
// case, since the lookup compares exactly.
const char16_t* const kUnknownStyle =
    u"Professional food photography: natural window light, 85mm f/2.8, color-corrected, photorealistic.";

// Linear search over the twelve rows with an exact, case-sensitive compare. "hero" finds the first
// row, while "Hero" or "hero " fall back to kUnknownStyle. A new copy of the text is built on each
// call.
QString styleText(const QString& style)
{
    for (const FoodStyleText& row : kFoodStyles) {
        if (style == QStringView(row.id))
            return QString::fromUtf16(row.text);
    }
    return QString::fromUtf16(kUnknownStyle);
}

// Builds the retouching prompt from fixed rules, the chosen style text and fixed checklists. Only
// the "Apply this professional photography style" line changes with the style; every other line is
// the same for all styles.
QString foodPrompt(const QString& style)
{
    const QStringList lines{
        QStringLiteral("=== FOOD PHOTOGRAPHY AI RETOUCHER ==="),
        QStringLiteral("You are a Michelin-star food photographer and retoucher. Your job is to ENHANCE this "
                       "photograph — NOT recreate it."),
        QString(),
        QStringLiteral("🔒 ABSOLUTE RULES — NEVER VIOLATE:"),
        QStringLiteral("1. The EXACT same dish must remain in the output — same food, same ingredients, same "
                       "portions, same plate/bowl."),
        QStringLiteral(
            "2. DO NOT change the camera angle or viewpoint — if image is taken from the side, keep "
            "it side-view."),
        QStringLiteral("3. DO NOT add, remove, or substitute any food item."),
        QStringLiteral("4. DO NOT change the plate, bowl, or serving vessel."),
        QStringLiteral("5. The food must look like the SAME photo, just professionally enhanced."),
        QString(),
        QStringLiteral("✅ WHAT YOU MUST DO:"),
        QStringLiteral("Apply this professional photography style: ") + styleText(style),
        QString(),
        QStringLiteral("📷 TECHNICAL ENHANCEMENT CHECKLIST:"),
        QStringLiteral("- Color grade and white balance correction for the specified style"),
        QStringLiteral("- Enhance micro-textures: glistening sauces, condensation, steam, crispiness"),
        QStringLiteral("- Professional lighting simulation (do not change angle, only enhance quality)"),
        QStringLiteral("- Depth of field enhancement using lens simulation specified above"),
        QStringLiteral("- Remove distracting elements from background only (keep food 100% intact)"),
        QStringLiteral("- Sharpen food subject, apply lens-accurate bokeh to background"),
        QStringLiteral("- 2026 food photography: authentic textures, tactile feel, zero fake elements"),
        QString(),
        QStringLiteral("📐 OUTPUT SPEC:"),
        QStringLiteral("- Resolution: 4K, tack-sharp on food subject"),
        QStringLiteral("- Zero artifacts, zero AI hallucination on food"),
        QStringLiteral("- Photorealistic — looks like a real professional camera shot"),
        QStringLiteral("- Same aspect ratio as input"),
    };
    // Each empty QString in the list becomes a blank line between the sections, because the
    // entries are joined with single newlines.
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Returns a reference to a list that lives for the rest of the program, so callers may keep it
// without copying.
const QStringList& FoodGenerator::foodStyles()
{
    // The static local is built on the first call only; C++ runs this initialiser once even if
    // calls race. The ids follow the table order: "hero" first, "cinematic" last.
    static const QStringList ids = [] {
        QStringList list;
        for (const FoodStyleText& row : kFoodStyles)
            list.append(QString::fromUtf16(row.id));
        return list;
    }();
    return ids;
}

// The style is not checked against foodStyles; an unknown id still runs with the generic text from
// styleText.
QCoro::Task<std::optional<QByteArray>> FoodGenerator::enhanceFoodImage(QString style, QByteArray photo)
{
    // The service is asked for a square picture whatever the photograph's shape.
    const QList<QByteArray> images{photo};
    // Whatever imageWithOneRetry yields, including nothing, is returned unchanged. The fixed "4k"
    // size and kRetryPause apply to every style.
    co_return co_await ImageTaskClient::imageWithOneRetry(images, foodPrompt(style), QStringLiteral("1:1"),
                                                          QStringLiteral("4k"), kRetryPause);
}

} // namespace velantis
