#pragma once

#include <QColor>
#include <QFrame>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velantis {

class AppButton;

// One monthly plan in the credit store: an optional ribbon, the total credits, the bonus pill, the
// price, what the total buys of each paid tool, and the buy button ("Đang sử dụng" on the current
// plan). A tool whose price is not yet known (0 or less) gets no bullet. Emits buyClicked() from
// the buy button only. Built from a plan that isShowable().
class PlanCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr QRgb kTeal = 0xFF009688;
    static constexpr QRgb kGreen = 0xFF2E7D32;
    static constexpr QRgb kPlainBorder = 0xFFE0E0E0;
    static constexpr int kRadius = 16;

    struct Prices {
        qint64 video720p = 0;
        qint64 video1080p = 0;
        qint64 banner = 0;
        qint64 food = 0;
        qint64 multiAngle = 0;
        qint64 extract = 0;

        static Prices fromCreditService();
    };

    PlanCard(const QVariantMap& plan, const Prices& prices, bool current, QWidget* parent = nullptr);

    // A plan the store offers: CreditService::planTerms, the test a purchase applies too.
    static bool isShowable(const QVariantMap& plan);
    // Of a showable plan: bonusCredits, credits + bonusCredits, the price (0 for any other plan).
    static qint64 bonusOf(const QVariantMap& plan);
    static qint64 totalOf(const QVariantMap& plan);
    static qint64 priceOf(const QVariantMap& plan);
    // The price label without "₫" and surrounding blanks.
    static QString priceDigits(const QString& priceLabel);
    // "n video 720p" … "n tách trang phục" for each tool with a positive price, n = total ÷ price.
    static QStringList toolBullets(qint64 total, const Prices& prices);

    bool isPopular() const { return popular_; }
    bool isBest() const { return best_; }
    bool isHighlighted() const { return popular_ || best_; }
    bool isCurrent() const { return current_; }
    // Teal for best, gold for popular, light grey otherwise.
    QColor accent() const;

signals:
    void buyClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* feature(const QString& text);

    bool popular_ = false;
    bool best_ = false;
    bool current_ = false;
};

} // namespace velantis
