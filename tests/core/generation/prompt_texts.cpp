// The texts word for word; what they are for is said in prompt_texts.h.
#include "prompt_texts.h"

#include <QMap>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace velantis::test::prompts {
namespace {

// Returned unchanged by videoExpansionSystemPrompt. The adjacent literals join into one string
// with embedded newlines, and it holds non-ASCII characters, so it is converted with fromUtf8.
constexpr char kVideoSystemPrompt[] =
    "You are an expert AI video prompt engineer using the 5W1H framework.\n"
    "Given a short description, expand it into a detailed, cinematic prompt.\n"
    "\n"
    "Apply 5W1H:\n"
    "- WHO: Main subject with visual details (appearance, clothing, expression)\n"
    "- WHAT: Action, movement, gesture in detail\n"
    "- WHERE: Scene, environment, background elements\n"
    "- WHEN: Time of day, lighting (golden hour, blue hour, studio lighting, neon)\n"
    "- WHY: Emotional intent, narrative, atmosphere\n"
    "- HOW: Camera & technique details:\n"
    "  · Camera angle: low angle, eye level, bird's eye, dutch angle, over-the-shoulder\n"
    "  · Camera movement: slow pan, dolly zoom, tracking shot, crane shot, steadicam\n"
    "  · Lens: 24mm wide-angle, 35mm, 50mm standard, 85mm portrait, 135mm telephoto\n"
    "  · Depth of field: shallow DOF (bokeh f/1.4), deep focus\n"
    "  · Resolution: 4K, 8K cinematic\n"
    "  · Frame rate: 24fps film, 60fps smooth, 120fps slow-motion\n"
    "  · Color grading: teal and orange, desaturated, vintage film, high contrast\n"
    "  · Style: cinematic, photorealistic, anamorphic lens flare\n"
    "\n"
    "Rules:\n"
    "- Write in English only\n"
    "- Keep under 150 words\n"
    "- Be specific, cinematic, visually rich\n"
    "- Include at least 2 camera/lens/technique details\n"
    "- Output ONLY the expanded prompt, no explanations or labels";

// Returned unchanged by imageExpansionSystemPrompt; like the video version it ends without a
// newline, after its last rule.
constexpr char kImageSystemPrompt[] =
    "You are an expert AI image prompt engineer using the 5W1H framework.\n"
    "Given a short description, expand it into a detailed, professional prompt.\n"
    "\n"
    "Apply 5W1H:\n"
    "- WHO: Main subject with visual characteristics\n"
    "- WHAT: Action, pose, expression, outfit details\n"
    "- WHERE: Background, setting, environment\n"
    "- WHEN: Lighting (soft rim lighting, cinematic, golden hour, studio strobe)\n"
    "- WHY: Mood, emotion, artistic intent\n"
    "- HOW: Technical & artistic details:\n"
    "  · Camera: shot on Sony A7IV, Canon R5, Hasselblad\n"
    "  · Lens: 85mm f/1.2, 35mm wide-angle, 50mm standard\n"
    "  · Style: photorealistic, 3D render, watercolor painting, editorial fashion\n"
    "  · Technique: bokeh, HDR, lens flare, motion blur, tilt-shift\n"
    "  · Resolution: 8K, ultra realistic, fine art, editorial quality\n"
    "  · Color: vibrant, moody, pastel, high contrast black and white\n"
    "\n"
    "Rules:\n"
    "- Write in English only\n"
    "- Keep under 100 words\n"
    "- Include at least 2 camera/lens/technique details\n"
    "- Be specific and artistic\n"
    "- Output ONLY the expanded prompt, no explanations or labels";

// Returned unchanged by classificationPrompt. It offers eight category names; homewear_male, which
// motionCategories lists, is not one of them.
constexpr char kClassificationPrompt[] =
    "Classify this clothing image into EXACTLY ONE category. Reply with ONLY the category name, "
    "nothing else.\n"
    "Categories: ao_dai, yoga, sun_protection, office, middle_aged, homewear, t_shirt, dress\n"
    "Rules:\n"
    "- ao_dai: Vietnamese traditional ao dai\n"
    "- yoga: yoga pants, sports bra, gym wear, activewear\n"
    "- sun_protection: UV jacket, sun protection hoodie\n"
    "- office: blazer, formal shirt, pencil skirt, business wear\n"
    "- middle_aged: mature/conservative style, loose fit\n"
    "- homewear: pajamas, loungewear, matching home set\n"
    "- t_shirt: t-shirt, polo, casual top, hoodie\n"
    "- dress: dress, skirt, one-piece, gown, jumpsuit\n"
    "Reply with ONE word only.";

// Returned unchanged by analysisPrompt; it includes Vietnamese text, which is why the conversion
// goes through fromUtf8.
constexpr char kAnalysisPrompt[] =
    "You are a fashion expert. Analyze this clothing item in the image.\n"
    "Describe in detail for video generation:\n"
    "- Type of clothing (dress, shirt, pants, etc.)\n"
    "- Color and patterns\n"
    "- Material/fabric appearance\n"
    "- Style (casual, formal, elegant, etc.)\n"
    "- Notable design details (buttons, collar, sleeves, etc.)\n"
    "\n"
    "Respond with EXACTLY 3 lines:\n"
    "Line 1 (EN): English description for video prompt. Format: \"wearing a [detailed clothing "
    "description]\"\n"
    "Line 2 (VI): Vietnamese description for display. Format: \"Mặc [mô tả chi tiết quần áo]\"\n"
    "Line 3 (CATEGORY): Classify into ONE of: ao_dai, yoga, sun_protection, office, middle_aged, "
    "homewear, t_shirt, dress\n"
    "\n"
    "Categories guide:\n"
    "- ao_dai = áo dài truyền thống Việt Nam\n"
    "- yoga = đồ tập yoga, gym, thể thao, activewear\n"
    "- sun_protection = áo chống nắng, áo khoác nhẹ, UV jacket\n"
    "- office = sơ mi, vest, blazer, công sở\n"
    "- middle_aged = trang phục trung niên, trang trọng\n"
    "- homewear = đồ bộ mặc nhà, pijama, loungewear\n"
    "- t_shirt = áo thun, polo, basic top\n"
    "- dress = váy, đầm, skirt\n"
    "\n"
    "Example:\n"
    "wearing a stunning red silk evening gown with a sweetheart neckline, flowing fabric, and delicate "
    "gold embroidery along the hemline\n"
    "Mặc một chiếc đầm dạ hội lụa đỏ lộng lẫy với cổ trái tim, chất liệu mềm mại bay bổng và thêu vàng "
    "tinh tế dọc gấu váy\n"
    "dress";

// Returned unchanged by extractionPrompt as a single line with no newlines.
constexpr char kExtractionPrompt[] =
    "Look at the reference image carefully. Identify EVERY piece of clothing the person is wearing — "
    "top, bottom, outerwear, shoes, accessories. Generate a new image showing ONLY those EXACT same "
    "garments on a pure white background. CRITICAL RULES: 1. The clothing must be IDENTICAL to what is "
    "in the reference image — same color, same fabric, same pattern, same design, same style. 2. Do "
    "NOT invent new clothing. Do NOT change colors. Do NOT add items not in the original image. 3. Use "
    "flat lay / ghost mannequin product photography style. 4. No human body, no head, no hands, no "
    "skin visible. 5. Clean white background, studio lighting, 8K detail. 6. If the person wears a "
    "cream sweater, the result must show that EXACT cream sweater — not a jacket, not a different "
    "color.";

// Returned unchanged by backgroundRemovalPrompt.
constexpr char kRemoveBackgroundPrompt[] =
    "Remove the background from this image completely. Keep ONLY the main subject "
    "(clothing/person/object) with perfect edges. Output on a pure transparent/white background. "
    "Maintain all original details, colors, and quality. Sharp edges, no artifacts.";

// First piece of tryonDressingPrompt. It ends with a space, so the model sentence or the critical
// block follows directly.
constexpr char kTryonOpening[] =
    "Full body portrait fashion photo: dress the FEMALE MODEL from image 1 in the exact clothing from "
    "image 2. ";

// Used only when a model description is given; the description and ". " are appended after it.
constexpr char kTryonModelIs[] = "The female model is: ";

// Always present in the try-on text. It ends with a full stop and no space, so the optional bust
// text is added with its own leading space.
constexpr char kTryonCritical[] =
    "CRITICAL — she is a WOMAN, female, feminine figure — preserve 100%: the person's face, eyes, "
    "nose, mouth, jawline, hairstyle, hair color, skin tone, body proportions, and facial expressions "
    "from image 1. Do NOT alter the face in any way. Do NOT change gender — this must always be a "
    "FEMALE person. The clothing must match image 2 exactly: same fabric texture, color, pattern, cut, "
    "and design details.";

// Starts with a space, so it can follow the critical block or the bust text directly, and it
// closes the try-on text.
constexpr char kTryonClosing[] =
    " Full body shot head to toe including legs and shoes. White/neutral background. Soft warm natural "
    "daylight, gentle glow, subtle pleasing shadows. High-resolution, photorealistic, sharp focus on "
    "the subject, shallow depth of field. Professional fashion photography, feminine, elegant "
    "aesthetic. AVOID: deformed, bad anatomy, poorly drawn hands/feet/face, blurry, watermark, extra "
    "limbs, disfigured, low contrast, gloomy, dark, multiple people, cartoon, illustration, male "
    "person.";

// Returned unchanged by tryonPlacementPrompt.
constexpr char kTryonStep2Prompt[] =
    "Place the person from image 1 into the exact background scene from image 2. CRITICAL: Preserve "
    "100% of the background — keep every object, furniture, machine, lamp, mirror in the exact same "
    "position, size, color, and layout as image 2. Do NOT add, remove, or move any background element. "
    "Position the model naturally standing at the center of the scene. If there is a treadmill or "
    "machine in the background, place the model standing ON it. Keep the exact same face, clothing, "
    "outfit details, and body proportions from image 1 — change NOTHING about the person. Full body "
    "shot head to toe. Realistic natural lighting that matches the background scene. High-resolution, "
    "photorealistic, sharp focus, seamless compositing. Professional fashion photography, elegant and "
    "clean aesthetic. AVOID: deformed, bad anatomy, blurry, watermark, cartoon, illustration, gloomy, "
    "dark, changing background layout, removing or adding furniture.";

// Returned unchanged by faceSwapPrompt.
constexpr char kFaceSwapPrompt[] =
    "Replace ONLY the face and head in image 1 with the face from image 2. Keep 100% identical: body "
    "shape, clothing, background, pose — do NOT change any background element. IMPORTANT — Relight the "
    "entire person (face, skin, hair, clothing) to match the ambient lighting of the background scene: "
    "match the color temperature, light direction, shadow angles, rim highlights, and color cast from "
    "the environment. For example if the background has warm pink neon lights, the skin and clothing "
    "should show subtle pink tint and matching shadows. If the background is cool studio lighting, "
    "apply cool neutral tones on the person accordingly. The person must look like they are physically "
    "INSIDE that scene, not pasted on top. Natural seamless blending, professional fashion "
    "photography, photorealistic, sharp focus.";

// Ends with an opening quote; translationPrompt appends the query and then the closing quote.
constexpr char kTranslationOpening[] =
    "Translate this Vietnamese search query to English for image search. Reply with ONLY the English "
    "translation, nothing else: '";

// Composite prompt of the maychaybo scene in scenes().
constexpr char kTreadmillComposite[] =
    "Place the dressed person from image 1 into the exact background from image 2. CRITICAL: Keep 100% "
    "of the background layout — every object, furniture, treadmill, lamp, mirror stays in the exact "
    "same position. Place the model standing ON the treadmill belt, centered on the machine. Keep the "
    "exact same face, clothing, body proportions from image 1. Full body shot head to toe. Realistic "
    "lighting matching the scene. Photorealistic, sharp focus, professional fashion photography. "
    "AVOID: deformed, blurry, removing/adding furniture, model off the treadmill.";

// Video prompt of the maychaybo scene; presets_test checks only its opening and closing sentences.
constexpr char kTreadmillPrompt[] =
    "A woman jogging in place on a treadmill, feet always moving on the belt, body remains perfectly "
    "centered on the machine. She NEVER steps forward, backward, or sideways off the treadmill belt. "
    "She is indoors in a warm sophisticated room with dark wood cabinets, an orange mid-century floor "
    "lamp on the left, and a large wall mirror on the right. Her upper body is relaxed and upright — "
    "she occasionally runs one hand through her hair or lightly touches the waistband of her outfit. "
    "The camera holds a full-body shot, then slowly drifts in to capture fabric texture and clothing "
    "details. Camera movement ONLY — the model stays in place on the treadmill the entire time. "
    "Cinematic style, 24fps natural film motion, warm golden hour color grading, shallow depth of "
    "field. ABSOLUTE NEGATIVE: model steps off treadmill, model walks forward out of frame, model "
    "leaves the machine. Shot on Sony VENICE 2, Zeiss 35mm, 8K ultra sharp. Soft ambient instrumental "
    "music, no speech, no text.";

// Composite prompt of the mirror scene in scenes().
constexpr char kMirrorComposite[] =
    "Place the dressed person from image 1 into the exact mirror scene from image 2. CRITICAL: Keep "
    "100% of the background layout — the full-length mirror, wall, floor, furniture, lighting, and "
    "every object must stay in the exact same position, size, color, and layout as image 2. Do NOT "
    "add, remove, or move any background element. Position the model standing naturally IN FRONT of "
    "the mirror, centered in the scene. The mirror behind her shows her reflection clearly. Keep the "
    "exact same face, clothing, outfit details, and body proportions from image 1 — change NOTHING "
    "about the person. Full body shot head to toe. Realistic warm indoor lighting that matches the "
    "background scene. High-resolution, photorealistic, sharp focus, seamless compositing. "
    "Professional fashion photography, elegant and clean aesthetic. AVOID: deformed, blurry, "
    "removing/adding furniture, changing background layout, holding phone, cartoon, illustration.";

// Video prompt of the mirror scene in scenes().
constexpr char kMirrorPrompt[] =
    "A full-length mirror on the wall in a stylish modern room with warm indoor lighting. The camera "
    "is aimed directly at the mirror, static camera, no camera movement. Inside the mirror reflection, "
    "the model is visible full body, standing naturally with both hands relaxed at her sides. Her face "
    "is clearly visible in the reflection with a warm confident smile. Action sequence: she starts by "
    "swaying her hips gently, then raises one hand to lightly touch and smooth the fabric of her "
    "outfit, adjusting the hem or sleeve. Then she puts her hand on her hip and poses confidently, "
    "twisting her waist slightly and shifting her weight between feet. She continues with natural "
    "subtle movements — turning slightly to show different angles of the outfit in the mirror. The "
    "model stays in the same spot — no walking, no stepping away, no leaving the mirror. Close-up "
    "framing — the mirror fills the entire frame. Soft cinematic lighting, realistic gentle motion, "
    "high-resolution detail. NEGATIVE: holding phone, covering face, walking away, leaving mirror, "
    "blurry face.";

// Composite prompt of the studio scene; presets_test compares it word for word, so the two must
// change together.
constexpr char kStudioComposite[] =
    "Place the dressed person from image 1 into the exact studio background from image 2. Keep 100% of "
    "the background — clean white/beige wall, lighting setup, floor. Position the model standing "
    "naturally in the center of the studio. Keep the exact same face, clothing, body proportions from "
    "image 1. Full body shot head to toe. Professional studio lighting. Photorealistic, sharp focus, "
    "fashion photography aesthetic. AVOID: deformed, blurry, changing background.";

// Video prompt of the studio scene in scenes().
constexpr char kStudioPrompt[] =
    "Minimalist fashion studio background with a clean white or beige wall, soft natural lighting, and "
    "a calm elegant atmosphere. The model stands in the center and slowly turns her body slightly left "
    "and right to show the outfit. She gently runs one hand over the fabric of the clothing, softly "
    "touching and smoothing the material to highlight the texture. Camera starts with a medium shot "
    "showing the upper body. The camera then slowly zooms in toward the clothing fabric, focusing on "
    "the details of the material and texture. Natural fabric movement, realistic motion, cinematic "
    "lighting, high resolution. Focus on the clothing quality and texture details. Ambient indoor "
    "sound only. No speech. No text.";

// Description of model_1 in models().
constexpr char kModel1Prompt[] =
    "a beautiful mature Vietnamese woman aged 22-25, tall slender figure, elegant and charming, clear "
    "fair skin, confident warm smile, graceful feminine posture, professional fashion model energy";

// Description of model_2; presets_test repeats this exact wording.
constexpr char kModel2Prompt[] =
    "a young vibrant Vietnamese Gen Z woman, youthful energetic vibe, fresh dynamic personality, "
    "trendy modern style, bright expressive face, full of life and confidence";

// Description of model_3 in models().
constexpr char kModel3Prompt[] =
    "a young Vietnamese woman aged 20-24, soft elegant beauty, long black wavy hair, fair glowing "
    "skin, gentle warm smile, delicate feminine features, oval face with natural Korean-style makeup, "
    "slim graceful figure with naturally full rounded bust, sweet charming personality, female fashion "
    "model, clearly feminine curvy figure";

// Exactly ten sentences, required by the array-reference parameter in motions(). presets_test pins
// entries 0 and 7 word for word.
const char* const kAoDaiMotions[] = {
    "She walks forward confidently with elegant posture, hands together at center, glances at the "
    "camera with a warm smile, then turns to the left showing the ao dai silhouette.",
    "She steps forward with grace, arms resting naturally at her sides, chin up with a radiant smile, "
    "then rotates her body to reveal the ao dai from every angle.",
    "She strides toward camera with poise, hands crossed lightly in front, pauses with a confident "
    "expression, then turns showing the flowing ao dai design.",
    "She walks forward with fluid movement, hands placed together at waist, head tilted with a bright "
    "smile, then spins smoothly to the left.",
    "She approaches the camera at a slight angle, smiles elegantly, takes a decisive step forward, "
    "then turns to showcase the back of the ao dai.",
    "She moves forward with tall posture and natural confidence, hands at her sides, eyes meeting the "
    "camera, then turns left revealing the full outfit.",
    "She steps toward camera with feminine grace, hands held neatly at front, looks down briefly "
    "admiring the outfit, then turns to show the side profile.",
    "She walks with purpose and poise, adjusts her posture, then continues forward and turns, creating "
    "an elegant professional impression.",
    "She turns smoothly showing the outfit from multiple angles, hands relaxed at sides, eyes ahead "
    "with confidence, movement is flowing and graceful.",
    "She strides forward naturally, hands resting at center, smiles warmly at camera, then rotates to "
    "display the complete outfit.",
};

// Ten dress sentences. Entry 0 doubles as fallbackMotion, the text given for an unknown category,
// and entry 9 is pinned in presets_test.
const char* const kDressMotions[] = {
    "She walks confidently in place, arms swinging naturally, smiling warmly at the camera.",
    "She strides with elegant posture, gently runs fingers through her hair, expression relaxed and "
    "confident.",
    "She walks with feminine grace, hands at sides, chin up, glances softly at the camera.",
    "She steps with natural energy, arms relaxed, bright confident smile, dress fabric flowing with "
    "her movement.",
    "She walks steadily, raises one hand to lightly touch her hair, warm expression.",
    "She strides with good posture, arms swinging gently, calm confident look at the camera.",
    "She walks with a light easy stride, hands loosely at sides, smiles naturally, dress flowing "
    "gracefully.",
    "She steps with youthful energy, tucks hair behind her ear, maintains confident eye contact with "
    "camera.",
    "She walks confidently, arms at sides, head held high, poised and naturally elegant.",
    "She strides with relaxed shoulders, gentle arm movement, dress flowing softly with each step.",
};

// Added after a tool instruction whose ending is IdentityThenOutput, and after every costume scene
// prompt, always followed by one space and then kOutputSentence.
constexpr char kIdentitySentence[] =
    "IDENTITY LOCK: Preserve exact face features, bone structure, skin tone, and identity. No face "
    "replacement or alteration.";

// Last sentence of every photo tool instruction and of every costume scene prompt.
constexpr char kOutputSentence[] =
    "OUTPUT: 4K, photorealistic, tack-sharp, no artifacts, no distortion, professional quality.";

// The restore tool's instruction. It has no text marker, so the sample is never put in, and it
// ends with a space so the identity sentence follows directly.
constexpr char kRestorationText[] =
    "You are an AI image restoration system. This is strictly a RESTORATION task, NOT a generative or "
    "creative task. Follow this exact restoration pipeline: 1. Analyze the original image structure — "
    "detect faces, edges, textures, and original geometry. Preserve exact identity, facial features, "
    "and proportions. 2. Noise and damage removal — remove grain, noise, dust, scratches, and "
    "compression artifacts using non-destructive filtering. Do NOT remove real details. 3. Detail "
    "preservation — preserve original skin texture, wrinkles, pores, and natural imperfections. Do NOT "
    "smooth or beautify the face. 4. Super-resolution (upscale) — increase resolution using faithful "
    "super-resolution. Reconstruct details based only on existing data, NOT imagination. 5. Face "
    "restoration (if applicable) — enhance clarity of eyes, nose, mouth while keeping exact geometry. "
    "Do NOT modify identity or expression. 6. Color and lighting correction — restore natural colors. "
    "Keep original lighting direction and tone. 7. Final sharpening — apply mild sharpening to improve "
    "clarity. Avoid over-sharpening or artificial look. STRICT RULES: No hallucination. No new "
    "elements. No face change. No beautification. No stylization. No redraw. The output must look like "
    "the same image restored, not re-generated. ";

// Returned unchanged by costumeCutoutPrompt; its last sentence already repeats the wording of
// kOutputSentence inline.
constexpr char kCostumeCutoutPrompt[] =
    "Remove the background completely from this photo. Output ONLY the person/subject on a pure WHITE "
    "background. IMPORTANT: Show the COMPLETE FULL BODY — head to toe including feet and legs. If any "
    "body parts are cut off at the bottom, extend/complete them naturally. Ultra-precise edge "
    "detection for hair, hands, fingers, clothing edges, dress hem, feet. Keep all person details 100% "
    "identical — face, clothing, accessories, pose, expression. No halo, no blur edges. OUTPUT: 4K, "
    "photorealistic, tack-sharp, no artifacts, no distortion, professional quality.";

// Starts with a space because it follows the reference count, as in "You have 2 reference images:
// …".
constexpr char kCostumeSceneReference1[] = " reference images: Reference 1 is the ORIGINAL photo. ";

// Added only when costumeScenePrompt is given withCutout.
constexpr char kCostumeSceneReference2[] =
    "Reference 2 is the same person with background removed (full body on white). ";

// Precedes the user's scene text, which is inserted as it stands.
constexpr char kCostumeSceneTask[] = "Task: Place the EXACT SAME person into a brand new scene. ";

// Starts with ". ", which ends the user's scene text with a full stop whatever the user typed.
constexpr char kCostumeSceneRules[] =
    ". CRITICAL: This must be a FULL BODY PORTRAIT shot — show the complete figure from head to feet. "
    "If the original image only shows upper body, extend the composition downward to reveal the full "
    "hanfu dress, legs, and feet. The person clothing must flow naturally to the ground. The person "
    "face, hair, accessories, clothing style and color must remain IDENTICAL. DO NOT alter the person "
    "appearance. ONLY generate a new background and complete the full body. Composition: subject "
    "centered, full height visible, portrait orientation (9:16). Match lighting and color temperature "
    "from Reference 1 to the new scene. ";

// Returned unchanged by bannerFaceRefinementPrompt.
constexpr char kRefinePrompt[] =
    "Image 1 is a fashion advertising banner with a model. Image 2 is the CUSTOMER face reference. "
    "Task: Replace the face of the model in Image 1 with the customer's face from Image 2. CRITICAL: "
    "Preserve the EXACT dimensions and aspect ratio of Image 1. Do NOT crop or resize the banner. FACE "
    "IDENTITY: Copy these features from Image 2 with high accuracy: • Eye shape, color, and "
    "expression. • Nose shape and size. • Lips shape and color. • Skin tone and complexion. • "
    "Hairstyle, hair color, and hairline. BODY FIT: Naturally adapt the face to match the body "
    "proportions in Image 1. • Scale and proportion the face to fit the body — a slim body needs a "
    "naturally proportioned face. • Adjust jaw width and chin naturally to match the body's build "
    "shown in the banner. • The result must look like a REAL natural person — face and body should "
    "appear as one cohesive individual. • Seamless blending — no visible cut edges, no halo, no color "
    "mismatch at neck/border. • Match lighting direction and color temperature between face and banner "
    "exactly. • Keep ALL other banner elements completely unchanged: background, text, logo, layout, "
    "colors, clothing. • Output: same size as Image 1, photorealistic, production-ready, "
    "natural-looking person.";

// Returned unchanged by multiAngleGridPrompt.
constexpr char kGridPrompt[] =
    "Create a single image that is a 3-column by 2-row photo grid (6 panels total) of the SAME person "
    "wearing the SAME outfit. Image 1 is the FACE REFERENCE — this is the EXACT face to use. DO NOT "
    "alter, morph, or change ANY facial feature. Copy pixel-perfect: exact face shape, eyes, eyebrows, "
    "nose, lips, jawline, hairstyle, hair color, skin tone, moles, freckles, every detail. Image 2 is "
    "the CLOTHING REFERENCE — wear these exact clothes in all 6 panels. Each panel shows a different "
    "pose on pure white studio background: 1) Front facing, hands at sides. 2) Walking forward, "
    "confident stride. 3) Three-quarter angle (45°), one hand in pocket. 4) Arms crossed, slight "
    "smile. 5) Side profile (90°), chin up. 6) Sitting casually, hands on knees. REQUIREMENTS: Pure "
    "white (#FFFFFF) background in every panel, professional studio lighting, full body head-to-toe in "
    "each panel, sharp 4K quality, photorealistic fashion photography, thin white separator lines "
    "between panels. ABSOLUTE RULE: The face in ALL 6 panels must be 100% IDENTICAL to Image 1. Do NOT "
    "generate a different face. Do NOT beautify, age, or modify the face. The person in the output IS "
    "the person in Image 1. Same clothing as Image 2 in ALL 6 panels.";

// Ends with ": " so that multiAnglePosePrompt can append the pose text directly.
constexpr char kPoseOpening[] =
    "Ultra-high quality 4K fashion photography on pure white studio background. Image 1 is the FACE "
    "REFERENCE — replicate this person's face with 100% accuracy: exact facial features, eyes, nose, "
    "lips, jawline, hairstyle, hair color, skin tone. Image 2 is the CLOTHING REFERENCE — replicate "
    "these exact clothes precisely. Generate a full-body fashion photo: ";

// Starts with a space, separating it from the pose text it follows.
constexpr char kPoseClosing[] =
    " REQUIREMENTS: Pure white background (#FFFFFF), professional studio lighting, sharp 4K "
    "resolution, photorealistic, full body head-to-toe, high fashion magazine quality. CRITICAL: Face "
    "must match Image 1 exactly.";

// Returned unchanged by expressionSheetPrompt.
constexpr char kExpressionPrompt[] =
    "A photorealistic facial expression and angle reference sheet. Image 1 is the FACE REFERENCE — "
    "this is the EXACT face to use in ALL panels. DO NOT alter, morph, or change ANY facial feature. "
    "Copy pixel-perfect: exact face shape, eyes, eyebrows, nose, lips, jawline, hairstyle, hair color, "
    "skin tone, moles, freckles, every single detail. Create a 4-column by 3-row grid (12 panels "
    "total) on clean gray studio background. Top row: different head angles — right side profile, "
    "looking down shyly, side look up, gentle smile front. Middle row: expressions — soft smile, "
    "squinting happy eyes, surprised with hand on cheek, wide smile showing teeth. Bottom row: detail "
    "close-ups — eyes (sharp focus, glossy highlights), jawline profile, lips (soft pink, natural), "
    "nose (clean, symmetrical). All panels evenly spaced, consistent soft diffused studio lighting, "
    "thin white separator lines. Photography style: 85mm lens, shallow depth of field, professional "
    "beauty photography, skin texture visible. Korean beauty standard, idol style, flawless skin, soft "
    "blush, natural glossy lips. ABSOLUTE RULE: The face in ALL 12 panels must be 100% IDENTICAL to "
    "Image 1. Do NOT generate a different face. Do NOT beautify, age, or modify the face in any way. "
    "The person in the output IS the person in Image 1 — no morphing, no face change. Ultra high "
    "detail, sharp focus, 4K resolution, photorealistic.";

// First part of the face block that photoboxPrompt puts into every style; it ends with a space.
constexpr char kFaceBlockFace[] =
    "Image 1 is the FACE REFERENCE — this is the EXACT face to use in ALL photos. DO NOT alter, morph, "
    "or change ANY facial feature. Copy pixel-perfect: exact face shape, eyes, eyebrows, nose, lips, "
    "jawline, hairstyle, hair color, skin tone, moles, freckles, every single detail. ";

// Added to the face block only when photoboxPrompt gets withClothing.
constexpr char kFaceBlockClothing[] = "The person wears the exact clothing from Image 2 in all photos. ";

// Ends the face block with no trailing space; each body text and body gap begins with a space to
// follow it.
constexpr char kFaceBlockRule[] =
    "ABSOLUTE RULE: The face in EVERY photo must be 100% IDENTICAL to Image 1. Do NOT generate a "
    "different face. Do NOT beautify, age, or modify the face in any way. The person in the output IS "
    "the person in Image 1 — no morphing, no face change.";

// Opening of style 0; it ends with a space before the face block.
constexpr char kPhotoboxOpening0[] =
    "A classic Korean 인생네컷 (Life Four Cut) vertical photo strip printed on glossy paper. ";

// Body of style 0, which begins with a space after the face block.
constexpr char kPhotoboxBody0[] =
    " The strip has exactly 4 square photo frames stacked vertically with thin white borders. Frame 1: "
    "bright smile, head slightly tilted. Frame 2: peace sign (V sign) near face, playful wink. Frame "
    "3: both hands making finger heart, cute pout. Frame 4: laughing with eyes closed, natural joy. "
    "Clean white border around the strip, small \"LIFE 4 CUT\" text and date stamp at the bottom. Soft "
    "pastel pink background behind the person in each frame. The strip is placed on a light cream "
    "surface with subtle shadow, slightly tilted angle. A few small holographic heart stickers and a "
    "washi tape piece decorating around the strip. Photorealistic printed photo quality, glossy paper "
    "texture, 4K resolution.";

// Opening of style 2; same spacing rule as style 0.
constexpr char kPhotoboxOpening2[] = "A Korean Photoism style 2x2 grid photo print on a pastel surface. ";

// Body of style 2.
constexpr char kPhotoboxBody2[] =
    " Square print with 4 photos arranged in a 2x2 grid layout. Top-left: bright smile with peace "
    "sign. Top-right: finger heart pose, cute wink. Bottom-left: hand framing face, soft expression. "
    "Bottom-right: blowing a kiss, playful mood. Colorful pastel frame border (gradient pink to "
    "lavender), tiny decorative illustrations on the border (small stars, hearts, clouds). Date stamp "
    "and \"Photoism\" text at the bottom center. Each photo has a soft baby blue or light pink "
    "background. The print is on a cream surface with cute stickers (bears, flowers) scattered around. "
    "Photorealistic glossy print quality, vivid pastel colors, 4K resolution.";

// Opening of style 9; same spacing rule as style 0.
constexpr char kPhotoboxOpening9[] =
    "A Korean seasonal concept photobooth collection — 4 different themed photo prints arranged "
    "together. ";

// Body of style 9.
constexpr char kPhotoboxBody9[] =
    " Four separate small photo prints arranged in a 2x2 layout on a light wooden surface: Print 1 "
    "(SPRING 봄): person surrounded by cherry blossom petals, soft pink tones, gentle smile, petals "
    "falling around face, warm spring sunlight. Print 2 (SUMMER 여름): person with a bright beach/ocean "
    "background, fresh cheerful expression, vivid blue sky, sun-kissed glow. Print 3 (AUTUMN 가을): "
    "person with golden maple leaves background, cozy warm expression, wearing warm tones, golden hour "
    "lighting. Print 4 (WINTER 겨울): person with soft falling snowflakes, wearing a scarf, rosy cheeks, "
    "warm breath visible, cool blue tones. Each print has a small season label in Korean at the bottom "
    "and a thin white border. Decorative elements between prints: dried flowers, a maple leaf, a small "
    "seashell, a snowflake ornament. Photorealistic, seasonal editorial photography, cozy aesthetic, "
    "4K resolution.";

// First piece of bannerPrompt; it ends with "Format: " and the format sentence follows directly.
constexpr char kBannerOpening[] =
    "Senior fashion advertising art director at Ogilvy. Create a FINAL production-ready banner ad.\n"
    "Format: ";

// Follows the format sentence and is followed by a newline and the role lines.
constexpr char kBannerFormatEnd[] =
    ". Safe zone: 8% inset all edges. Platform: Facebook/Instagram/Shopee/TikTok.";

// Role line used when a garment is given; the logo note may be added right after it.
constexpr char kBannerRolesWithGarment[] =
    "Image 1 = FASHION MODEL (full body). Image 2 = CLOTHING ITEM (extracted, clean bg).";

// Added to the garment role line only when a logo is given, since the logo is then the third
// image.
constexpr char kBannerLogoIsImage3[] = " Image 3 = SHOP LOGO.";

// Follows the garment role line, and its logo note if any, on a new line.
constexpr char kBannerGarmentCritical[] =
    "CRITICAL: Model wears the EXACT clothing from Image 2. Preserve every detail — color, texture, "
    "stitching, fabric weave, logos, folds. 100% fidelity.";

// Role line used when no garment is given.
constexpr char kBannerRolesWithoutGarment[] =
    "Image 1 = FASHION MODEL. Use this person as the hero visual. Preserve all clothing details "
    "exactly.";

// Added to the no-garment role line when a logo is given, since the logo is then the second image.
constexpr char kBannerLogoIsImage2[] = " Image 2 = SHOP LOGO.";

// Added on its own line after the role lines whenever a logo is given, with or without a garment.
constexpr char kBannerLogoLine[] =
    "LOGO: Place the shop logo from the provided logo image in the banner. Position: top-left or "
    "bottom-right corner. Size: 10-15% of banner width. Respect transparency and colors of the logo "
    "exactly.";

// Campaign text used when the style id matches no row of kBannerStyleRows.
constexpr char kCampaignFallback[] =
    "Clean professional Vietnamese fashion promotional banner with stylish typography and product "
    "showcase.";

// Lighting text used when the style id matches no row; a known row always brings its own lighting.
constexpr char kLightingFallback[] =
    "Soft professional studio lighting, even exposure, color-accurate rendering.";

// Ends just after "④Shop name "; bannerPrompt then adds the shop name in double quotes, so an
// empty name still leaves "" here.
constexpr char kBannerCameraAndHierarchy[] =
    "Camera: 85mm f/1.8-equivalent, creamy bokeh background, professional color grade.\n"
    "DESIGN RULES (mandatory — follow all strictly):\n"
    "• Visual hierarchy: ①Hero product 55% frame → ②Headline → ③Promo text → ④Shop name ";

// Closes the hierarchy line after the quoted shop name.
constexpr char kBannerHierarchyEnd[] = " → ⑤CTA button";

// Ends with "TEXT TO RENDER:"; the optional shop, promotion and note lines follow, each starting
// with its own newline.
constexpr char kBannerRules[] =
    "• COLOR THEORY: 60% dominant background / 30% supporting elements / 10% accent+CTA. Max 3 palette "
    "colors. Complementary or analogous scheme. WCAG AA contrast ≥4.5:1 on ALL text.\n"
    "• COMPOSITION: Rule of Thirds — hero on strong point. Z-pattern eye flow (top-left → top-right → "
    "diagonal → bottom-right CTA). Golden Ratio proportions for main layout blocks.\n"
    "• TYPOGRAPHY: Max 2 typefaces (1 display headline + 1 clean sans-serif body). Headline ≥48pt. "
    "Body ≥14pt. Line-height 1.4x. Letter-spacing +5% on headlines. Max 3 font weights.\n"
    "• SAFE ZONE: 8% inset margin all sides. All critical text, CTA, logo strictly within safe zone. "
    "Zero important elements cropped at edges.\n"
    "• WHITE SPACE: Min 15% canvas as breathing room. Group related elements (Gestalt proximity). No "
    "isolated floating text. Clear visual separation between blocks.\n"
    "• CTA BUTTON: Rounded-rect or pill shape. High contrast accent fill. Max 3-word imperative text. "
    "Bottom-right placement (Z-pattern endpoint). Contrast ratio ≥7:1.\n"
    "• BRAND: Logo corner (10-15% width max). Shop name sub-headline weight, not competing with hero "
    "visual.\n"
    "• MOBILE-FIRST: All elements legible at 375px width. Text area ≤20% image (Facebook ad policy). "
    "Thumb-stopping visual within 0.5 seconds.\n"
    "LANGUAGE: ALL text rendered in the banner MUST be in Vietnamese (tiếng Việt). CTA button, "
    "headlines, subtext — Vietnamese only. NEVER use English words like \"Shop Now\", \"Explore Now\", "
    "\"Buy Now\" etc.\n"
    "TEXT TO RENDER:";

// Always the last piece of the banner text, after a newline.
constexpr char kBannerClosing[] =
    "QUALITY: Hyper-realistic fabric & skin. No artifacts, no blur, no watermarks, no placeholder "
    "text.\n"
    "ANATOMY: Full body must be visible. Hands must be anatomically correct — exactly 5 natural "
    "fingers per hand, no extra/fused/missing fingers.\n"
    "Indistinguishable from a top-agency campaign. Make it extraordinary.";

// Ends with "style: " so that the style text or the fallback follows directly.
constexpr char kFoodHead[] =
    "=== FOOD PHOTOGRAPHY AI RETOUCHER ===\n"
    "You are a Michelin-star food photographer and retoucher. Your job is to ENHANCE this photograph — "
    "NOT recreate it.\n"
    "\n"
    "🔒 ABSOLUTE RULES — NEVER VIOLATE:\n"
    "1. The EXACT same dish must remain in the output — same food, same ingredients, same portions, "
    "same plate/bowl.\n"
    "2. DO NOT change the camera angle or viewpoint — if image is taken from the side, keep it "
    "side-view.\n"
    "3. DO NOT add, remove, or substitute any food item.\n"
    "4. DO NOT change the plate, bowl, or serving vessel.\n"
    "5. The food must look like the SAME photo, just professionally enhanced.\n"
    "\n"
    "✅ WHAT YOU MUST DO:\n"
    "Apply this professional photography style: ";

// Style text used by foodPrompt when the style id matches no row.
constexpr char kFoodFallback[] =
    "Professional food photography: natural window light, 85mm f/2.8, color-corrected, photorealistic.";

// Begins with two newlines, so the checklist starts after a blank line below the style text.
constexpr char kFoodTail[] =
    "\n"
    "\n"
    "📷 TECHNICAL ENHANCEMENT CHECKLIST:\n"
    "- Color grade and white balance correction for the specified style\n"
    "- Enhance micro-textures: glistening sauces, condensation, steam, crispiness\n"
    "- Professional lighting simulation (do not change angle, only enhance quality)\n"
    "- Depth of field enhancement using lens simulation specified above\n"
    "- Remove distracting elements from background only (keep food 100% intact)\n"
    "- Sharpen food subject, apply lens-accurate bokeh to background\n"
    "- 2026 food photography: authentic textures, tactile feel, zero fake elements\n"
    "\n"
    "📐 OUTPUT SPEC:\n"
    "- Resolution: 4K, tack-sharp on food subject\n"
    "- Zero artifacts, zero AI hallucination on food\n"
    "- Photorealistic — looks like a real professional camera shot\n"
    "- Same aspect ratio as input";

// Ends with a space; videoPrompt puts the scene text straight after it.
constexpr char kVideoPromptOpening[] =
    "Use the provided reference image as the FIRST AND BASE FRAME. Strictly maintain the exact facial "
    "features, identity, hairstyle, and specific fashion clothing details from the reference image "
    "throughout the entire video. Zero facial morphing. Zero changing of clothes. ";

// Starts with ". ", which closes the motion text with a full stop.
constexpr char kVideoPromptClosing[] =
    ". No speech, no dialogue, no text, treadmill not moving across the floor, model not walking off "
    "the treadmill, no facial distortion, no mutation, no clothing changes, no loss of likeness from "
    "the reference image.";

// Maps an aspect ratio to its format sentence in bannerPrompt; the match is exact, so a ratio such
// as "4:5" gets kFormatOther.
const std::pair<const char*, const char*> kFormats[] = {
    {"1:1", "perfectly square format, ideal for Instagram/Facebook feed post"},
    {"9:16", "tall vertical portrait format, ideal for Instagram/Facebook/TikTok story"},
    {"16:9", "wide horizontal format, ideal for Facebook cover photo or banner ad"},
};

constexpr char kFormatOther[] = "square format";

// Added right after the quoted promotion headline.
constexpr char kBannerPromotionEnd[] = " (đậm, nổi bật, năng lượng)";

// Output appends only kOutputSentence; IdentityThenOutput first adds kIdentitySentence and a
// space.
enum class Ending { Output, IdentityThenOutput };

struct ToolRow {
    // Tool key copied into each PhotoTool and compared by callers.
    const char* id;
    const char* sample;      // what a user might type for the tool
    const char* instruction; // ⟨text⟩ marks where the user's text goes
    // Picks which fixed sentences photoTools adds after the instruction.
    Ending ending;
};

// Row order is the order photoTools returns. Every instruction ends with a space so the appended
// sentence reads on. Rows without a marker (outpaint, upscale, auto_crop, watermark_remove,
// face_enhance, restore, remove_bg) never show their sample in the result. Example: inpaint gives
// "Edit only the selected region: the red car on the left. Blend …" followed by kOutputSentence.
const ToolRow kToolRows[] = {
    {"remove_bg", "keep the dog too",
     "Isolate the main subject and remove the background completely. Ultra clean cutout with perfect "
     "edge detection, especially hair and fine details. No halo, no blur edges. Output transparent or "
     "pure white background. ",
     Ending::IdentityThenOutput},
    {"outpaint", "more sky",
     "Extend the image canvas outward by 50%. Generate new surrounding content that perfectly matches "
     "the original scene. Maintain perspective, lighting direction, shadows, and color consistency. "
     "Seamless blending. ",
     Ending::Output},
    {"inpaint", "the red car on the left",
     "Edit only the selected region: ⟨text⟩. Blend seamlessly with surrounding pixels. Match lighting, "
     "texture, and depth precisely. No visible boundary or mismatch. ",
     Ending::Output},
    {"upscale", "sharper please",
     "Upscale to 4x resolution with true detail reconstruction. Enhance micro details (skin, fabric, "
     "text), sharpen edges naturally, remove noise and compression artifacts. No artificial "
     "over-sharpening. ",
     Ending::Output},
    {"change_bg", "a quiet beach at dawn",
     "Keep the subject unchanged. Replace background with: ⟨text⟩. Match lighting direction, shadows, "
     "reflections, and perspective perfectly. Subject must blend naturally into the new scene. ",
     Ending::IdentityThenOutput},
    {"color_grade", "teal and orange",
     "Apply professional ⟨text⟩ color grading. Adjust tones, contrast, highlights, shadows, and color "
     "balance. Preserve natural skin tones and realistic lighting. ",
     Ending::Output},
    {"object_remove", "the lamp post",
     "Remove ⟨text⟩ completely. Reconstruct missing areas using surrounding context. No traces, no "
     "blur patches, no repeating patterns. ",
     Ending::Output},
    {"relight", "soft window light from the left",
     "Relight the scene with ⟨text⟩. Add realistic shadows, highlights, and depth. Lighting must "
     "follow natural physics and match subject form. ",
     Ending::IdentityThenOutput},
    {"style_transfer", "watercolor",
     "Apply ⟨text⟩ style. Keep composition, subject, and proportions unchanged. Style must be "
     "consistent across entire image with high detail. ",
     Ending::Output},
    {"face_enhance", "brighter eyes",
     "Enhance facial details naturally. Improve skin texture, eyes clarity, lighting, and sharpness. "
     "Keep identity 100% unchanged. No plastic skin, no over-retouching. ",
     Ending::IdentityThenOutput},
    {"text_to_image", "a cat asleep on a velvet sofa", "⟨text⟩ ", Ending::Output},
    {"sketch_to_photo", "a wooden cottage by a lake",
     "Convert sketch into realistic photo. Interpret lines into real-world textures, lighting, and "
     "depth. ⟨text⟩. ",
     Ending::Output},
    {"uncrop", "16:9",
     "Expand image to ⟨text⟩ aspect ratio. Generate new edges that seamlessly extend the scene. Match "
     "perspective, lighting, and environment perfectly. ",
     Ending::Output},
    {"auto_crop", "tighter",
     "Reframe image using rule of thirds. Center main subject with balanced composition. Output clean, "
     "professional crop. ",
     Ending::Output},
    {"watermark_remove", "the corner logo",
     "Remove all watermarks, logos, and text overlays. Reconstruct hidden content naturally. No "
     "artifacts, no blur patches. ",
     Ending::Output},
    {"restore", "old family photo", kRestorationText, Ending::IdentityThenOutput},
    {"weather_effect", "light snow falling",
     "Add weather/atmosphere effect to this photo: ⟨text⟩. CRITICAL: Keep the ENTIRE original image "
     "EXACTLY the same - same person, same pose, same clothing, same face, same composition. ONLY add "
     "weather/atmosphere overlay effects. DO NOT change the person or background structure. ",
     Ending::IdentityThenOutput},
    {"scene_checkin", "Standing in front of the Eiffel Tower at night",
     "⟨text⟩. CRITICAL: Keep the ENTIRE person EXACTLY the same - same face, same body, same pose, "
     "same clothing, same position. ONLY replace the background/environment. Match lighting naturally. ",
     Ending::IdentityThenOutput},
    {"costume_ai", "Wearing a red hanfu in a bamboo forest", "⟨text⟩. ", Ending::IdentityThenOutput},
};

// Row type of the banner style table, searched by id with findRow.
struct BannerStyleRow {
    // Exact id that bannerPrompt looks up; ids are ASCII, matched as Latin-1.
    const char* id;
    const char* campaign; // null where the wording is the implementer's own
    // Never null in the shown rows, and used as it stands after "LIGHTING: ".
    const char* lighting;
};

// Order sets bannerStyles(), so first() is "sale". Only sale, combo and quiet_luxury give campaign
// wording; for the other ids campaignText builds a gap checked against campaignMustName.
const BannerStyleRow kBannerStyleRows[] = {
    {"sale",
     "Big Sale Fashion Banner: bold combination of red, gold, and orange gradients with glowing light "
     "bursts and dynamic shapes. Powerful high-energy shopping atmosphere similar to Shopee/Facebook "
     "ads. Large explosive typography at the top reads the sale offer in bright yellow bold letters "
     "with glowing outline. Clothing products displayed in layered composition with confident fashion "
     "model wearing featured outfit. Urgent, exciting, attention-grabbing tone. Button-style CTA text "
     "\"SHOP NOW – LIMITED TIME\" at the bottom.",
     "Dramatic high-key commercial lighting: harsh front fill + colored rim lights (red/gold). Lens "
     "flares and light bursts add energy. Simulate overexposed product hero with chromatic contrast."},
    {"lifestyle", nullptr,
     "Natural golden-hour window light, soft diffused fill from opposite side. Classic Rembrandt ratio "
     "(2:1). Warm color temperature 5200K–5600K. Shallow DoF: 85mm f/1.8, creamy bokeh background."},
    {"product", nullptr,
     "Professional butterfly lighting (Paramount): main light directly above, fill reflector below. "
     "Even 1:1 ratio lighting for maximum product clarity. No shadows on background. Soft boxes both "
     "sides."},
    {"combo",
     "Combo Deal Banner: energetic shapes and vibrant shopping colors — orange, red, yellow "
     "background. Several clothing items arranged in grid-like layout to show variety and value. Bold "
     "typography in middle reads \"COMBO DEAL – BUY MORE SAVE MORE\". Exciting, value-driven mood. "
     "Bright promotional tag: \"MUA 2 GIẢM 10%\".",
     "Bright, energetic commercial lighting: high-key fill, colored accent lights accent each product. "
     "Even exposure across all items in the grid. Dynamic light overlays to separate items."},
    {"genz", nullptr,
     "Neon practical lights: magenta/cyan/electric-blue practical LEDs. High contrast chiaroscuro "
     "shadows. \"Cyberpunk\" split lighting. No fill (let shadows be dark and dramatic)."},
    {"eco", nullptr,
     "Soft natural skylight filtering through canopy. Green tinted ambient fill. Golden hour rim light "
     "catching fabric edges. Mist/haze in background for depth. Warm organic tones."},
    {"studio", nullptr,
     "Classic beauty dish main light at 45° with large V-flat reflector. Separation light on "
     "background (grey-to-white gradient). Silver reflector as fill. 4:1 lighting ratio for sculpted "
     "look."},
    {"lookbook", nullptr,
     "Mixed lighting per panel: editorial-grade window light, high-key studio, outdoor natural. Each "
     "frame has its own light character while maintaining cohesive color grading across all panels."},
    {"typography", nullptr,
     "Minimal light — graphic-design focused. Background uses gradients and geometric light elements "
     "as design components rather than photographic lighting. Bold contrast, no soft edges."},
    {"luxury", nullptr,
     "Low-key dramatic lighting: single-source spotlight, deep shadows, gold reflections. "
     "\"Chiaroscuro\" technique (Rembrandt-style, 3:1 ratio). Moody and theatrical. Velvet-smooth "
     "shadows."},
    {"glassmorphism", nullptr,
     "Backlit neon gradient: vivid color wash (purple/pink/teal) from behind translucent elements "
     "creates natural glow-through effect. Soft diffused fill in front. No harsh shadows. Airy bright "
     "overall exposure."},
    {"brutalism", nullptr,
     "Flat harsh direct flash photography: no shadows, no depth, clinically lit. Overexposed "
     "highlights, bleached look. Contrast comes only from bold graphic elements, not lighting."},
    {"glitchy", nullptr,
     "Practical neon scene lighting with intentional chromatic aberration simulation. Split RGB "
     "channels: red channel shifted left, cyan shifted right. Scan-line flicker overlay. High contrast "
     "digital noise."},
    {"aurora", nullptr,
     "Ethereal ambient glow: soft diffused backlight in cool lavender/mint gradient, front lit with "
     "warm peach rim light. No harsh shadows — everything glows softly. Iridescent light flares "
     "floating in midair. Dreamy overexposed highlights."},
    {"bubble3d", nullptr,
     "Flat bright overhead studio light — no shadows needed, color and form speak through 3D geometry. "
     "Strong specular highlight on top-center of each inflated letter. Ambient occlusion on letter "
     "undersides. Clean, shadowless, toy-store bright."},
    {"cinematic", nullptr,
     "Cinematic 3-point Rembrandt: key light warm tungsten 3200K at 45° high, cool blue fill from "
     "opposite side at 1:4 ratio, golden rim backlight separating subject from background. Film grain "
     "ISO 800. Deep teal-orange LUT applied globally. Crushed blacks. Vignette frame edges."},
    {"maximalism", nullptr,
     "High-key multi-directional mix: main beauty dish above, colored practical accent lights "
     "(magenta, cyan, yellow) from sides and below. No dominant shadow direction — light comes from "
     "everywhere equally. Vibrant color saturation pushed +30%. Every surface glowing with its own "
     "light."},
    {"quiet_luxury",
     "Quiet Luxury Fashion Banner (2025 prestige trend): the opposite of loud — refined, understated, "
     "deeply expensive-feeling. Background: muted neutral tones — warm off-white, stone beige, taupe, "
     "or soft charcoal. Flawlessly smooth texture. Fashion model styled in clean tailoring, neutral "
     "palette, no loud logos — pure quality speaks. Zero decorative clutter. Vast breathing space "
     "(negative space IS the design). Typography: ultra-thin or regular-weight elegant serif typeface, "
     "widely letter-spaced, whisper-quiet. Shop name and headline in muted tones matching the palette "
     "— never loud. Subtle material texture on background (linen, suede, or Japanese paper feel). CTA: "
     "minimal outlined pill button, same tone family. This banner feels like it belongs in Loro Piana, "
     "The Row, or Bottega Veneta. Effortless exclusivity.",
     "Exceptionally soft single-source north-window daylight. Perfect 3:1 Rembrandt ratio. No fill "
     "light — gentle natural shadow graduation. Color temperature 5500K neutral daylight. Negative "
     "fill on shadow side deepens tonal subtlety. Matte surface rendering — no harsh specular "
     "highlights. The light is understated but deliberate."},
};

// Where the campaign wording is the implementer's own, the headline, call to action or trend year that
// the text must still name.
QStringList campaignMustName(const QString& style)
{
    // Built once, on the first call. Styles with their own campaign wording, and unknown ids, are
    // absent.
    static const QMap<QString, QStringList> phrases{
        {"lifestyle", {"NEW DAILY STYLE", "DISCOVER YOUR STYLE TODAY"}},
        {"product", {"NEW ARRIVAL", "BUY NOW"}},
        {"genz", {"GEN Z STREET STYLE", "SHOP THE DROP"}},
        {"eco", {"SUSTAINABLE FASHION", "CHOOSE GREEN STYLE"}},
        {"studio", {"MODERN COLLECTION", "SHOP THE COLLECTION"}},
        {"lookbook", {"NEW SEASON LOOKBOOK", "EXPLORE THE COLLECTION"}},
        {"typography", {"SUMMER SALE", "UP TO 40% OFF", "SHOP NOW"}},
        {"luxury", {"PREMIUM COLLECTION", "DISCOVER LUXURY"}},
        {"glassmorphism", {"2026", "EXPLORE NOW"}},
        {"brutalism", {"2026", "BRUTALLY GOOD FASHION", "BUY NOW"}},
        {"glitchy", {"2026", "GLITCH INTO STYLE"}},
        {"aurora", {"2025"}},
        {"bubble3d", {"2025"}},
        {"cinematic", {"2025"}},
        {"maximalism", {"2025"}},
    };
    // value() gives an empty list for a missing style, and std::all_of over an empty list is true,
    // so then only the line and "Banner" checks apply.
    return phrases.value(style);
}

// Row type of the food style table, searched by id with findRow.
struct FoodStyleRow {
    const char* id;
    const char* text; // null where the wording is the implementer's own
};

// Order sets foodStyles(). Only hero, topdown and pastel give their wording; every other id leads
// foodPrompt to a gap.
const FoodStyleRow kFoodStyleRows[] = {
    {"hero",
     "STYLE — Dramatic Hero Shot: enhance lighting to warm Rembrandt 45° key light, add deep bokeh to "
     "the existing background (blur it, do not replace it), boost saturation and micro-detail on food "
     "surface (glistening sauces, condensation drops, steam wisps). Michelin-star color grade: rich "
     "warm tones, deep shadows under the dish, bright specular highlights on food. CAMERA SIM: 85mm "
     "f/1.4 portrait lens, shallow DOF, foreground blur, background bokeh balls. Lens: Canon EF 85mm "
     "f/1.2L II at f/1.4, ISO 100, 1/125s."},
    {"moody", nullptr},
    {"topdown",
     "STYLE — Editorial Flat-Lay Enhancement: keep camera angle as-is but enhance the overhead "
     "perspective. If image is already top-down, perfect it. If slightly angled, correct to 85-90° "
     "overhead crop in post. Clean and style the surrounding area — remove distractions, add subtle "
     "texture to surface. CAMERA SIM: 35mm tilt-shift overhead rig, f/8, perfectly flat field. Lens: "
     "Canon TS-E 90mm f/2.8 tilt-shift, zero distortion, razor-flat plane of focus."},
    {"minimal", nullptr},
    {"natural", nullptr},
    {"street", nullptr},
    {"luxury", nullptr},
    {"vibrant", nullptr},
    {"closeup", nullptr},
    {"steam", nullptr},
    {"pastel",
     "STYLE — Pastel Cafe / Korean Aesthetic: soft dreamy pastel color palette — baby pink, lavender, "
     "mint, cream. High-key bright and airy, slightly overexposed (+0.7EV) for that dreamy blown-out "
     "feel. Enhance or add soft pastel-toned surface and background (light pink linen, white ceramic, "
     "pale wood). Garnish enhanced with delicate flowers, macarons, or pastel accents if present. "
     "Typography-ready negative space on one side for cafe menu use. Color grade: pastel LUT, "
     "desaturated shadows, lifted blacks, warm highlights. CAMERA SIM: 50mm f/1.8, soft diffused "
     "window light from directly above-right. Lens: Canon RF 50mm f/1.8 STM at f/2.2, large white "
     "diffuser panel, Korean cafe aesthetic."},
    {"cinematic", nullptr},
};

// A single line of text.
bool oneLine(const QString& text)
{
    // True for the empty string too, and a carriage return alone does not count as a line break.
    return !text.contains(QLatin1Char('\n'));
}

// A gap labelled with what, whose text passes only if it is on one line; scenes() uses it for both
// bedroom texts.
ExpectedText sceneWording(const QString& what)
{
    return ExpectedText::gap(what, oneLine);
}

// The row of a style table with this id, or null.
template <class Row, std::size_t N> const Row* findRow(const Row (&rows)[N], const QString& id)
{
    // Linear search for an exact, case-sensitive match of the whole id; with duplicate ids the
    // first row wins.
    const Row* const row = std::find_if(std::begin(rows), std::end(rows), [&id](const Row& candidate) {
        return id == QLatin1String(candidate.id);
    });
    // The pointer refers into a static table and so stays valid for the life of the program.
    return row == std::end(rows) ? nullptr : row;
}

// Three cases: an unknown style gets the fixed fallback, a row with wording gets that exact text,
// and a row without wording gets a gap. Example: "genz" accepts one line whose part before the
// first colon contains "Banner" and which contains both "GEN Z STREET STYLE" and "SHOP THE DROP".
ExpectedText campaignText(const QString& style, const BannerStyleRow* row)
{
    if (!row)
        return kCampaignFallback;
    if (row->campaign)
        return row->campaign;
    return ExpectedText::gap(
        style + QStringLiteral(" campaign style text"),
        [mustName = campaignMustName(style)](const QString& text) {
            // section(':', 0, 0) is the whole text when there is no colon, so a single line
            // without a colon still passes if it contains "Banner".
            return oneLine(text) && text.section(QLatin1Char(':'), 0, 0).contains(QStringLiteral("Banner")) &&
                   std::all_of(mustName.begin(), mustName.end(),
                               [&text](const QString& phrase) { return text.contains(phrase); });
        });
}

} // namespace

