#pragma once

#include <functional>

class QApplication;
class QFont;
class MainWindow;

// The start-up routine: audio manager, start-up sound, splash screen, main window, event
// loop. `on_shown` runs once the main window is shown (the start-up benchmark uses it to
// stop right there). Returns the process exit status.
int run_application(QApplication &app, const std::function<void(MainWindow &)> &on_shown = {});

// The application's font: colour emoji come from Noto; without it some tab icons fall back
// to monochrome glyphs.
QFont application_font();
