#include "ui/startup.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Colour emoji come from Noto; without it some tab icons fall back to monochrome glyphs.
    app.setFont(QFont(QStringList {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                                   QStringLiteral("Noto Color Emoji")}));
    return run_application(app);
}