QString videoExpansionSystemPrompt()
{
    return QString::fromUtf8(kVideoSystemPrompt);
}

QString imageExpansionSystemPrompt()
{
    return QString::fromUtf8(kImageSystemPrompt);
}

QString translationPrompt(const QString& query)
{
    // Example: "ao dai" gives the opening followed by "'ao dai'"; an empty query gives "''".
    return kTranslationOpening + query + QStringLiteral("'");
}

QString classificationPrompt()
{
    return QString::fromUtf8(kClassificationPrompt);
}

QString analysisPrompt()
{
    return QString::fromUtf8(kAnalysisPrompt);
}

QString extractionPrompt()
{
    return QString::fromUtf8(kExtractionPrompt);
}

QString backgroundRemovalPrompt()
{
    return QString::fromUtf8(kRemoveBackgroundPrompt);
}

// Pieces are joined in a fixed order: opening, model sentence, critical block, bust text, closing.
// An empty description drops the model sentence. A bust text that is present but empty still adds
// a lone space before the closing, which already starts with a space.
QString tryonDressingPrompt(const QString& modelDescription, const std::optional<QString>& bustPrompt)
{
    QString prompt = QString::fromUtf8(kTryonOpening);
    if (!modelDescription.isEmpty())
        prompt += kTryonModelIs + modelDescription + QStringLiteral(". ");
    prompt += kTryonCritical;
    if (bustPrompt)
        prompt += QStringLiteral(" ") + *bustPrompt;
    return prompt + kTryonClosing;
}

