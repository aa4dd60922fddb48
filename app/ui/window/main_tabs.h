#pragma once

#include <QTabWidget>

class QToolButton;

// The window's tab widget: a bar that never shows a label cut mid-word, a "☰" button at its
// corner that lists every tab and opens the one chosen, and Ctrl+Tab / Ctrl+Shift+Tab that
// go to the next and the previous tab from anywhere in the window.
class MainTabs : public QTabWidget
{
    Q_OBJECT

public:
    explicit MainTabs(QWidget *parent = nullptr);

    QToolButton *menu_button() const { return m_menu_button; }

private:
    // Goes `step` tabs further, round the ends.
    void go(int step);

    QToolButton *m_menu_button = nullptr;
};
