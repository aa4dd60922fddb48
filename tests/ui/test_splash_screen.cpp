/*
 * Checks the splash screen's fixed look and its timed run, from the sound asked for at start to
 * the single finished signal. The three tests each build a SplashScreen over a CountingAudio,
 * which notes the sound names before handing them to the real manager. They read the splash's
 * progress, timer and step members directly and watch finished through a signal spy. The temporary
 * directory they share is checked once, before the first test.
 */
#include "audio/audio_manager.h"
#include "config.h"
#include "ui/splash_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// An audio manager over an empty temporary tree (silent, its log kept out of the build
// tree) that records every sound asked of it.
class CountingAudio : public AudioManager
{
public:
    explicit CountingAudio(const QTemporaryDir &dir) : AudioManager(true, 0.9, environment_in(dir))
    {
    }
    QStringList played;
    // The name is noted before the call is passed on, so a request counts whatever the base class
    // then does with it.
    void play(const QString &name) override
    {
        played.append(name);
        AudioManager::play(name);
    }

private:
    // Static because it builds an argument for the base class constructor, which runs before this
    // object's own members exist.
    static AudioEnvironment environment_in(const QTemporaryDir &dir)
    {
        AudioEnvironment environment;
        environment.working_dir = dir.path();
        environment.executable_path = dir.filePath(QStringLiteral("ombrelis_pro"));
        return environment;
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

private:
    QTemporaryDir dir;
};

void TestSplashScreen::initTestCase()
{
    // QtTest runs initTestCase first and skips the tests if it fails, so none runs without a
    // usable directory.
    QVERIFY(dir.isValid());
    // The splash closing itself must not end the test's event loops.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestSplashScreen::layout_and_window()
{
    CountingAudio audio(dir);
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

    // Text and style sheet in layout order: entry i is compared with layout item i, so a label
    // that moves fails as well as one that changes.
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
    // Five labels and the progress bar make six items; the bar is last, at index 5.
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
    // Building the splash must not ask for a sound; that belongs to start().
    QVERIFY(audio.played.isEmpty());
}

void TestSplashScreen::shown_without_start_stays_empty()
{
    CountingAudio audio(dir);
    SplashScreen splash(&audio);
    QSignalSpy finished(&splash, &SplashScreen::finished);

    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // 300 ms is six of the timer's 50 ms intervals, enough for a timer started too early to show
    // in the checks below.
    QTest::qWait(300);

    // A QProgressBar that was never given a value reports one less than its minimum, here -1, so
    // equality with 0 would be too strict.
    QVERIFY(splash.progress->value() <= splash.progress->minimum());
    QCOMPARE(splash.step, 0);
    QVERIFY(!splash.timer->isActive());
    QCOMPARE(finished.count(), 0);
    QVERIFY(audio.played.isEmpty());
    // Closing the window by hand is not the end of a run and must not emit finished.
    splash.close();
    QCOMPARE(finished.count(), 0);
}

void TestSplashScreen::start_fills_the_bar_then_finishes_once()
{
    CountingAudio audio(dir);
    SplashScreen splash(&audio);
    QSignalSpy finished(&splash, &SplashScreen::finished);
    QList<int> values;
    // Connected before start() so that the first change of value is caught too.
    connect(splash.progress, &QProgressBar::valueChanged, this,
            [&values](int value) { values.append(value); });

    splash.start();
    QCOMPARE(audio.played, QStringList{QStringLiteral("startup")});
    QVERIFY(splash.isVisible());
    QVERIFY(splash.timer->isActive());
    QCOMPARE(splash.timer->interval(), 50);

    // A hundred steps of 50 ms take about 5 seconds; the 15 allowed leave room for a slow machine.
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(splash.progress->value(), 100);
    // The bar signals only real changes, so 100 values from 1 up to a final 100 fit a rise of one
    // point per tick, with no signal for 0.
    QCOMPARE(values.size(), 100);
    QCOMPARE(values.first(), 1);
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.timer->isActive());

    // Four more intervals: a timer left running would push step past 100 or emit finished again.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(splash.step, 100);
}

QTEST_MAIN(TestSplashScreen)
#include "test_splash_screen.moc"