QString tryonPlacementPrompt()
{
    return QString::fromUtf8(kTryonStep2Prompt);
}

QString faceSwapPrompt()
{
    return QString::fromUtf8(kFaceSwapPrompt);
}

// Empty clothing uses a stock phrase, and any other clothing is cut to its first 120 UTF-16 units.
// Empty motions use a stock phrase, and otherwise they are joined, so {"turns", "waves"} gives
// "turns, then waves". The scene is inserted with no added punctuation of its own.
QString videoPrompt(const QString& scene, const QString& clothing, const QStringList& motions)
{
    const QString wearing = clothing.isEmpty()
                                ? QStringLiteral("wearing the outfit shown in the reference image")
                                : QStringLiteral("wearing ") + clothing.left(120);
    const QString motion = motions.isEmpty() ? QStringLiteral("walking gracefully on the treadmill")
                                             : motions.join(QStringLiteral(", then "));
    return QString::fromUtf8(kVideoPromptOpening) + scene + QStringLiteral(" The model is ") + wearing +
           QStringLiteral(". ") + motion + kVideoPromptClosing;
}

// Same order and files as presets_test expects; only the bedroom texts are gaps, and the rest
// match word for word.
QList<ScenePreset> scenes()
{
    return {
        {"maychaybo", "Máy Chạy Bộ", "mauchaybo.jpg", kTreadmillComposite, kTreadmillPrompt},
        {"studio", "Studio Zoom", "studio.jpg", kStudioComposite, kStudioPrompt},
        {"bedroom", "Walk & Turn", "bedroom.jpg", sceneWording("bedroom composite prompt"),
         sceneWording("bedroom video prompt")},
        {"mirror", "Gương Soi", "mirror.jpg", kMirrorComposite, kMirrorPrompt},
    };
}

