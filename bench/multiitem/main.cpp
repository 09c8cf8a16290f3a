/*
 * Builds five multi-item measure shapes from scripted click lists, then times 1000 simulated mouse
 * moves of the live item for each. Each timed move updates the item, gathers the rectangles it
 * reports, clears only that region of a transparent overlay image and redraws it. Per kind it
 * prints the move-time spread and the share of the overlay repainted. The final line is the worst
 * kind's mean. The bench runs offscreen unless a platform is set, and in a temporary working
 * folder.
 */
#include "CCLBaseObject.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "ShapeFactory.h"
#include "TQMeasureSys.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Kind
{
    int type;
    const char* name;
    QVector<QPointF> clicks; // the frame and nine items
};

QVector<Kind> kinds()
{
    QVector<QPointF> circles{{960, 540}};
    for (int k = 0; k < 9; ++k) {
        // Spirals outward from (960, 540): for k = 8 the radius is 430 px at 296°, which stays
        // inside 1920 x 1080.
        const double r = 30.0 + 50.0 * k;
        const double a = 37.0 * k * 3.14159265358979 / 180.0;
        circles.append(QPointF(960 + r * std::cos(a), 540 + r * std::sin(a)));
    }
    return {
        {TypeMulP2L, "multi-point-to-line",
         {{300, 250}, {1500, 750}, {400, 800}, {700, 150}, {900, 900}, {1100, 300}, {1300, 1000}, {1600, 400},
          {200, 600}, {1700, 950}, {1000, 560}}},
        {TypeParallelLine, "parallel lines",
         {{800, 400}, {1100, 600}, {300, 200}, {500, 900}, {900, 150}, {1200, 950}, {1500, 300}, {1700, 800},
          {400, 600}, {1000, 900}, {1300, 500}}},
        {TypeParallelLineH, "horizontal parallel lines",
         {{400, 500}, {1300, 530}, {200, 100}, {600, 900}, {1000, 200}, {1400, 1000}, {1800, 350}, {300, 700},
          {900, 620}, {1500, 50}, {700, 400}}},
        {TypeParallelLineV, "vertical parallel lines",
         {{900, 100}, {950, 900}, {100, 300}, {1700, 600}, {400, 900}, {1400, 200}, {600, 500}, {1200, 1000},
          {300, 150}, {1600, 850}, {800, 700}}},
        {TypeConCircle, "concentric circles", circles},
    };
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Index floor(p * n), clamped to n - 1, so p = 1.0 gives the maximum; with n = 1000, p = 0.95
    // reads index 950.
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

double mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0.0 : sum / double(values.size());
}

// One kind: 1000 moves of the tenth item, as the overlay handles them.
double benchKind(const Kind& kind, TQMeasureSys& sys, QWidget& overlayWidget)
{
    const int kMoves = 1000;
    std::unique_ptr<CCLBaseObject> shape(createShape(kind.type));
    shape->SetLanguage(1);
    shape->sequenceNumber = 1;
    // Only clicks the shape accepts are added, each followed by a completeness check.
    for (const QPointF& p : kind.clicks) {
        if (shape->CanAddPoint(p)) {
            shape->AddPoint(p);
            shape->CheckComplete();
        }
    }
    QImage overlay(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(sys.m_nFontSize);

    std::vector<double> moveMs;
    std::vector<double> shares;
    int skipped = 0;
    QList<QRect> rects;
    for (int i = 0; i < kMoves; ++i) {
        // The mouse wanders over the middle of the picture.
        const double t = double(i) / kMoves * 6.28318530718;
        // A Lissajous path over one period of t, ±420 px across and ±230 px down about (960, 540);
        // at i = 0 it is (960, ≈629.6).
        const QPointF at(960 + 420 * std::sin(3 * t), 540 + 230 * std::sin(2 * t + 0.4));
        // The store moves the live item only where a click would be taken.
        if (!shape->CanAddPoint(at)) {
            ++skipped;
            continue;
        }
        // The time covers the move, gathering the dirty rectangles, building the clip, clearing
        // and redrawing.
        QElapsedTimer timer;
        timer.start();
        shape->MoveCursorPoint(at);
        rects.clear();
        shape->GetCreatingRects(rects);
        QRegion clip;
        for (const QRect& r : qAsConst(rects))
            clip += r;
        QPainter painter(&overlay);
        painter.setClipRegion(clip);
        // Source mode with a transparent fill, limited by the clip, erases just the dirty area;
        // SourceOver then draws normally.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(clip.boundingRect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setFont(font);
        painter.setPen(QPen(Qt::red, 1));
        shape->DrawCreating(&painter);
        painter.end();
        moveMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        qint64 area = 0;
        // A QRegion's rectangles do not overlap, so their summed area is exact; a 200 x 100 rect
        // is 20000 / 2073600 ≈ 0.96 %.
        for (const QRect& r : clip.intersected(QRect(0, 0, 1920, 1080)))
            area += qint64(r.width()) * r.height();
        shares.push_back(100.0 * double(area) / (1920.0 * 1080.0));
        // The overlay widget takes its repaint requests between moves, as the event loop would.
        QApplication::processEvents();
    }
    Q_UNUSED(overlayWidget);
    const double avg = mean(moveMs);
    std::printf("%s: %zu moves (%d refused), ms per move mean %.3f, median %.3f, p95 %.3f, max %.3f; "
                "repainted median %.1f%%, max %.1f%% of the overlay\n",
                kind.name, moveMs.size(), skipped, avg, percentile(moveMs, 0.5), percentile(moveMs, 0.95),
                percentile(moveMs, 1.0), percentile(shares, 0.5), percentile(shares, 1.0));
    return avg;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Label settings are read from the working folder; keep the bench away from real ones.
    QTemporaryDir folder;
    // The working folder and ZELTORA_HOME are set before TQMeasureSys is built, so label settings
    // come from the temporary folder.
    QDir::setCurrent(folder.path());
    qputenv("ZELTORA_HOME", folder.path().toLocal8Bit());

    TQMeasureSys sys;
    sys.m_bActive = true;
    setMeasureImageSize(1920, 1080);
    setMeasureViewSize(1920, 1080);
    QWidget overlayWidget;
    overlayWidget.resize(1920, 1080);
    overlayWidget.show();
    setOverlayWidget(&overlayWidget);
    QApplication::processEvents();

    double worst = 0.0;
    for (const Kind& kind : kinds())
        worst = std::max(worst, benchKind(kind, sys, overlayWidget));
    setOverlayWidget(nullptr);
    std::printf("multi-item mouse move ms: %.2f\n", worst);
    return 0;
}
