#include "config.h"
#include "support/audio_doubles.h"
#include "support/temp_workdir.h"
#include "ui/window/main_window.h"
#include "ui/window/splash_screen.h"
#include "ui/window/startup.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Records, in order, the splash and main-window events that matter to the start-up.
class StartupEvents : public QObject
{
public:
    QStringList seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const char *who = qobject_cast<SplashScreen *>(watched) ? "splash"
            : qobject_cast<MainWindow *>(watched)               ? "window"
                                                                : nullptr;
        const char *what = event->type() == QEvent::Show ? "shown"
            : event->type() == QEvent::Hide              ? "hidden"
            : event->type() == QEvent::Paint             ? "painted"
                                                         : nullptr;
        if (who && what) {
            const QString entry
                = QStringLiteral("%1 %2").arg(QLatin1String(who), QLatin1String(what));
            if (seen.isEmpty() || seen.last() != entry)
                seen.append(entry);
        }
        return false;
    }
};

} // namespace

class TestSplashScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layout_and_window();
    void shown_without_start_stays_empty();
    void start_fills_the_bar_then_finishes_once();
    void normal_start_shows_then_closes_the_splash();

private:
    QTemporaryDir dir;
};

void TestSplashScreen::initTestCase()
{
    QVERIFY(dir.isValid());
    // The splash closing itself must not end the test's event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestSplashScreen::layout_and_window()
{
    RecordingAudio audio(dir.path(), true);
    SplashScreen splash(&audio);

    QVERIFY(splash.isWindow());
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(splash.size(), QSize(640, 360));
    QVERIFY(!splash.isVisible());
    QCOMPARE(splash.styleSheet(),
             QStringLiteral("QWidget{background:#06101d;} "
                            "QProgressBar{background:#0d1b2e;border:1px solid #2f80ed;"
                            "border-radius:6px;height:10px;} "
                            "QProgressBar::chunk{background:#64b5ff;border-radius:6px;}"));

    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("♦"), QStringLiteral("font-size:70px;color:#8ed6ff;font-weight:bold;")},
        {QStringLiteral("Halcyr♦Créations"),
         QStringLiteral("font-size:34px;color:#d6b35a;font-weight:bold;")},
        {BRAND_SLOGAN, QStringLiteral("font-size:17px;color:#efe2aa;")},
        {QStringLiteral("présente\nOmbrelis Pro"),
         QStringLiteral("font-size:24px;color:white;font-weight:bold;")},
        {BRAND_SITE, QStringLiteral("font-size:13px;color:#b9d7ff;")},
    };
    QLayout *layout = splash.layout();
    QVERIFY(layout);
    QCOMPARE(layout->count(), int(expected.size()) + 1);
    QVERIFY(layout->alignment().testFlag(Qt::AlignHCenter));
    QVERIFY(layout->alignment().testFlag(Qt::AlignVCenter));
    for (int i = 0; i < expected.size(); ++i) {
        auto *label = qobject_cast<QLabel *>(layout->itemAt(i)->widget());
        QVERIFY2(label, qPrintable(QStringLiteral("item %1 is not a label").arg(i)));
        QCOMPARE(label->text(), expected[i].first);
        QCOMPARE(label->styleSheet(), expected[i].second);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
    }

    auto *bar = qobject_cast<QProgressBar *>(layout->itemAt(expected.size())->widget());
    QVERIFY(bar);
    QCOMPARE(bar, splash.progress);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QVERIFY(!bar->isTextVisible());
    QVERIFY(audio.played.isEmpty());
}

void TestSplashScreen::shown_without_start_stays_empty()
{
    RecordingAudio audio(dir.path(), true);
    SplashScreen splash(&audio);
    QSignalSpy finished(&splash, &SplashScreen::finished);

    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QTest::qWait(120);

    QVERIFY(splash.progress->value() <= splash.progress->minimum());
    QCOMPARE(splash.step, 0);
    QVERIFY(!splash.timer->isActive());
    QCOMPARE(finished.count(), 0);
    QVERIFY(audio.played.isEmpty());
    splash.close();
    QCOMPARE(finished.count(), 0);
}

void TestSplashScreen::start_fills_the_bar_then_finishes_once()
{
    RecordingAudio audio(dir.path(), true);
    SplashScreen splash(&audio);
    QSignalSpy finished(&splash, &SplashScreen::finished);
    QList<int> values;
    connect(splash.progress, &QProgressBar::valueChanged, this,
            [&values](int value) { values.append(value); });

    splash.start();
    QCOMPARE(audio.played, QStringList {QStringLiteral("startup")});
    QVERIFY(splash.isVisible());
    QVERIFY(splash.timer->isActive());
    QCOMPARE(splash.timer->interval(), 50);

    // The first ticks come from the timer itself; the rest are driven by hand so that the
    // test does not sit through the whole five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(splash.step >= 2, 5000);
    while (splash.step < 99)
        splash.animate();
    QCOMPARE(splash.progress->value(), 99);
    QVERIFY(splash.isVisible());
    QVERIFY(splash.timer->isActive());
    QCOMPARE(finished.count(), 0);

    splash.animate();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(splash.progress->value(), 100);
    QCOMPARE(values.size(), 100);
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(values[i], i + 1);
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.timer->isActive());

    // The stopped timer brings no further tick.
    QTest::qWait(120);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(splash.step, 100);
}

void TestSplashScreen::normal_start_shows_then_closes_the_splash()
{
    TempWorkdir workdir;
    StartupEvents events;
    qApp->installEventFilter(&events);

    SplashScreen *splash = nullptr;
    int splash_count = 0;
    const int status = run_application(*qApp, [&](MainWindow &window) {
        // Quit first: a failed check below returns from here at once.
        QTimer::singleShot(0, qApp, &QApplication::quit);
        QVERIFY(window.isVisible());
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<SplashScreen *>(widget)) {
                splash = found;
                ++splash_count;
            }
        }
        if (splash) {
            QVERIFY(!splash->isVisible());
            QCOMPARE(splash->step, 0);
            QVERIFY(splash->progress->value() <= splash->progress->minimum());
            QVERIFY(!splash->timer->isActive());
            QCOMPARE(splash->findChildren<QLabel *>().size(), 5);
        }
    });
    qApp->removeEventFilter(&events);

    QCOMPARE(status, 0);
    QCOMPARE(splash_count, 1);
    // Shown and painted before the window is built, closed once the window is shown; the
    // animation never runs, so `finished` (emitted only at step 100) cannot have fired.
    const QStringList order = events.seen.filter(
        QRegularExpression(QStringLiteral("^(splash (shown|painted|hidden)|window shown)$")));
    QCOMPARE(order,
             (QStringList {QStringLiteral("splash shown"), QStringLiteral("splash painted"),
                           QStringLiteral("window shown"), QStringLiteral("splash hidden")}));
}

QTEST_MAIN(TestSplashScreen)
#include "test_splash_screen.moc"