// Same ids, names and picture files as presets_test expects, in the same order.
QList<ModelPreset> models()
{
    return {
        {"model_1", "Mẫu 1", "mau1.jpg", kModel1Prompt},
        {"model_2", "Mẫu 2", "mau_nguday.jpg", kModel2Prompt},
        {"model_3", "Mẫu 3", "mau3.jpg", kModel3Prompt},
    };
}

// Same order as PosePrompts::prompts(), as asserted in presets_test.
QStringList motionCategories()
{
    return {"ao_dai",   "yoga",          "sun_protection", "office", "middle_aged",
            "homewear", "homewear_male", "t_shirt",        "dress"};
}

// ao_dai and dress give their ten exact sentences joined by newlines. Every other name, known or
// not, gives ten single-line gaps, each starting with "She " ("He " for homewear_male) and ending
// with a full stop.
ExpectedText motions(const QString& category)
{
    // The parameter is a reference to an array of exactly ten, so a table with a different length
    // does not compile.
    const auto worded = [](const char* const(&sentences)[10]) {
        QStringList lines;
        for (const char* sentence : sentences)
            lines.append(QString::fromUtf8(sentence));
        return ExpectedText(lines.join(QLatin1Char('\n')));
    };
    if (category == QLatin1String("ao_dai"))
        return worded(kAoDaiMotions);
    if (category == QLatin1String("dress"))
        return worded(kDressMotions);

    const QString subject =
        category == QLatin1String("homewear_male") ? QStringLiteral("He ") : QStringLiteral("She ");
    // Built up one piece at a time from a default-constructed value.
    ExpectedText expected;
    for (int i = 1; i <= 10; ++i) {
        // Newlines go only between sentences, with none at the end, matching the join used for the
        // exact lists.
        if (i > 1)
            expected = expected + "\n";
        expected = expected + ExpectedText::gap(category + QStringLiteral(" sentence ") + QString::number(i),
                                                [subject](const QString& sentence) {
                                                    return oneLine(sentence) &&
                                                           sentence.startsWith(subject) &&
                                                           sentence.endsWith(QLatin1Char('.'));
                                                });
    }
    return expected;
}

