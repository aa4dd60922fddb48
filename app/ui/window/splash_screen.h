#pragma once

#include <QWidget>

class AudioManager;
class QProgressBar;
class QTimer;

// The brand screen shown while the main window is being built. Showing it alone leaves
// the bar empty; `start()` also plays the start-up sound and fills the bar in 100 ticks
// of 50 ms, then closes the splash and emits `finished`.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    // `audio` is not owned and must outlive the splash; without one, `start()` is silent.
    explicit SplashScreen(AudioManager *audio);

    void start();

    AudioManager *const audio;
    int step = 0;
    QProgressBar *const progress;
    QTimer *const timer;

public Q_SLOTS:
    void animate();

Q_SIGNALS:
    void finished();
};
