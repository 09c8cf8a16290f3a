/*
 * Builds the frameless, maximized main window: a white root and a grey centre that holds the frame
 * form, with the MainWidget frame laid over the whole window. The constructor reads the language
 * from the settings file and schedules oneDealy. oneDealy calls discoverNetCameras, starts the
 * device watch, keeps the capture devices that have a designation, and hands them to
 * initMainWidget before showing the window. resizeEvent keeps the root and the main widget
 * covering the window after that.
 */
#include "MainWindow.h"
#include "DebugLog.h"
#include "SettingsFile.h"

#include "CaptureDevices.h"
#include "DeviceWatch.h"
#include "FrameForm.h"
#include "MainWidget.h"
#include "MessagePassing.h"
#include "NetCameras.h"
#include "UsbIdTable.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QTimer>
#include <QWindow>

namespace {
// The detection in oneDealy runs from a single-shot timer after this delay, so it happens after
// the constructor has returned and the event loop is running.
const int kDetectDelayMs = 35;
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    setWindowModality(Qt::ApplicationModal);
    resize(1024, 720);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    m_pWidgetRoot = new QWidget(central);
    m_pWidgetRoot->setObjectName(QStringLiteral("widget_root"));
    m_pWidgetRoot->setGeometry(0, 0, 1024, 720);
    m_pWidgetRoot->setMinimumSize(1024, 720);
    m_pWidgetRoot->setStyleSheet(QStringLiteral("QWidget#widget_root{\nbackground-color:rgb(255, 255, 255);\n}"));
    m_pWidgetCenter = new QWidget(m_pWidgetRoot);
    m_pWidgetCenter->setObjectName(QStringLiteral("widget_center"));
    m_pWidgetCenter->setGeometry(0, 0, 1024, 650);
    m_pWidgetCenter->setMouseTracking(false);
    m_pWidgetCenter->setAutoFillBackground(false);
    setCentralWidget(central);

    setWindowTitle(QStringLiteral("ZELTORA"));
    setWindowFlags(Qt::FramelessWindowHint);

    const QRect available = QApplication::desktop()->availableGeometry(-1);
    resize(available.size());
    // The native window now, shown only when the main widget is ready: a window
    // shown and hidden at once gets a focus request after it is gone (an X error).
    setWindowState(windowState() | Qt::WindowMaximized);
    winId();
    qCDebug(lcZeltora) << "availableGeometry________" << available.size();
    // The application object routes wheel events that arrive over the main
    // widget's window by this name; here that window is this one.
    if (windowHandle())
        windowHandle()->setObjectName(QStringLiteral("MianWidgetWindow"));
    m_pWidgetRoot->resize(size());

    m_pFrameForm = new FrameForm(m_pWidgetCenter);
    m_pFrameForm->resize(m_pWidgetCenter->size());
    m_pFrameForm->show();

    SettingsFile settings(QStringLiteral("./OtherSet.ini"));
    bool ok = false;
    // A value that cannot be read, or that falls outside 0 to 2, falls back to 0. For example, a
    // stored "5" gives language 0.
    int language = settings.value(QStringLiteral("language"), 0).toInt(&ok);
    if (!ok || language < 0 || language > 2)
        language = 0;
    MessagePassing::instance()->setLanguage(language);

    hide();

    // The main widget is a child of the window itself, not of the central widget, so it covers the
    // whole window. It stays hidden until initMainWidget shows it.
    m_pMainWidget = new MainWidget(this);
    m_pMainWidget->setGeometry(rect());
    m_pMainWidget->hide();

    m_pWidgetCenter->setStyleSheet(QStringLiteral("QWidget#widget_center{background-color:rgb(96,96,96);}"));

    QTimer::singleShot(kDetectDelayMs, this, &MainWindow::oneDealy);
}

MainWindow::~MainWindow() = default;

// A device is kept only when its name maps to a non-empty designation. Each index is the device's
// position in deviceNames, so devices [A, B, C] with only C known give one name and the index list
// [2].
void MainWindow::detectCameras(const QStringList& deviceNames, QStringList* names, QList<int>* indexes)
{
    for (int i = 0; i < deviceNames.size(); ++i) {
        const QString designation = designationForDeviceName(deviceNames.at(i));
        if (designation.isEmpty())
            continue;
        names->append(designation);
        indexes->append(i);
    }
}

void MainWindow::oneDealy()
{
    discoverNetCameras();

    m_pDeviceWatch = new DeviceWatch(usbDeviceIds(), this);
    if (m_pDeviceWatch->start())
        qCDebug(lcZeltora) << "注册成功";
    else
        qCDebug(lcZeltora) << "注册失败";

    QStringList names;
    QList<int> indexes;
    detectCameras(CaptureDevices().names(), &names, &indexes);

    // The frame form is passed as the cameras' parent. The main widget is initialised before
    // showMaximized, so the window first appears with its frame ready.
    m_pMainWidget->initMainWidget(names, indexes, m_pFrameForm);
    showMaximized();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // After each resize, the root widget takes the window's size and the main widget takes its
    // full rect.
    if (m_pWidgetRoot)
        m_pWidgetRoot->resize(size());
    if (m_pMainWidget)
        m_pMainWidget->setGeometry(rect());
}

#include "moc_MainWindow.cpp"