QString fallbackMotion()
{
    // The unknown-category sentence, which is entry 0 of the dress table.
    return QString::fromUtf8(kDressMotions[0]);
}

QList<PhotoTool> photoTools()
{
    QList<PhotoTool> tools;
    for (const ToolRow& row : kToolRows) {
        QString instruction = QString::fromUtf8(row.instruction);
        // Replaces every marker with the sample. Example: relight becomes "Relight the scene with
        // soft window light from the left. Add …", then the identity sentence and a space, then
        // kOutputSentence.
        instruction.replace(QStringLiteral("⟨text⟩"), QString::fromUtf8(row.sample));
        if (row.ending == Ending::IdentityThenOutput)
            instruction += kIdentitySentence + QStringLiteral(" ");
        // Each tool's id, sample and finished instruction, in table order.
        tools.append({row.id, row.sample, instruction + kOutputSentence});
    }
    return tools;
}

QString costumeCutoutPrompt()
{
    return QString::fromUtf8(kCostumeCutoutPrompt);
}

QString costumeScenePrompt(bool withCutout, const QString& text)
{
    // The reference count follows withCutout. Example: false gives "You have 1 reference images:
    // Reference 1 is the ORIGINAL photo. Task: …", with no second-reference sentence.
    QString prompt =
        QStringLiteral("You have ") + QString::number(withCutout ? 2 : 1) + kCostumeSceneReference1;
    if (withCutout)
        prompt += kCostumeSceneReference2;
    // The user text goes in as given, and the rules that follow open with ". ", which ends it.
    return prompt + kCostumeSceneTask + text + kCostumeSceneRules + kIdentitySentence + QStringLiteral(" ") +
           kOutputSentence;
}

