#include "AppFolder.h"
#include "DebugLog.h"
#include "CaptureDevices.h"
#include "GlobalApplication.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MessagePassing.h"
#include "NetCamera.h"
#include "PinJieForm.h"
#include "TemplateFiles.h"
#include "ThreadVideo.h"
#include "UVCCamera.h"

#include <QDebug>
#include <QDesktopWidget>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char** argv)
{
    useRasterOnly();
    GlobalApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("zeltora"));
    QCoreApplication::setApplicationName(QStringLiteral("zeltora"));

    // Every setting is read relative to the data folder: it must be ready
    // before the hub reads the image history.
    QString error;
    if (!prepareAppFolder(&error)) {
        // Also for whoever started it headless or from a script, where no box is seen.
        std::fprintf(stderr, "Error: %s\n", error.toLocal8Bit().constData());
        std::fflush(stderr);
        QMessageBox::critical(nullptr, QStringLiteral("Error"), error);
        return 1;
    }
    installFontSubstitutions();
    // The shipped templates, where the operator has none of that name yet.
    templatefiles::installDefaultTemplates();
    // The stitching page's tip pictures, where missing.
    PinJieForm::installTipPictures();

    MessagePassing::instance();
    // Qt's dialogs follow the language the main window reads from the settings.
    app.followLanguage();

    const ResolutionChoice choice = resolutionForScreenWidth(QApplication::desktop()->screenGeometry(-1).width());
    g_nResolutionType = choice.sizeIndex;
    QFont font = QApplication::font();
    font.setPixelSize(choice.fontPixelSize);
    QApplication::setFont(font);
    qCDebug(lcZeltora) << "g_nResolutionType:" << g_nResolutionType;

    g_nWindowsVersion = detectWindowsVersion();

    // USB cameras open their devices through the one device listing.
    UVCCamera::setCaptureFactory(&createCaptureDevice);
    // Recordings are refused until the cameras have a recorder to create.
    UVCCamera::setRecorderFactory([]() -> VideoRecorder* { return new ThreadVideo; });
    NetCamera::setRecorderFactory([]() -> VideoRecorder* { return new ThreadVideo; });

    MainWindow window;
    return app.exec();
}
