#include "CameraSet.h"
#include "VideoSet.h"

#include "Globals.h"
#include "MessagePassing.h"
#include "PanelTestKit.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// The naming rows the snapshot and the recording panels share, on both: a
// prefix still being typed when the panel goes is not stored, and nothing
// reads the field while it is being destroyed.
class TestCaptureRows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panelClosedWhileTypingStoresNothing_data();
    void panelClosedWhileTypingStoresNothing();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

void TestCaptureRows::init()
{
    m_data = std::make_unique<TestDataFolder>();
    QVERIFY(QDir().mkpath(QStringLiteral("Export")));
    g_nResolutionType = 10;
    MessagePassing::instance()->setLanguage(1);
}

void TestCaptureRows::cleanup()
{
    MessagePassing::instance()->setGunMode(0);
    m_data.reset();
}

void TestCaptureRows::panelClosedWhileTypingStoresNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("snapshots") << CameraSet::fileName();
    QTest::newRow("recordings") << VideoSet::fileName();
}

void TestCaptureRows::panelClosedWhileTypingStoresNothing()
{
    QFETCH(QString, file);
    QVERIFY(m_data->write(file, QByteArray("[General]\nautoNameBegin=old_\nisAutoName=true\n")));
    auto area = std::make_unique<QWidget>();
    area->resize(600, 900);
    QWidget* panel = file == CameraSet::fileName() ? static_cast<QWidget*>(new CameraSet(area.get()))
                                                   : static_cast<QWidget*>(new VideoSet(area.get()));
    area->show();
    area->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(area.get()));
    auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("lineEditAuto"));
    QVERIFY(edit);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->setText(QStringLiteral("typed_"));
    // The field loses the focus as it is destroyed with the panel.
    delete panel;
    QCOMPARE(kit::iniValue(file, QStringLiteral("autoNameBegin")), QStringLiteral("old_"));
    // The rows of a new panel still store on focus out.
    panel = file == CameraSet::fileName() ? static_cast<QWidget*>(new CameraSet(area.get()))
                                          : static_cast<QWidget*>(new VideoSet(area.get()));
    edit = panel->findChild<QLineEdit*>(QStringLiteral("lineEditAuto"));
    QCOMPARE(edit->text(), QStringLiteral("old_"));
    edit->setText(QStringLiteral("typed_"));
    kit::focusOut(edit);
    QCOMPARE(kit::iniValue(file, QStringLiteral("autoNameBegin")), QStringLiteral("typed_"));
}

QTEST_MAIN(TestCaptureRows)
#include "tst_capturerows.moc"