QStringList bannerStyles()
{
    // Ids in table order, with no deduplication.
    QStringList ids;
    for (const BannerStyleRow& row : kBannerStyleRows)
        ids.append(row.id);
    return ids;
}

// Builds the banner text as fixed text, then the campaign piece, which may be a gap, then fixed
// text again. An unknown style falls back for both campaign and lighting, and an unknown aspect
// ratio falls back to kFormatOther.
ExpectedText bannerPrompt(const BannerInputs& in)
{
    const BannerStyleRow* const row = findRow(kBannerStyleRows, in.style);

    QString format = QString::fromUtf8(kFormatOther);
    // Every key is checked, and each key is distinct, so at most one sentence can replace the
    // fallback.
    for (const auto& [key, sentence] : kFormats) {
        if (in.aspectRatio == QLatin1String(key))
            format = QString::fromUtf8(sentence);
    }

    QString roles;
    // With a garment the logo is image 3 and the garment-fidelity line follows; without one the
    // logo is image 2.
    if (in.garment) {
        roles = kBannerRolesWithGarment + QString::fromUtf8(in.logo ? kBannerLogoIsImage3 : "") +
                QStringLiteral("\n") + kBannerGarmentCritical;
    } else {
        roles = kBannerRolesWithoutGarment + QString::fromUtf8(in.logo ? kBannerLogoIsImage2 : "");
    }
    // The logo instruction line is independent of whether a garment was given.
    if (in.logo)
        roles += QStringLiteral("\n") + kBannerLogoLine;

    QString texts;
    // Each optional line is added only when its input is non-empty, so with all three empty "TEXT
    // TO RENDER:" is followed directly by a newline and the closing.
    if (!in.shopName.isEmpty())
        texts += QStringLiteral("\nTên shop: \"") + in.shopName + QStringLiteral("\"");
    if (!in.promotion.isEmpty())
        texts += QStringLiteral("\nHeadline promo: \"") + in.promotion + QStringLiteral("\"") +
                 kBannerPromotionEnd;
    if (!in.note.isEmpty())
        texts += QStringLiteral("\nGhi chú sáng tạo: ") + in.note;

    // The shop name also appears inside the hierarchy line, even when it is empty.
    return ExpectedText(kBannerOpening + format + kBannerFormatEnd + QStringLiteral("\n") + roles +
                        QStringLiteral("\nCAMPAIGN STYLE: ")) +
           campaignText(in.style, row) +
           ExpectedText(QStringLiteral("\nLIGHTING: ") +
                        QString::fromUtf8(row ? row->lighting : kLightingFallback) + QStringLiteral("\n") +
                        kBannerCameraAndHierarchy + QStringLiteral("\"") + in.shopName +
                        QStringLiteral("\"") + kBannerHierarchyEnd + QStringLiteral("\n") + kBannerRules +
                        texts + QStringLiteral("\n") + kBannerClosing);
}

