// The floor of the start-up benchmark: a bare Qt main window shown the same way.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1280, 820);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
