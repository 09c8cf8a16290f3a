#pragma once

// The real overlay layer lying over the specimen as displayed (a 960 x 540
// view of a 1920 x 1080 picture), with the helpers the overlay tests share:
// mouse moves as the window system sends them, answers to modal dialogs and
// the rows of updateMeasureDataSignal.

#include "ImageConvert.h"
#include "ItemLayer.h"
#include "MeasureModule.h"
#include "MessagePassing.h"
#include "TargetPicture.h"
#include "TestDataFolder.h"
#include "TQMeasureSys.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace overlaytest {

constexpr int kViewW = 960;
constexpr int kViewH = 540;

// Answers the modal dialogs and boxes that come up, one answer each, in order.
class ModalAnswers : public QObject
{
public:
    explicit ModalAnswers(QList<std::function<void(QWidget*)>> answers)
        : m_listAnswers(std::move(answers))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || m_listAnswers.isEmpty())
                return;
            ++shown;
            m_listAnswers.takeFirst()(modal);
        });
        m_timer.start();
    }
    int left() const { return m_listAnswers.size(); }
    int shown = 0;

private:
    QList<std::function<void(QWidget*)>> m_listAnswers;
    QTimer m_timer;
};

inline void clickButton(QWidget* box, const QString& text)
{
    for (QPushButton* b : box->findChildren<QPushButton*>()) {
        if (b->text() == text) {
            b->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

inline std::function<void(QWidget*)> pressButton(const QString& text)
{
    return [=](QWidget* w) { clickButton(w, text); };
}

// The values of an updateMeasureDataSignal.
inline QStringList rowValues(const QList<QVariant>& arguments)
{
    return arguments.at(3).value<QList<QString>>();
}

inline QImage specimenPicture(int width, int height)
{
    const cv::Mat bgr = specimen::render(width, height);
    return QImage(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888).copy();
}

// Red, as the shapes paint by default, possibly blended by antialiasing.
inline bool isRed(QRgb c)
{
    return qRed(c) > 180 && qRed(c) - qGreen(c) > 60 && qRed(c) - qBlue(c) > 60;
}

inline bool redNear(const QImage& image, QPoint at, int radius = 2)
{
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.valid(p) && isRed(image.pixel(p)))
                return true;
        }
    }
    return false;
}

// A mouse move as the window system delivers it, with the buttons held.
inline void moveMouse(QWidget* widget, QPoint to, Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// One overlay per test case, in its own data folder, English, camera mode.
class OverlayOverSpecimen
{
public:
    // Call from the test's init(); QVERIFY failures end the case.
    void setUp()
    {
        m_pFolder = std::make_unique<TestDataFolder>();
        MessagePassing::instance()->setLanguage(1);
        MessagePassing::instance()->setIsCameraMode(true);
        m_pPicture = std::make_unique<QLabel>();
        m_pPicture->setFixedSize(kViewW, kViewH);
        m_pPicture->setPixmap(QPixmap::fromImage(pixmapReady(specimenPicture(1920, 1080).scaled(kViewW, kViewH))));
        buildLayer();
        m_pPicture->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pPicture.get()));
    }

    // A new overlay over the picture, as at a start of the program; the
    // previous one, if any, must have been deleted.
    void buildLayer()
    {
        layer = new ItemLayer(m_pPicture.get());
        layer->m_nLayerIndex = 0;
        layer->InitMeasureSys();
        layer->SetCurScaleName(layer->m_pMeasureSys->GetLastScaleName());
        layer->resize(kViewW, kViewH);
        layer->SetViewSize(QSize(kViewW, kViewH));
        layer->SetImageSize(QSize(1920, 1080));
        layer->move(0, 0);
        layer->show();
    }

    // Call from the test's cleanup().
    void tearDown()
    {
        MessagePassing::instance()->setCamera(nullptr);
        m_pPicture.reset();
        layer = nullptr;
        labelMode = 0;
        m_pFolder.reset();
    }

    QLabel* picture() const { return m_pPicture.get(); }
    TestDataFolder& folder() const { return *m_pFolder; }
    CCLObjectContainer& store() const { return layer->m_pMeasureSys->m_objContainer; }

    ItemLayer* layer = nullptr;

private:
    std::unique_ptr<TestDataFolder> m_pFolder;
    std::unique_ptr<QLabel> m_pPicture;
};

} // namespace overlaytest