QString bannerFaceRefinementPrompt()
{
    return QString::fromUtf8(kRefinePrompt);
}

QStringList foodStyles()
{
    // Ids in table order, so first() is "hero".
    QStringList ids;
    for (const FoodStyleRow& row : kFoodStyleRows)
        ids.append(row.id);
    return ids;
}

ExpectedText foodPrompt(const QString& style)
{
    // Three cases: no row gives kFoodFallback, a row with text gives that text, and a row without
    // text gives a gap that must be one line, start with "STYLE — " and contain "CAMERA SIM: " and
    // "Lens: ".
    const FoodStyleRow* const row = findRow(kFoodStyleRows, style);
    ExpectedText text = ExpectedText(kFoodFallback);
    if (row && row->text) {
        text = row->text;
    } else if (row) {
        text = ExpectedText::gap(style + QStringLiteral(" style text"), [](const QString& styleText) {
            return oneLine(styleText) && styleText.startsWith(QStringLiteral("STYLE — ")) &&
                   styleText.contains(QStringLiteral("CAMERA SIM: ")) &&
                   styleText.contains(QStringLiteral("Lens: "));
        });
    }
    // The style piece sits between the head, which ends with "style: ", and the tail, which begins
    // with a blank line.
    return ExpectedText(kFoodHead) + text + ExpectedText(kFoodTail);
}

