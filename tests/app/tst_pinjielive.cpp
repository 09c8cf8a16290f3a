// Stitching in the whole window on a real X server (Xvfb, started by the test
// itself) with the virtual Q71: a first run shows the flat scene and takes the
// flat-field reference; the next shows the moving stage, stitches while the
// stage pauses at its stops, and exports "max.jpg" into the image history.
// The canvas is compared with the specimen: a vignetting seam would show as
// blocks darker than the rest. Leaves screenshots of the page and the window.
#include "AppFolder.h"
#include "HistoryPaths.h"
#include "LiveWindow.h"
#include "PinJieForm.h"
#include "StageScene.h"
#include "UVCCamera.h"
#include "VirtualCaptureDevice.h"
#include "XvfbRun.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsView>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// What a sanitiser build on a busy machine may take for one step of the
// stitching, the stage held meanwhile.
constexpr int kLongMs = 120000;

void onModal(QObject* owner, std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, f] {
        // The main window itself is application-modal here: look for the dialog.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && (qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w))) {
                timer->stop();
                timer->deleteLater();
                f(w);
                return;
            }
        }
    });
    timer->start();
}

void shoot(const QString& name)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString shot = QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(name);
    if (screen.save(shot))
        qInfo() << "screenshot:" << shot;
}

} // namespace

class TestPinJieLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void referenceThenStitchAndExport();

private:
    PinJieForm* openStitchingPage(MainWidget* main);

    LiveWindowFixture m_live;
};

void TestPinJieLive::initTestCase()
{
    m_live.initCase();
    installFontSubstitutions();
}

void TestPinJieLive::cleanupTestCase()
{
    m_live.cleanupCase();
}

PinJieForm* TestPinJieLive::openStitchingPage(MainWidget* main)
{
    QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("btnComposite")), Qt::LeftButton);
    QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("btnPinJie")), Qt::LeftButton);
    auto* form = main->findChild<PinJieForm*>();
    if (!form || !QTest::qWaitFor([form] { return form->isVisible(); }, 5000))
        return nullptr;
    return form;
}

