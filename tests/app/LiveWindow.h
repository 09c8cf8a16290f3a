#pragma once

#include "BaseCamera.h"
#include "CameraParaForm.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "MessagePassing.h"

#include <QComboBox>
#include <QToolButton>
#include <QtTest>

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
    QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("btnOpen")), Qt::LeftButton);
    if (!MessagePassing::instance()->camera())
        return false;
    auto* scroll = main->findChild<QWidget*>(QStringLiteral("scrollContent"));
    return QTest::qWaitFor(
        [scroll] { return scroll->findChild<CameraParaForm*>(QString(), Qt::FindDirectChildrenOnly) != nullptr; },
        5000);
}
