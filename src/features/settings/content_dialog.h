#pragma once

#include <QList>

#include "features/settings/content_section.h"
#include "ui/modal_dialog.h"

class QLabel;

namespace velantis {

class AppButton;
class PageScrollArea;

// A read-only information dialog: a gold-tinted header with the icon, the title and a close button,
// the sections (titles in bold gold, bodies in grey) in a body that scrolls, and a footer with
// "Đã hiểu". The card keeps 120 pixels from the window's left and right edges and 60 from its top
// and bottom, and is as tall as its content up to that limit; header and footer stay in place while
// the body scrolls. The close button, "Đã hiểu", Escape and a tap outside close it.
class ContentDialog final : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int kSideMargin = 120;
    static constexpr int kVerticalMargin = 60;

    ContentDialog(QWidget* parent, char16_t icon, const QString& title,
                  const QList<ContentSection>& sections);

    QLabel* titleLabel() const { return title_; }
    AppButton* closeButton() const { return close_; }
    AppButton* understoodButton() const { return understood_; }
    PageScrollArea* scrollArea() const { return scroll_; }
    QWidget* header() const { return header_; }
    QWidget* footer() const { return footer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeCard();

    QWidget* header_;
    QLabel* title_;
    AppButton* close_;
    QWidget* sections_;
    PageScrollArea* scroll_;
    QWidget* footer_;
    AppButton* understood_;
};

} // namespace velantis
