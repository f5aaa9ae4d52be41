#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/generation/clothing_category.h"

namespace velantis {

// Garment classification and analysis through the vision model, and the image tasks on garments and
// people: garment cut-outs, background removal, try-on and the customer's face. Class-level operations
// only; the image tasks run through ImageTaskClient and follow its contract.
class GarmentOperations final {
public:
    GarmentOperations() = delete;

    // Sorts a garment photo into a ClothingCategory id through the vision model. Never fails: any
    // failure or unknown answer gives "dress".
    static QCoro::Task<QString> classifyClothing(QByteArray image, QString mimeType);

    // English and Vietnamese descriptions plus a category. Throws what the vision service throws.
    static QCoro::Task<ClothingAnalysis> analyzeClothing(QByteArray image);

    // The worn garments alone as a product shot, or none. The MIME type is not used; callers apply
    // their own size floor.
    static QCoro::Task<std::optional<QByteArray>> extractClothingOnly(QByteArray image, QString mimeType);

    static QCoro::Task<std::optional<QByteArray>> removeBackgroundPublic(QByteArray image);

    // Dresses the model in the garment (step 1), then places her into the background (step 2). Throws
    // when a step gives no image of at least 5000 bytes.
    static QCoro::Task<QByteArray> generateTryonImage(QByteArray background, QByteArray clothing,
                                                      std::optional<QString> compositePrompt,
                                                      QByteArray modelImage, QString modelDescription,
                                                      std::optional<QString> bustPrompt = std::nullopt);

    // The customer's face on the target person; the answer unchecked (callers check its size).
    static QCoro::Task<std::optional<QByteArray>> applyCustomerFace(QByteArray target, QByteArray face);
};

} // namespace velantis
