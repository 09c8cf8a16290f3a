#include "MainWindow.h"

#include "MessagePassing.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QSettings>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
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
    m_pWidgetCenter->setStyleSheet(QStringLiteral("QWidget#widget_center{background-color:rgb(96,96,96);}"));
    setCentralWidget(central);

    setWindowTitle(QStringLiteral("ZELTORA"));
    const QRect available = QApplication::desktop()->availableGeometry(-1);
    resize(available.size());
    showMaximized();
    qDebug() << "availableGeometry________" << available.size();
    m_pWidgetRoot->resize(size());
    m_pWidgetCenter->resize(size());

    QSettings settings(QStringLiteral("./OtherSet.ini"), QSettings::IniFormat);
    bool ok = false;
    int language = settings.value(QStringLiteral("language"), 0).toInt(&ok);
    if (!ok || language < 0 || language > 2)
        language = 0;
    MessagePassing::instance()->setLanguage(language);
}

MainWindow::~MainWindow() = default;
