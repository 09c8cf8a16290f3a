#pragma once

#include <QList>
#include <QMainWindow>
#include <QStringList>

class DeviceWatch;
class FrameForm;
class MainWidget;
class QWidget;

// The program's one top-level window: holds the picture area in its picture
// widget "widget_center", the main widget over its whole area, and watches for
// a recognised camera being unplugged and plugged in again.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The recognised cameras among capture device names, in listing order:
    // their designations and their positions in the listing.
    static void detectCameras(const QStringList& deviceNames, QStringList* names, QList<int>* indexes);

    QWidget* pictureWidget() const { return m_pWidgetCenter; }
    FrameForm* frameForm() const { return m_pFrameForm; }
    MainWidget* mainWidget() const { return m_pMainWidget; }
    DeviceWatch* deviceWatch() const { return m_pDeviceWatch; }

private slots:
    // Once, 35 ms after construction: discovery, device watch, detection.
    void oneDealy();

protected:
    // The main widget and the root widget always cover the whole window.
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_pWidgetRoot = nullptr;
    QWidget* m_pWidgetCenter = nullptr;
    FrameForm* m_pFrameForm = nullptr;
    MainWidget* m_pMainWidget = nullptr;
    DeviceWatch* m_pDeviceWatch = nullptr;
};
