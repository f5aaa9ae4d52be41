/*
 * Holds a fixed table of walking-and-turning motion descriptions grouped by clothing category and
 * hands out one at random per request. prompts() builds the table once, on first use, as a
 * function-local static and returns it by const reference. getRandomPrompt scans that table for an
 * exact category match and picks a uniformly random entry from the matching list. A category not
 * in the table, or one whose list is empty, gets the first "dress" description instead, so with
 * the table as written every call returns a non-empty sentence. Nothing writes to the table after
 * construction, so all reads share the single instance without copying.
 */
#include "core/generation/pose_prompts.h"

#include <QRandomGenerator>

namespace velantis {

// Returns the whole table in declaration order: nine categories, each pairing a key with ten
// one-sentence descriptions. The key is the pair's first member and the list its second, which is
// how getRandomPrompt reads them. Only homewear_male is written with male pronouns; every other
// list describes a woman. Order affects lookup in two ways: a repeated key would be shadowed by
// its first occurrence with a non-empty list, and the fallback comes from whichever entry is keyed
// "dress", wherever it sits.
const QList<PosePrompts::CategoryPrompts>& PosePrompts::prompts()
{
    // C++ runs this initializer once, on the first call, even when several threads make that first
    // call at the same time; later calls return the same object. Keys are lowercase with
    // underscores and are compared exactly, so "Ao_Dai" or "ao-dai" misses its list and receives
    // the fallback. The random pick uses each list's own size, so lists need not all hold ten
    // entries, and adding or removing a description needs no other change.
    static const QList<CategoryPrompts> table{
        {QStringLiteral("ao_dai"),
         {
             QStringLiteral(
                 "She walks forward confidently with elegant posture, hands together at center, glances at "
                 "the camera with a warm smile, then turns to the left showing the ao dai silhouette."),
             QStringLiteral(
                 "She steps forward with grace, arms resting naturally at her sides, chin up with a radiant "
                 "smile, then rotates her body to reveal the ao dai from every angle."),
             QStringLiteral(
                 "She strides toward camera with poise, hands crossed lightly in front, pauses with a "
                 "confident expression, then turns showing the flowing ao dai design."),
             QStringLiteral(
                 "She walks forward with fluid movement, hands placed together at waist, head tilted with a "
                 "bright smile, then spins smoothly to the left."),
             QStringLiteral(
                 "She approaches the camera at a slight angle, smiles elegantly, takes a decisive step "
                 "forward, then turns to showcase the back of the ao dai."),
             QStringLiteral(
                 "She moves forward with tall posture and natural confidence, hands at her sides, eyes "
                 "meeting the camera, then turns left revealing the full outfit."),
             QStringLiteral(
                 "She steps toward camera with feminine grace, hands held neatly at front, looks down "
                 "briefly admiring the outfit, then turns to show the side profile."),
             QStringLiteral(
                 "She walks with purpose and poise, adjusts her posture, then continues forward and turns, "
                 "creating an elegant professional impression."),
             QStringLiteral(
                 "She turns smoothly showing the outfit from multiple angles, hands relaxed at sides, eyes "
                 "ahead with confidence, movement is flowing and graceful."),
             QStringLiteral(
                 "She strides forward naturally, hands resting at center, smiles warmly at camera, then "
                 "rotates to display the complete outfit."),
         }},
        {QStringLiteral("yoga"),
         {
             QStringLiteral(
                 "She walks forward with athletic energy, arms swinging in rhythm, smiles brightly at the "
                 "camera, then turns to the side showing the fitted activewear silhouette."),
             QStringLiteral(
                 "She strides confidently with a springy step, rolls her shoulders back, then rotates to "
                 "reveal how the leggings hug her figure."),
             QStringLiteral(
                 "She steps forward briskly, hands lightly on her hips, looks at the camera with a sporty "
                 "grin, then turns sideways to show the activewear fit."),
             QStringLiteral(
                 "She jogs lightly in place, then walks forward with toned posture and turns to the left, "
                 "showing the body-hugging design from the side."),
             QStringLiteral(
                 "She walks with a strong athletic stride, stretches one arm overhead briefly, then turns to "
                 "display the sports bra and leggings from the side."),
             QStringLiteral(
                 "She moves forward with dynamic energy, adjusts the waistband with one hand, then rotates "
                 "slowly to show the sleek activewear silhouette."),
             QStringLiteral(
                 "She strides toward the camera with a confident sporty look, arms relaxed, then pivots to "
                 "show the side profile of the fitted outfit."),
             QStringLiteral(
                 "She walks forward with light bouncy steps, smiles at the camera, then turns to reveal the "
                 "back and side of the activewear."),
             QStringLiteral(
                 "She steps forward with straight posture and energetic rhythm, touches the fabric at her "
                 "hip, then turns to show the stretch fit from the side."),
             QStringLiteral(
                 "She walks with athletic confidence, swings her arms naturally, glances at the camera, then "
                 "spins smoothly to show the activewear from every angle."),
         }},
        {QStringLiteral("sun_protection"),
         {
             QStringLiteral(
                 "She walks forward in a relaxed stride, arms loose at her sides, smiles softly at the "
                 "camera, then turns to show the full length of the light jacket."),
             QStringLiteral(
                 "She strolls toward the camera, lifts one arm to show the long sleeve covering her hand, "
                 "then turns to reveal the jacket from the side."),
             QStringLiteral(
                 "She steps forward casually, pulls the hood up briefly and lowers it again, then turns to "
                 "show the jacket's sun coverage from behind."),
             QStringLiteral(
                 "She walks at an easy pace, adjusts the zipper of the jacket, glances at the camera, then "
                 "rotates to display its loose form."),
             QStringLiteral(
                 "She strolls forward with relaxed shoulders, stretches both arms slightly to show the "
                 "sleeve length, then turns to the left."),
             QStringLiteral(
                 "She walks naturally, lightly tugs the hem of the jacket, smiles warmly, then turns to show "
                 "the back panel and hood."),
             QStringLiteral(
                 "She steps toward the camera with a calm expression, hands tucked into the sleeves, then "
                 "turns to reveal the jacket from several angles."),
             QStringLiteral(
                 "She walks forward leisurely, brushes the sleeve fabric with her fingers, then spins slowly "
                 "to show the lightweight material."),
             QStringLiteral(
                 "She strolls with a carefree stride, raises one arm as if shading her eyes, then turns to "
                 "show how the jacket covers her arms."),
             QStringLiteral(
                 "She walks with relaxed confidence, arms swinging gently, then turns from side to side to "
                 "show the jacket's shape and sun coverage."),
         }},
        {QStringLiteral("office"),
         {
             QStringLiteral(
                 "She walks forward with a straight back and professional poise, hands relaxed at her "
                 "sides, nods at the camera, then turns to show the tailored silhouette."),
             QStringLiteral(
                 "She strides confidently, adjusts the lapel of her blazer, looks at the camera with a "
                 "composed smile, then turns to the side."),
             QStringLiteral(
                 "She steps forward with measured elegance, smooths the front of her skirt, then rotates to "
                 "reveal the structured cut from behind."),
             QStringLiteral(
                 "She walks with purpose and upright posture, one hand lightly at her waist, then turns left "
                 "showing the crisp office outfit."),
             QStringLiteral(
                 "She moves toward the camera with a confident business stride, buttons her jacket, then "
                 "turns to display the sharp tailoring."),
             QStringLiteral(
                 "She walks forward steadily, straightens her collar, holds a calm professional expression, "
                 "then turns to show the side profile."),
             QStringLiteral(
                 "She strides with polished composure, arms swinging slightly, smiles briefly at the camera, "
                 "then pivots to show the fitted shape."),
             QStringLiteral(
                 "She steps forward with a tall stance, adjusts her cuff, then turns slowly to show the "
                 "clean lines of the outfit."),
             QStringLiteral(
                 "She walks with elegant authority, hands neatly in front, meets the camera's gaze, then "
                 "turns to reveal the back of the tailored outfit."),
             QStringLiteral(
                 "She strides forward with a straight back and confident expression, then turns smoothly "
                 "showing the structured office look from every angle."),
         }},
        {QStringLiteral("middle_aged"),
         {
             QStringLiteral(
                 "She walks forward calmly with dignified posture, hands resting together in front, smiles "
                 "gently at the camera, then turns to show the neat fit."),
             QStringLiteral(
                 "She steps forward gracefully, smooths the front of her outfit, then turns slowly to reveal "
                 "the modest, comfortable cut."),
             QStringLiteral(
                 "She walks with composed elegance, arms relaxed at her sides, nods softly at the camera, "
                 "then turns to the left."),
             QStringLiteral(
                 "She moves forward at an unhurried pace, adjusts her sleeve, then rotates to show the "
                 "outfit's tidy silhouette from behind."),
             QStringLiteral(
                 "She strides with quiet confidence, hands lightly clasped, warm expression, then turns to "
                 "display the loose comfortable fit."),
             QStringLiteral(
                 "She walks forward with upright posture, straightens her collar, then turns gently to show "
                 "the side profile of the outfit."),
             QStringLiteral(
                 "She steps toward the camera with a kind smile, touches the fabric at her waist, then turns "
                 "to reveal the modest design."),
             QStringLiteral(
                 "She walks steadily with a poised bearing, arms moving naturally, then turns slowly showing "
                 "the neat outfit from several angles."),
             QStringLiteral(
                 "She moves forward with calm grace, one hand resting at her side, looks at the camera "
                 "serenely, then turns to show the back."),
             QStringLiteral(
                 "She walks with dignified composure, pauses briefly with a gentle smile, then turns "
                 "smoothly to display the comfortable, elegant outfit."),
         }},
        {QStringLiteral("homewear"),
         {
             QStringLiteral(
                 "She walks forward in a relaxed, cosy way, arms loose, smiles sweetly at the camera, then "
                 "turns to show the soft loungewear set."),
             QStringLiteral(
                 "She strolls casually, stretches her arms lazily, then turns to reveal the loose, "
                 "comfortable fit from the side."),
             QStringLiteral(
                 "She steps forward lightly, tucks her hair behind her ear, then spins slowly to show the "
                 "matching home set."),
             QStringLiteral(
                 "She walks with an easy, homely stride, touches the soft fabric of her top, then turns to "
                 "show the back of the outfit."),
             QStringLiteral(
                 "She strolls toward the camera with a cheerful look, arms relaxed, then turns left "
                 "displaying the loose pajamas."),
             QStringLiteral(
                 "She walks forward at a leisurely pace, adjusts the waistband of her pants, smiles, then "
                 "rotates to show the relaxed fit."),
             QStringLiteral(
                 "She steps forward playfully, sways a little, then turns to reveal the cosy loungewear from "
                 "every angle."),
             QStringLiteral(
                 "She walks casually with a soft smile, smooths the front of her top, then turns to show the "
                 "comfortable silhouette."),
             QStringLiteral(
                 "She strolls with relaxed shoulders, hugs herself lightly to show the softness of the "
                 "fabric, then turns to the side."),
             QStringLiteral(
                 "She walks forward in a calm, cosy manner, arms swinging gently, then turns smoothly to "
                 "display the whole homewear set."),
         }},
        {QStringLiteral("homewear_male"),
         {
             QStringLiteral(
                 "He walks forward with an easy, relaxed stride, arms loose at his sides, smiles at the "
                 "camera, then turns to show the comfortable homewear set."),
             QStringLiteral(
                 "He strolls casually, slips his hands briefly into his pockets, then takes them out and "
                 "turns to show the loose fit from the side."),
             QStringLiteral(
                 "He steps forward calmly, stretches his shoulders, then turns to reveal the soft loungewear "
                 "from behind."),
             QStringLiteral(
                 "He walks at a laid-back pace, touches the fabric of his shirt, then rotates slowly to show "
                 "the relaxed cut."),
             QStringLiteral(
                 "He strolls toward the camera with a friendly expression, adjusts the hem of his top, then "
                 "turns to the left."),
             QStringLiteral(
                 "He walks forward naturally, rolls up one sleeve a little, then turns to display the "
                 "matching home set."),
             QStringLiteral(
                 "He steps forward at an easy pace, glances at the camera with a calm smile, then turns to "
                 "show the comfortable pants."),
             QStringLiteral(
                 "He walks casually with relaxed posture, smooths the front of his shirt, then turns to show "
                 "the outfit from several angles."),
             QStringLiteral(
                 "He strolls forward with loose shoulders, arms swinging gently, then pivots to reveal the "
                 "back of the homewear."),
             QStringLiteral(
                 "He walks in a cosy, unhurried way, nods at the camera, then turns smoothly to show the "
                 "whole loungewear set."),
         }},
        {QStringLiteral("t_shirt"),
         {
             QStringLiteral(
                 "She walks forward with a youthful bounce, arms swinging freely, grins at the camera, then "
                 "turns to show the easy fit of the top."),
             QStringLiteral(
                 "She strolls casually, tugs the hem of her t-shirt, then turns to reveal the print and fit "
                 "from the side."),
             QStringLiteral(
                 "She steps forward with playful energy, flicks her hair, then spins to show the casual top "
                 "from behind."),
             QStringLiteral(
                 "She walks with a relaxed everyday stride, arms moving naturally, smiles brightly, then "
                 "turns to the left."),
             QStringLiteral(
                 "She strolls toward the camera, adjusts the sleeve of her top, then rotates to show how it "
                 "sits on her shoulders."),
             QStringLiteral(
                 "She walks forward confidently, tucks the front of the top in slightly, then turns to "
                 "display the casual look."),
             QStringLiteral(
                 "She steps forward with a cheerful expression, waves lightly at the camera, then turns to "
                 "show the fit from every angle."),
             QStringLiteral(
                 "She walks casually with loose arms, glances to the side, then turns to reveal the back of "
                 "the t-shirt."),
             QStringLiteral(
                 "She strolls with youthful confidence, smooths the fabric across her waist, then turns to "
                 "show the relaxed cut."),
             QStringLiteral(
                 "She walks forward with an easy smile and a natural rhythm, then spins smoothly to show the "
                 "everyday top and its fit."),
         }},
        {QStringLiteral("dress"),
         {
             QStringLiteral(
                 "She walks confidently in place, arms swinging naturally, smiling warmly at the camera."),
             QStringLiteral(
                 "She strides with elegant posture, gently runs fingers through her hair, expression relaxed "
                 "and confident."),
             QStringLiteral(
                 "She walks with feminine grace, hands at sides, chin up, glances softly at the camera."),
             QStringLiteral(
                 "She steps with natural energy, arms relaxed, bright confident smile, dress fabric flowing "
                 "with her movement."),
             QStringLiteral(
                 "She walks steadily, raises one hand to lightly touch her hair, warm expression."),
             QStringLiteral(
                 "She strides with good posture, arms swinging gently, calm confident look at the camera."),
             QStringLiteral("She walks with a light easy stride, hands loosely at sides, smiles naturally, "
                            "dress flowing "
                            "gracefully."),
             QStringLiteral(
                 "She steps with youthful energy, tucks hair behind her ear, maintains confident eye contact "
                 "with camera."),
             QStringLiteral(
                 "She walks confidently, arms at sides, head held high, poised and naturally elegant."),
             QStringLiteral(
                 "She strides with relaxed shoulders, gentle arm movement, dress flowing softly with each "
                 "step."),
         }},
    };
    // The reference stays valid for the rest of the program, so callers can keep it and read from
    // it without copying.
    return table;
}

// Picks one description for category. Example: "yoga" matches the second entry, whose ten
// descriptions give bounded an index from 0 to 9, each equally likely, so two calls in a row can
// return the same sentence. "swimwear" matches nothing, so the loop visits all nine entries and
// returns the first dress description, the same sentence on every such call. Asking for "dress"
// itself returns a random dress description, not that fixed one.
QString PosePrompts::getRandomPrompt(const QString& category)
{
    // Stays an empty QString until the loop reaches the "dress" entry; it is returned only when no
    // entry matched.
    QString fallback;
    // The scan keeps going past non-matching entries so the fallback is recorded on the way.
    // Because dress is the last entry, an unknown category walks every entry before the fallback
    // is returned.
    for (const CategoryPrompts& entry : prompts()) {
        // A matching key whose list is empty is skipped rather than indexed, since bounded needs
        // an upper bound above zero; the loop then goes on as if the key were unknown. The global
        // generator is already seeded by Qt, so no seeding happens here.
        if (entry.first == category && !entry.second.isEmpty())
            return entry.second.at(QRandomGenerator::global()->bounded(entry.second.size()));
        // Checked after the match test, so for a request of "dress" the random pick above returns
        // first. first() needs the dress list to be non-empty, which it is in the table as
        // written.
        if (entry.first == QLatin1String("dress"))
            fallback = entry.second.first();
    }
    // Reached only when no entry matched with a non-empty list. It yields the fixed first dress
    // description, or an empty string if no entry is keyed "dress".
    return fallback;
}

} // namespace velantis
