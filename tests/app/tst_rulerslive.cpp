// The rulers on the whole window with the virtual Q71: three ticked
// horizontal lines, the centre cross and the scale bar over the target, laid
// through the panels and the mouse, and all back after a restart.
#include "CrossLineOverlay.h"
#include "CrossLineSetWidget.h"
#include "ImageConvert.h"
#include "ItemLayer.h"
#include "LineForm.h"
#include "LiveWindow.h"
#include "MeasureModule.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>

namespace {

void rightClick(QWidget* widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Share of the pixels along a view row that are (nearly) pure red.
double redShare(const QImage& image, int y, int x0, int x1)
{
    int red = 0;
    for (int x = x0; x < x1; ++x) {
        const QRgb c = image.pixel(x, y);
        if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60)
            ++red;
    }
    return double(red) / (x1 - x0);
}

} // namespace

class TestRulersLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_live.initCase(); }
    void cleanupTestCase() { m_live.cleanupCase(); }

    void tickedLinesCrossAndBarComeBack();

private:
    ItemLayer* layer() const { return m_window->mainWidget()->findChild<ItemLayer*>(QStringLiteral("itemLayer")); }
    CrossLineOverlay* lines() const { return static_cast<CrossLineOverlay*>(layer()->m_pMeasureSys->CrossLines()); }
    template<typename T>
    T* child(const char* name) const
    {
        return m_window->mainWidget()->findChild<T*>(QLatin1String(name));
    }
    QImage shoot(const char* name);

    LiveWindowFixture m_live;
    std::unique_ptr<MainWindow> m_window;
};

QImage TestRulersLive::shoot(const char* name)
{
    QTest::qWait(300); // a few frames under the overlay
    const QImage shot = convertedImage(m_window->grab().toImage(), QImage::Format_RGB32);
    shot.save(QDir(QStringLiteral(ZELTORA_SHOT_DIR)).filePath(QLatin1String(name)));
    return shot;
}

void TestRulersLive::tickedLinesCrossAndBarComeBack()
{
    m_window = m_live.newWindow();
    QVERIFY(openVirtualCamera(*m_window));
    // The first click makes the line panel, which restores its cross boxes a
    // second later and only then connects them.
    QSignalSpy restored(MessagePassing::instance(), &MessagePassing::setTenCenterSIGNAL);
    child<QToolButton>("btnLine")->click();
    auto* form = child<LineForm>("LineForm");
    QVERIFY(form && form->isVisible());
    auto* editor = child<CrossLineSetWidget>("CrossLineSetWidget");
    QVERIFY(editor);
    QTRY_VERIFY(editor->isVisible());

    auto* plus = form->findChild<QToolButton*>(QStringLiteral("btnAddH"));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(plus, Qt::LeftButton);
    QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("btnHOK")), Qt::LeftButton);
    QCOMPARE(lines()->LineCount(true), 3);

    // Each line pressed on the picture goes into the editor, which ticks it.
    for (int i = 0; i < 3; ++i) {
        const QPoint at(layer()->width() / 4, worldToWidget(lines()->GetLine(i, true)->Anchor()).y());
        rightClick(layer(), at);
        QVERIFY(editor->isEnabled());
        QVERIFY(editor->findChild<QLabel*>(QStringLiteral("labTitle"))->text().endsWith(QStringLiteral(":Hor_%1").arg(i + 1)));
        editor->findChild<QRadioButton*>(QStringLiteral("showRadioBtn"))->click();
        QVERIFY(lines()->GetLine(i, true)->m_bScale);
    }
    // Spread them apart: the first as datum, 150 mm between them.
    rightClick(layer(), QPoint(layer()->width() / 4, worldToWidget(lines()->GetLine(0, true)->Anchor()).y()));
    editor->findChild<QRadioButton*>(QStringLiteral("datumLineRadio"))->click();
    editor->findChild<QDoubleSpinBox*>(QStringLiteral("datumLineWidth"))->setValue(150.0);
    editor->findChild<QPushButton*>(QStringLiteral("datumSetBtn"))->click();
    QCOMPARE(lines()->GetLine(2, true)->m_fPos, 847.0f);

    auto* ten = form->findChild<QCheckBox*>(QStringLiteral("checkBoxTen"));
    QTRY_VERIFY_WITH_TIMEOUT(!restored.isEmpty(), 5000);
    ten->click();
    QVERIFY(lines()->GetFirstTenCross() && lines()->GetFirstTenCross()->m_bVisible);

    const QImage before = shoot("rulers_live.png");
    // The part of the overlay that the picture area shows.
    QWidget* centre = m_window->pictureWidget();
    const QRect shown = QRect(layer()->mapTo(m_window.get(), QPoint(0, 0)), layer()->size())
                            .intersected(QRect(centre->mapTo(m_window.get(), QPoint(0, 0)), centre->size()))
                            .intersected(before.rect());
    const QPoint layerInWindow = layer()->mapTo(m_window.get(), QPoint(0, 0));
    const auto rowOf = [&](int i) {
        return layerInWindow.y() + worldToWidget(lines()->GetLine(i, true)->Anchor()).y();
    };
    for (int i = 0; i < 3; ++i)
        QVERIFY2(redShare(before, rowOf(i), shown.left(), shown.right()) > 0.6,
                 qPrintable(QStringLiteral("line %1").arg(i)));

    // Restart in the same data folder.
    MessagePassing::instance()->setCamera(nullptr);
    m_window.reset();
    m_window = std::make_unique<MainWindow>();
    QVERIFY(openVirtualCamera(*m_window));
    QCOMPARE(lines()->LineCount(true), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY(lines()->GetLine(i, true)->m_bScale);
    QCOMPARE(lines()->GetLine(2, true)->m_fPos, 847.0f);
    QVERIFY(lines()->GetFirstTenCross() && lines()->GetFirstTenCross()->m_bVisible);
    QVERIFY(lines()->GetFirstTenCross()->m_bScale);
    child<QToolButton>("btnLine")->click();
    QCOMPARE(child<LineForm>("LineForm")->findChild<QSpinBox*>(QStringLiteral("horizontalNumber"))->value(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(child<LineForm>("LineForm")->findChild<QCheckBox*>(QStringLiteral("checkBoxTen"))->isChecked(), 5000);
    const QImage after = shoot("rulers_restart.png");
    for (int i = 0; i < 3; ++i)
        QVERIFY(redShare(after, rowOf(i), shown.left(), shown.right()) > 0.6);

    MessagePassing::instance()->setCamera(nullptr);
    m_window.reset();
}

QTEST_MAIN(TestRulersLive)
#include "tst_rulerslive.moc"
