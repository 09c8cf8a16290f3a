// zeltora_resgen OUTDIR: draws every ":/res/" picture into OUTDIR/res and writes
// OUTDIR/res.qrc listing them. Runs at build time, headless.
#include "ResGen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    // Must be set before QGuiApplication is built, so the tool runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A missing OUTDIR ends with 2, apart from the 1 used for write failures.
    if (argc < 2) {
        std::fprintf(stderr, "usage: zeltora_resgen OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);

    QList<ResPicture> pictures;
    addShellPictures(pictures);
    addAppPictures(pictures);
    addMeasurePictures(pictures);
    addPanelPictures(pictures);
    addCameraPictures(pictures);
    addLinePictures(pictures);
    addCapturePictures(pictures);
    addStitchPictures(pictures);

    QStringList files;
    for (const ResPicture& pic : pictures) {
        // A single picture is drawn once with n = 10 and its name used without substitution.
        const QList<int> indexes = pic.perSizeIndex ? ResGen::sizeIndexes() : QList<int>{10};
        for (int n : indexes) {
            const QString rel = QStringLiteral("res/") + (pic.perSizeIndex ? pic.name.arg(n) : pic.name);
            const QString path = outDir + QLatin1Char('/') + rel;
            // Creates subfolders such as MeasureForm before saving into them.
            QDir().mkpath(QFileInfo(path).absolutePath());
            const QImage img = pic.draw(n);
            // The first failed draw or save stops the run with 1, before any res.qrc is written.
            if (img.isNull() || !img.save(path, "PNG")) {
                std::fprintf(stderr, "zeltora_resgen: cannot write %s\n", qPrintable(path));
                return 1;
            }
            files << rel;
        }
    }

    // QSaveFile writes aside and replaces res.qrc only on commit, so a failure leaves an earlier
    // file in place; entries are relative to it.
    QSaveFile qrc(outDir + QStringLiteral("/res.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream ts(&qrc);
    ts << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString& f : files)
        ts << "  <file>" << f << "</file>\n";
    ts << "</qresource>\n</RCC>\n";
    ts.flush();
    return qrc.commit() ? 0 : 1;
}
