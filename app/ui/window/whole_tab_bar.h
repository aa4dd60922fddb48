#pragma once

#include <QTabBar>

// A tab bar that shows a tab whole or not at all: a tab that the bar's edge or its scroll
// buttons would cut is left out of the painting, so that no label is cut mid-word.
class WholeTabBar : public QTabBar
{
    Q_OBJECT

public:
    using QTabBar::QTabBar;

    // The part of the bar where tabs show, between its scroll buttons and its edges.
    QRect clear_area() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