void TestPinJieLive::referenceThenStitchAndExport()
{
    MessagePassing* hub = MessagePassing::instance();
    // First run: the flat scene, the reference.
    qputenv("ZELTORA_VIRTUAL_SCENE", "flat");
    std::unique_ptr<MainWindow> window = m_live.newWindow();
    QVERIFY(PinJieForm::installTipPictures());
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(openVirtualCamera(*window));
    PinJieForm* form = openStitchingPage(window->mainWidget());
    QVERIFY(form);
    QString finish;
    onModal(this, [&finish](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        finish = box ? box->windowTitle() + QLatin1Char('|') + box->text()
                     : QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('|') + w->windowTitle();
        w->close();
    });
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnXiaoZheng")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!finish.isEmpty(), kLongMs);
    QCOMPARE(finish, QStringLiteral("Finish|平场校正已完成！"));
    QTRY_VERIFY(form->findChild<QToolButton*>(QStringLiteral("btnPlay"))->isEnabled());
    const cv::Mat gain = hub->yinYingFor(QSize(1920, 1080));
    QVERIFY(!gain.empty());
    // The corners of the lens give 0.6 of the centre: about 0.67 more.
    QVERIFY(qAbs(gain.at<float>(2, 2) - float(1.0 / stagescene::kCornerGain - 1.0)) < 0.1f);
    QVERIFY(gain.at<float>(540, 960) < 0.05f);
    QVERIFY(QFileInfo(appFolder() + QStringLiteral("/pinjie/YinYingData.bmp")).isFile());
    hub->setCamera(nullptr);
    window.reset();

    // Next run, in the same data folder: the moving stage.
    qputenv("ZELTORA_VIRTUAL_SCENE", "stage");
    window = std::make_unique<MainWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The stage stands at each stop until the frame there is placed, then
    // goes on to the next: the stitching is slow in the sanitiser build and on
    // a busy machine, and a stage on its own clock would leave a stop before
    // two frames there had been compared. Each device the camera opens (again,
    // on a change of size) stands where the stage was left.
    VirtualCaptureDevice* device = nullptr;
    int heldStep = 0;
    UVCCamera::setCaptureFactory([&device, &heldStep]() -> std::unique_ptr<CaptureDevice> {
        auto made = std::make_unique<VirtualCaptureDevice>();
        made->holdSceneStep(heldStep);
        device = made.get();
        return made;
    });
    struct FactoryReset {
        ~FactoryReset() { UVCCamera::setCaptureFactory(nullptr); }
    } factoryReset;
    const auto hold = [&](int step) {
        heldStep = step;
        device->holdSceneStep(step);
    };
    QVERIFY(openVirtualCamera(*window));
    QVERIFY(device);
    QCOMPARE(int(device->scene()), int(VirtualScene::Stage));
    const int hop = stagescene::kMoveSteps + stagescene::kPauseSteps;
    MainWidget* main = window->mainWidget();
    form = openStitchingPage(main);
    QVERIFY(form);
    // Laid out at the side panel's width, the preview as wide as its row.
    QWidget* previewRow = form->findChild<QWidget*>(QStringLiteral("widget_5"));
    QTRY_VERIFY(form->getFrame()->width() == qMin(previewRow->width(), 896) && form->getFrame()->width() > 254);
    QTest::qWait(200); // painted
    shoot(QStringLiteral("pinjiepage.png"));
    QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("btnPlay")), Qt::LeftButton);
    QGraphicsView* view = form->graphicsView();
    QTRY_VERIFY_WITH_TIMEOUT(view->parentWidget() == main->findChild<QWidget*>(QStringLiteral("widget_center")), 20000);
    for (int stop = 1; stop < 5; ++stop) {
        QTRY_VERIFY_WITH_TIMEOUT(form->frameRects().size() >= std::size_t(stop), kLongMs);
        hold(stop * hop);
    }
    QTRY_VERIFY_WITH_TIMEOUT(form->frameRects().size() >= 5, kLongMs);
    shoot(QStringLiteral("pinjielive.png"));
    QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("btnStop")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isChainInFlight(), kLongMs);

    // The canvas against the specimen, found by matching the first frame's middle.
    const cv::Mat canvas = form->canvas().clone();
    cv::Mat canvasGrey;
    cv::cvtColor(canvas, canvasGrey, cv::COLOR_RGB2GRAY);
    cv::Mat specimenGrey;
    cv::cvtColor(stagescene::specimen(), specimenGrey, cv::COLOR_BGR2GRAY);
    const cv::Rect first = form->frameRects().begin()->second;
    const cv::Rect patch(first.x + first.width / 2 - 128, first.y + first.height / 2 - 128, 256, 256);
    cv::Mat small, smallPatch, score;
    cv::resize(specimenGrey, small, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    cv::resize(canvasGrey(patch), smallPatch, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    cv::matchTemplate(small, smallPatch, score, cv::TM_CCOEFF_NORMED);
    cv::Point coarse;
    cv::minMaxLoc(score, nullptr, nullptr, nullptr, &coarse);
    const cv::Rect around = cv::Rect(coarse.x * 4 - 12, coarse.y * 4 - 12, 256 + 24, 256 + 24)
                            & cv::Rect(0, 0, specimenGrey.cols, specimenGrey.rows);
    cv::matchTemplate(specimenGrey(around), canvasGrey(patch), score, cv::TM_CCOEFF_NORMED);
    cv::Point fine;
    double best = 0;
    cv::minMaxLoc(score, nullptr, &best, nullptr, &fine);
    QVERIFY2(best > 0.8, qPrintable(QString::number(best)));
    const cv::Point offset = around.tl() + fine - patch.tl(); // canvas + offset = specimen

    // Brightness of 64-pixel blocks inside the placed frames relative to the specimen.
    std::vector<double> ratios;
    for (const auto& entry : form->frameRects()) {
        const cv::Rect r = entry.second;
        for (int y = r.y + 4; y + 64 <= r.y + r.height - 4; y += 64)
            for (int x = r.x + 4; x + 64 <= r.x + r.width - 4; x += 64) {
                const cv::Rect block(x, y, 64, 64);
                const cv::Rect truth = block + offset;
                if ((truth & cv::Rect(0, 0, specimenGrey.cols, specimenGrey.rows)) != truth)
                    continue;
                const double t = cv::mean(specimenGrey(truth))[0];
                if (t < 40)
                    continue; // too dark to tell
                ratios.push_back(cv::mean(canvasGrey(block))[0] / t);
            }
    }
    QVERIFY(ratios.size() > 100);
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    const double darkest = ratios[ratios.size() / 200] / median;
    const double brightest = ratios[ratios.size() - 1 - ratios.size() / 200] / median;
    // Uncorrected frame corners would sit near 0.6 of the rest.
    QVERIFY2(darkest > 0.88 && brightest < 1.12,
             qPrintable(QStringLiteral("block brightness %1 .. %2").arg(darkest).arg(brightest)));

    // Export "max.jpg".
    const int before = hub->imageHistoryCount();
    // The export's writer thread lists the picture.
    const HistoryPaths added(hub);
    QString proposed;
    onModal(this, [&proposed](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        proposed = dialog->selectedFiles().value(0);
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(proposed).fileName());
        QMetaObject::invokeMethod(dialog, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
    });
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnExport")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, kLongMs);
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("max.jpg"));
    QCOMPARE(added.first(), proposed);
    QCOMPARE(hub->imageHistoryCount(), before + 1);
    QImageReader reader(proposed);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QVERIFY(reader.size().width() >= 1920 && reader.size().height() >= 1080);
    QVERIFY(QFileInfo(QStringLiteral("./.scaleImage/%1.jpg").arg(before)).isFile());

    QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isChainInFlight() && form->commands().isEmpty(), kLongMs);
    hub->setCamera(nullptr);
}

int main(int argc, char** argv)
{
    const int xvfbRun = rerunUnderXvfb(argc, argv);
    if (xvfbRun >= 0)
        return xvfbRun;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPinJieLive test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pinjielive.moc"
