/*
 * Builds a frameless column of brand labels above a progress bar, and animates the bar with a
 * timer. The constructor only connects the timer; start() sets it going, and each timeout calls
 * animate() until the last step stops it.
 */
#include "ui/window/splash_screen.h"

#include "audio/audio_manager.h"
#include "config.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// With LAST_STEP, the animation lasts about 100 × 50 ms = 5 s.
constexpr int TICK_MS = 50;
constexpr int LAST_STEP = 100;

} // namespace

SplashScreen::SplashScreen(AudioManager *audio)
    : audio(audio), progress(new QProgressBar(this)), timer(new QTimer(this))
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(640, 360);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("♦"), QStringLiteral("font-size:70px;color:#8ed6ff;font-weight:bold;")},
        {BRAND_NAME, QStringLiteral("font-size:34px;color:#d6b35a;font-weight:bold;")},
        {BRAND_SLOGAN, QStringLiteral("font-size:17px;color:#efe2aa;")},
        {QStringLiteral("présente\n") + APP_NAME,
         QStringLiteral("font-size:24px;color:white;font-weight:bold;")},
        {BRAND_SITE, QStringLiteral("font-size:13px;color:#b9d7ff;")},
    };
    for (const auto &[text, style] : labels) {
        auto *label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(style);
        layout->addWidget(label);
    }

    // The range ends at LAST_STEP, so `step` serves as the bar's value without conversion.
    progress->setRange(0, LAST_STEP);
    progress->setTextVisible(false);
    layout->addWidget(progress);

    // Set on the splash, this sheet also reaches its children; each label adds its own font and
    // colour to it.
    setStyleSheet(QStringLiteral(
        "QWidget{background:#06101d;} "
        "QProgressBar{background:#0d1b2e;border:1px solid #2f80ed;border-radius:6px;height:10px;} "
        "QProgressBar::chunk{background:#64b5ff;border-radius:6px;}"));

    connect(timer, &QTimer::timeout, this, &SplashScreen::animate);
}

void SplashScreen::start()
{
    if (audio)
        audio->startup();
    show();
    timer->start(TICK_MS);
}

void SplashScreen::animate()
{
    step += 1;
    progress->setValue(step);
    if (step >= LAST_STEP) {
        // Stopped before `finished` is emitted, so no further tick can emit it again.
        timer->stop();
        close();
        Q_EMIT finished();
    }
}
