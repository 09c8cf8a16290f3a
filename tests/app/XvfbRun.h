#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "Globals.h"
#include "TestGroup.h"

#include <cstdio>

// Tests that must see a real X server (the window system's grabs, exposure,
// the program's own window) call this first in main(): without a display it
// runs the same executable again under Xvfb and returns that run's exit code;
// on a display it returns -1 and the caller runs its tests in this process.
// The run under Xvfb is on a screen of the given size, with no time limit of
// its own: ctest's limit ends it, and the processes it started with it.
inline int rerunUnderXvfb(int argc, char** argv, const char* screen = "1920x1080")
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return -1;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) {
        std::printf("SKIP: no X display and no xvfb-run\n");
        return 0;
    }
    QStringList args{QStringLiteral("-a"), QStringLiteral("-s"),
                     QStringLiteral("-screen 0 %1x24").arg(QLatin1String(screen))};
    args << testSelfCommand(argv[0]);
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    qputenv("QT_QPA_PLATFORM", "xcb");
    // As the program starts: without the window system's OpenGL, whose
    // driver leaks at exit on some machines, which the leak checker reports.
    useRasterOnly();
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(xvfb, args);
    if (!run.waitForFinished(-1))
        return 1;
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
}
