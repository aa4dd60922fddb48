#pragma once

#include <QString>

class QObject;

// The dark theme: one style sheet, set once on the main window and inherited by every
// widget in it.
class ThemeManager
{
public:
    ThemeManager() = delete;

    static const QString STYLE;
    // The orange of running scans, also used for what needs the user's attention.
    static inline const QString WARNING_COLOR = QStringLiteral("#ff9f1c");

    // Sets STYLE as the style sheet of `widget` (any object with a `styleSheet` property).
    static void apply(QObject *widget);
};
