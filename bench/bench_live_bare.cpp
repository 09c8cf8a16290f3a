// The bare Qt program bench_live times the program's start-up against: a
// QApplication showing one empty 800 x 600 widget, linked against Qt Widgets
// alone. Prints "shown" and the number of shared libraries loaded once the
// window is exposed, then leaves.

#include "LoadedLibraries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget widget;
    widget.resize(800, 600);
    widget.show();
    QElapsedTimer t;
    t.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    std::printf("shown %d\n", loadedLibraries());
    std::fflush(stdout);
    _exit(0);
}
