#pragma once

#include <QFrame>
#include <QList>
#include <QMap>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QSlider;
class QVBoxLayout;

namespace velantis {

class Chip;
class PtsActionButton;
class PtsAiWorkspaceState;
class PtsBarButton;
class PtsSwitch;
struct ToolControl;

// The workspace's 300-wide sidebar: the tool's header; a scrolling list with the brush tools (the
// brush tool with a photo and no result), one element per control (chips, a continuous slider that
// shows the rounded value, a switch), the description field for tools that need one and the credit
// line; the action button under the list. Built once for its tool; sync() shows the state's fields.
class PtsSidebar final : public QFrame {
    Q_OBJECT
public:
    // Sliders move in hundredths, so a value such as -12.4 is kept as it is.
    static constexpr int kSliderScale = 100;

    PtsSidebar(PtsAiWorkspaceState& state, QWidget* parent);

    void sync();

    PtsActionButton* actionButton() const { return action_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QWidget* brushTools() const { return brushTools_; }
    QSlider* slider(const QString& key) const { return sliders_.value(key); }
    QLabel* sliderValue(const QString& key) const { return sliderValues_.value(key); }
    QList<Chip*> chips(const QString& key) const { return chips_.value(key); }
    PtsSwitch* toggle(const QString& key) const { return toggles_.value(key); }
    QLabel* creditLine() const { return credit_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildBrushTools();
    void addPresets(QVBoxLayout* list, const ToolControl& control);
    void addSlider(QVBoxLayout* list, const ToolControl& control);
    void addToggle(QVBoxLayout* list, const ToolControl& control);
    void addDescription(QVBoxLayout* list);
    QSlider* makeSlider(const QColor& color, double min, double max);

    PtsAiWorkspaceState& state_;
    QColor color_;
    QMap<QString, QList<Chip*>> chips_;
    QMap<QString, QSlider*> sliders_;
    QMap<QString, QLabel*> sliderValues_;
    QMap<QString, PtsSwitch*> toggles_;
    QWidget* brushTools_ = nullptr;
    PtsBarButton* drawMode_ = nullptr;
    PtsBarButton* eraseMode_ = nullptr;
    QSlider* brushSlider_ = nullptr;
    QLabel* brushValue_ = nullptr;
    QWidget* clearAll_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLabel* credit_ = nullptr;
    PtsActionButton* action_ = nullptr;
};

} // namespace velantis
