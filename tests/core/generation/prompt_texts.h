#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "expected_text.h"

// The prompts and text tables of the generation services as they must be sent, written down once,
// independently of the code under test. Where the wording is left to the implementer, the expected
// text holds a gap with the shape that text must have.
namespace velantis::test::prompts {

// ---- Chat completion --------------------------------------------------------------------------

QString videoExpansionSystemPrompt();
QString imageExpansionSystemPrompt();
QString translationPrompt(const QString& query);

// ---- Garments, try-on and faces -------------------------------------------------------------

QString classificationPrompt();
QString analysisPrompt();
QString extractionPrompt();
QString backgroundRemovalPrompt();
QString tryonDressingPrompt(const QString& modelDescription, const std::optional<QString>& bustPrompt);
QString tryonPlacementPrompt();
QString faceSwapPrompt();

// ---- Video ------------------------------------------------------------------------------------

QString videoPrompt(const QString& scene, const QString& clothing, const QStringList& motions);

// ---- Built-in presets and motion sentences -----------------------------------------------------

struct ScenePreset {
    QString id;
    QString name;
    QString image;
    ExpectedText compositePrompt;
    ExpectedText prompt;
};
QList<ScenePreset> scenes();

struct ModelPreset {
    QString id;
    QString name;
    QString image;
    QString prompt;
};
QList<ModelPreset> models();

// The garment categories in the order of the motion table.
QStringList motionCategories();
// A category's ten sentences joined by line feeds.
ExpectedText motions(const QString& category);
QString fallbackMotion();

// ---- Photo tools ------------------------------------------------------------------------------

struct PhotoTool {
    QString id;
    QString sampleText; // what a user might type for the tool
    QString instruction;
};
// Every tool of the instruction table, with its instruction for the sample text.
QList<PhotoTool> photoTools();
QString costumeCutoutPrompt();
QString costumeScenePrompt(bool withCutout, const QString& text);

// ---- Banners ----------------------------------------------------------------------------------

QStringList bannerStyles();

struct BannerInputs {
    QString style;
    QString aspectRatio;
    bool garment = false;
    bool logo = false;
    QString shopName;
    QString promotion;
    QString note;
};
ExpectedText bannerPrompt(const BannerInputs& inputs);
QString bannerFaceRefinementPrompt();

// ---- Food -------------------------------------------------------------------------------------

QStringList foodStyles();
ExpectedText foodPrompt(const QString& style);

// ---- Pose, expression and photo-booth sheets ------------------------------------------------------

QString multiAngleGridPrompt();
QString multiAnglePosePrompt(const QString& pose);
QString expressionSheetPrompt();
QStringList photoboxLabels();
// The print of a style index already clamped to 0..9.
ExpectedText photoboxPrompt(int style, bool withClothing);

} // namespace velantis::test::prompts
