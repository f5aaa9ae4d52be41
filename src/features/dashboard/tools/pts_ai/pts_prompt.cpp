/*
 * Builds the instruction string for each tool id. initialControls seeds a control map from the
 * catalogue, and build reads that map back through small typed lookups that fill each tool's fixed
 * English template. Only inpaint, text_to_image and ids without a template use the user's
 * description; every other template ignores it.
 */
#include "features/dashboard/tools/pts_ai/pts_prompt.h"

#include <cmath>

#include "features/dashboard/tools/pts_ai/pts_catalogue.h"

namespace velantis {

QVariantMap PtsPrompt::initialControls(const PtsTool& tool)
{
    QVariantMap ctrl;
    for (const ToolControl& control : tool.controls) {
        switch (control.type) {
        case ToolControl::Type::Slider:
            ctrl.insert(control.key, control.defaultValue.toDouble());
            break;
        case ToolControl::Type::Toggle:
            ctrl.insert(control.key, control.defaultValue.toBool());
            break;
        case ToolControl::Type::Presets:
            ctrl.insert(control.key, control.defaultValue.toString());
            break;
        }
    }
    return ctrl;
}

QString PtsPrompt::rounded(double value)
{
    // llround rounds halves away from zero: 2.5 gives "3" and -2.5 gives "-3".
    return QString::number(static_cast<qint64>(std::llround(value)));
}

QString PtsPrompt::signedRounded(double value)
{
    const qint64 whole = std::llround(value);
    // Only values that round above 0 gain a sign. Negatives keep their own minus and 0 stays bare:
    // 12.4 gives "+12", -0.4 gives "0" and -3.6 gives "-4".
    return whole > 0 ? QStringLiteral("+") + QString::number(whole) : QString::number(whole);
}

QString PtsPrompt::build(const QString& toolId, const QVariantMap& ctrl, const QString& description)
{
    const QString text = description.trimmed();
    // A key absent from the map reads as an empty QVariant: "" for options, "0" for numbers and
    // false for toggles. A partial map therefore still yields a full sentence.
    const auto option = [&ctrl](const char* key) { return ctrl.value(QLatin1String(key)).toString(); };
    const auto number = [&ctrl](const char* key) {
        return rounded(ctrl.value(QLatin1String(key)).toDouble());
    };
    const auto signedNumber = [&ctrl](const char* key) {
        return signedRounded(ctrl.value(QLatin1String(key)).toDouble());
    };
    const auto on = [&ctrl](const char* key) { return ctrl.value(QLatin1String(key)).toBool(); };

    // remove_bg reports edge refinement unsigned, out of 100, and the shadow toggle picks one of
    // two sentences.
    if (toolId == QLatin1String("remove_bg"))
        return QStringLiteral("Remove the background completely. Result background: ") + option("bg_type") +
               QStringLiteral(". Edge refinement quality: ") + number("edge_refine") +
               QStringLiteral("/100 (hair/fur detail). ") +
               (on("shadow") ? QStringLiteral("Add natural drop shadow beneath subject.")
                             : QStringLiteral("No shadow.")) +
               QStringLiteral(" Output: clean cutout, pixel-perfect edges.");
    // The grading sliders are signed, so a contrast of 15 reads "+15" and one of -15 reads "-15".
    if (toolId == QLatin1String("color_grade"))
        return QStringLiteral("Apply professional color grading. Style: ") + option("style") +
               QStringLiteral(" LUT. Contrast: ") + signedNumber("contrast") +
               QStringLiteral(". Saturation: ") + signedNumber("saturation") +
               QStringLiteral(". Exposure: ") + signedNumber("exposure") +
               QStringLiteral(". Keep subject recognizable. Photorealistic output.");
    if (toolId == QLatin1String("relight"))
        return QStringLiteral("Relight this photo professionally. Light direction: ") + option("direction") +
               QStringLiteral(". Color warmth: ") + option("warmth") + QStringLiteral(". Intensity: ") +
               number("intensity") +
               QStringLiteral("/100. Create volumetric 3D lighting, natural shadows, specular highlights. "
                              "Do not change subject — only change lighting.");
    if (toolId == QLatin1String("face_enhance"))
        return QStringLiteral("Enhance faces professionally. Mode: ") + option("mode") +
               QStringLiteral(". Skin smoothing: ") + number("smooth") + QStringLiteral("/100. Sharpness: ") +
               number("sharpness") + QStringLiteral("/100. Eye brightness: ") + number("eye_bright") +
               QStringLiteral("/100. Preserve facial identity and natural look. Beauty retouching standard.");
    // The style option is inserted twice: once as the target style and once as the aesthetic to
    // match.
    if (toolId == QLatin1String("style_transfer"))
        return QStringLiteral("Transform this image into ") + option("style") +
               QStringLiteral(" art style. Full artistic style transfer — colors, textures, strokes should "
                              "match ") +
               option("style") +
               QStringLiteral(
                   " aesthetic. Preserve the main subject composition. High quality artistic output.");
    // The expand slider is written as a percentage.
    if (toolId == QLatin1String("outpaint"))
        return QStringLiteral("Outpaint/expand this image. Direction: ") + option("direction") +
               QStringLiteral(". Expansion amount: ") + number("expand") +
               QStringLiteral("%. Generate seamless continuation of the scene — match lighting, style, "
                              "perspective. No visible seams or artifacts at boundaries.");
    // The inpaint template starts from the trimmed description and tells the service that the
    // white area is the part to replace. PtsMask::apply is what paints that area white.
    if (toolId == QLatin1String("inpaint"))
        return text +
               QStringLiteral(". The white mask area should be replaced with natural scene content. "
                              "Match surrounding lighting, texture, and style perfectly. Seamless result.");
    if (toolId == QLatin1String("text_to_image"))
        return text + QStringLiteral(". Style: ") + option("style") + QStringLiteral(". Aspect ratio: ") +
               option("ratio") +
               QStringLiteral(". High quality, detailed, professional photorealistic image.");
    if (toolId == QLatin1String("sketch_to_photo"))
        return QStringLiteral("Convert this sketch/drawing into a photorealistic ") + option("style") +
               QStringLiteral(
                   " image. Follow the sketch outline precisely. Add realistic textures, lighting, "
                   "and details. ");
    // costume_ai joins five options and one toggle sentence in a fixed order.
    if (toolId == QLatin1String("costume_ai"))
        return QStringLiteral("Transform person into ") + option("style") +
               QStringLiteral(" costume. Scene: ") + option("scene") + QStringLiteral(". Weather: ") +
               option("weather") + QStringLiteral(". Outfit color: ") + option("color") +
               QStringLiteral(". Camera: ") + option("lens") + QStringLiteral(". ") +
               (on("keep_outfit") ? QStringLiteral("Keep original outfit visible under the transformation.")
                                  : QStringLiteral("Full costume replacement.")) +
               QStringLiteral(" ");
    // An id with no template sends the trimmed description unchanged, which is empty if nothing
    // was typed.
    return text;
}

} // namespace velantis
