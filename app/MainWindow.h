#pragma once

#include <QMainWindow>

class QWidget;

// The program's one top-level window.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

private:
    QWidget* m_pWidgetRoot = nullptr;
    QWidget* m_pWidgetCenter = nullptr;
};
