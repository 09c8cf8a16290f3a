#pragma once

#include "BaseCamera.h"
#include "CaptureDevices.h"
#include "Globals.h"
#include "TestDataFolder.h"
#include "ThreadVideo.h"
#include "UVCCamera.h"
#include "CameraParaForm.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "MessagePassing.h"

#include <QComboBox>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Opens the virtual camera of the given designation in the window's chooser
// and waits until the camera panels are built. False when that fails.
inline bool openVirtualCamera(MainWindow& window, const QString& designation = QStringLiteral("Q71"))
{
    MainWidget* main = window.mainWidget();
    if (!QTest::qWaitFor([main] { return main->isVisible(); }, 5000))
        return false;
    auto* combo = main->findChild<QComboBox*>(QStringLiteral("comboBox"));
    if (!combo)
        return false;
    combo->setCurrentIndex(combo->findText(designation));
    if (combo->currentIndex() < 0)
        return false;
    // The chooser's button: the open and save strip has a "btnOpen" too.
    auto* chooser = main->findChild<QWidget*>(QStringLiteral("deviceForm"));
    QTest::mouseClick(chooser->findChild<QToolButton*>(QStringLiteral("btnOpen")), Qt::LeftButton);
    if (!MessagePassing::instance()->camera())
        return false;
    // The side-panel area; the photo column's panel has a "scrollContent" too.
    auto* scroll = main->findChild<QWidget*>(QStringLiteral("widgetLeftGrid"))
                       ->findChild<QWidget*>(QStringLiteral("scrollContent"));
    return QTest::qWaitFor(
        [scroll] { return scroll->findChild<CameraParaForm*>(QString(), Qt::FindDirectChildrenOnly) != nullptr; },
        5000);
}

// Set-up shared by the tests that run the whole window on the virtual Q71:
// one data folder for the run, a fresh one per case.
struct LiveWindowFixture
{
    void initCase()
    {
        m_base = std::make_unique<TestDataFolder>();
        qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
        MessagePassing::instance();
        UVCCamera::setCaptureFactory(&createCaptureDevice);
        UVCCamera::setRecorderFactory([]() -> VideoRecorder* { return new ThreadVideo; });
    }

    void cleanupCase()
    {
        UVCCamera::setCaptureFactory(nullptr);
        UVCCamera::setRecorderFactory(nullptr);
        m_base.reset();
    }

    // A new data folder, in the camera's fast mode (1920 x 1080, which keeps
    // the sanitised run short), and a new main window in it.
    std::unique_ptr<MainWindow> newWindow()
    {
        m_folder = std::make_unique<TestDataFolder>();
        g_nResolutionType = 10;
        QSettings(QStringLiteral("./OtherSet.ini"), QSettings::IniFormat).setValue(QStringLiteral("Resolution"), 1);
        MessagePassing::instance()->setIsCameraMode(true);
        return std::make_unique<MainWindow>();
    }

    std::unique_ptr<TestDataFolder> m_base;
    std::unique_ptr<TestDataFolder> m_folder;
};