QString multiAngleGridPrompt()
{
    return QString::fromUtf8(kGridPrompt);
}

QString multiAnglePosePrompt(const QString& pose)
{
    // The pose goes in as given between the opening's ": " and the closing's leading space.
    return kPoseOpening + pose + kPoseClosing;
}

QString expressionSheetPrompt()
{
    return QString::fromUtf8(kExpressionPrompt);
}

QStringList photoboxLabels()
{
    // Index i is the style number photoboxPrompt takes, from 0 to 9.
    return {"Life Four Cut", "Haru Film",     "Photoism Grid", "Sticker Sheet", "High-Angle Strip",
            "Photo Gray",    "Black & White", "Neon Glow",     "Idol Frame",    "Season Theme"};
}

ExpectedText photoboxPrompt(int style, bool withClothing)
{
    // The same face block, with or without the clothing sentence, sits in the middle of every
    // style.
    const QString faceBlock =
        kFaceBlockFace + QString::fromUtf8(withClothing ? kFaceBlockClothing : "") + kFaceBlockRule;
    // Only styles 0, 2 and 9 have exact wording; every other number gets two gaps around the face
    // block.
    switch (style) {
    case 0:
        return kPhotoboxOpening0 + faceBlock + kPhotoboxBody0;
    case 2:
        return kPhotoboxOpening2 + faceBlock + kPhotoboxBody2;
    case 9:
        return kPhotoboxOpening9 + faceBlock + kPhotoboxBody9;
    default:
        break;
    }
    // value() gives an empty label for a number outside 0 to 9, so the gap names then start with a
    // space, yet the gaps are still produced.
    const QString label = photoboxLabels().value(style);
    // Style 1's body must end with "film photography aesthetic."; every other gap style must end
    // with "4K resolution.".
    const QString ending =
        style == 1 ? QStringLiteral("film photography aesthetic.") : QStringLiteral("4K resolution.");
    // The opening gap must be one line ending with a space, and the body gap one line starting
    // with a space, matching the spacing of the exact styles around the face block.
    return ExpectedText::gap(
               label + QStringLiteral(" opening sentence"),
               [](const QString& text) { return oneLine(text) && text.endsWith(QLatin1Char(' ')); }) +
           faceBlock + ExpectedText::gap(label + QStringLiteral(" body"), [ending](const QString& text) {
               return oneLine(text) && text.startsWith(QLatin1Char(' ')) && text.endsWith(ending);
           });
}

} // namespace velantis::test::prompts
