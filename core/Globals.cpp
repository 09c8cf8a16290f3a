/*
 * Holds two start-up globals, the interface size index and the Windows version, and the helpers
 * that choose them. A screen width maps to a size index and font size, and the operating system
 * maps to 7 or 10. A CJK font family gets installed substitutes, and X11 OpenGL integration is
 * turned off unless it is already set.
 */
#include "Globals.h"

#include <QFont>
#include <QOperatingSystemVersion>

int g_nResolutionType = 10;
int g_nWindowsVersion = 10;

ResolutionChoice resolutionForScreenWidth(int screenWidth)
{
    // The ratio is single precision while most limits are double: that is what
    // puts 2112 px into index 12 and 3264 px into index 18.
    const float ratio = float(screenWidth) / 1920.0f;
    // 1920 px gives ratio 1.0 and so {10, 15}; 2560 px gives about 1.333, past 1.3 but within 1.5,
    // so {14, 21}.
    if (ratio <= 1.1)
        return {10, 15};
    if (ratio <= 1.3)
        return {12, 18};
    if (ratio <= 1.5f)
        return {14, 21};
    if (ratio <= 1.7)
        return {16, 24};
    if (ratio <= 1.9)
        return {18, 27};
    return {20, 30};
}

int detectWindowsVersion()
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.type() == QOperatingSystemVersion::Windows && os < QOperatingSystemVersion::Windows10)
        return 7;
    return 10;
}

void installFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("FZLanTingHeiS-R-GB"),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                                QStringLiteral("Noto Sans SC")});
}

void useRasterOnly()
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}
