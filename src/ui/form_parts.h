#pragma once

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QObject;
class QWidget;

namespace velantis {

class AppButton;

// Pieces that forms build alike: headings, the divider, links and the primary button, in the theme's
// look. Each is made as a child of `parent`.
class FormParts final {
public:
    FormParts() = delete;

    // A large bold heading (objectName "formTitle") and the grey line under it ("formSubtitle").
    static QLabel* title(const QString& text, QWidget* parent);
    static QLabel* subtitle(const QString& text, QWidget* parent);
    // A full-width gold primary button.
    static AppButton* primaryButton(const QString& text, QWidget* parent);
    // A compact gold text button: an inline link.
    static AppButton* textLink(const QString& text, QWidget* parent);
    // A thin line with `text` in its middle.
    static QWidget* divider(const QString& text, QWidget* parent);

    // A centred line: `prefix` followed by the gold tappable `linkText`.
    struct LinkLine {
        QWidget* row;
        AppButton* link;
    };
    static LinkLine linkLine(const QString& prefix, const QString& linkText, QWidget* parent);

    // Return or Enter in any of `fields` calls `submit`, while `context` lives.
    static void submitOnEnter(const QList<QLineEdit*>& fields, QObject* context,
                              const std::function<void()>& submit);
};

} // namespace velantis
