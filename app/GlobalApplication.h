#pragma once

#include <QApplication>

// Looks at every event before normal dispatch: Escape, Ctrl+Q, the wheel over
// the main panel's picture and, in scanner mode, every key press become hub signals.
class GlobalApplication : public QApplication
{
    Q_OBJECT

public:
    GlobalApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool routeKeyPress(QEvent* event);
    bool routeWheel(QObject* receiver, QEvent* event);
};
