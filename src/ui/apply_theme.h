#pragma once

class QApplication;

namespace velantis {

struct Theme;

// Makes `theme` the look of every widget of the application: its widget style, palette, font and
// style sheet. Call on the UI thread, before the first window is shown, to avoid a second polish.
void applyTheme(QApplication& application, const Theme& theme);

} // namespace velantis
