#pragma once

#include <QGraphicsView>

// A graphics view that zooms with the mouse wheel (about the point under the cursor) and
// pans when dragged.
class MapGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit MapGraphicsView(QWidget *parent = nullptr);

    // Shows the whole scene, keeping its proportions.
    void fit_all();

protected:
    void wheelEvent(QWheelEvent *event) override;
};
