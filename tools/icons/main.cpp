// corvane-icons OUTDIR NAME SIZE...: the programs' painted icon as the
// desktop's icon theme wants it, OUTDIR/SIZExSIZE/apps/NAME.png for each
// size. Runs at build time without a display.

#include "widgets/Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: corvane-icons OUTDIR NAME SIZE...\n", stderr);
        return 2;
    }
    for (const QString &text : args.mid(3)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 16 || size > 1024) {
            std::fprintf(stderr, "corvane-icons: not a size: %s\n", qPrintable(text));
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        const QString file = folder + QLatin1Char('/') + args[2] + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !AppIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "corvane-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
