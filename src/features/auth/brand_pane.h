#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace velantis {

// The left half of the wide account card: a dark blue gradient holding, left-aligned and vertically
// centred, the logo, a large white title, a softer white text and the rows added after them.
class BrandPane final : public QWidget {
    Q_OBJECT
public:
    BrandPane(const QString& title, const QString& text, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    void setCornerRadius(int radius);

    // A feature row: the icon in a rounded square, the title and under it the subtitle.
    static QWidget* featureRow(char16_t icon, const QString& title, const QString& subtitle);
    // A benefit row: a small gold dot followed by the text.
    static QWidget* benefitRow(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* rows_;
    int cornerRadius_ = 24;
};

} // namespace velantis
