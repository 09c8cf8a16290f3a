/*
 * Decides from its type name, and for one model its firmware version, whether a camera can feed
 * the composition pages, and shows any refusal in an error box.
 */
#include "CompositionCamera.h"

#include "BaseCamera.h"
#include "ErrorBox.h"
#include "UVCCamera_Q71.h"

QString compositionCameraRefusal(BaseCamera* camera)
{
    // A missing or network camera gets the advice to connect a USB camera.
    if (!camera || camera->isNetCamera())
        return languageText(QStringLiteral("此相机不支持该功能，请连接UVC相机。"),
                            QStringLiteral("This camera does not support this feature,try again UVC camera."),
                            QStringLiteral("此相機不支持該功能，請鏈接UVC相機。"));
    const QString type = camera->typeName();
    if (type == QLatin1String("UVCCamera_Q71")) {
        auto* q71 = qobject_cast<UVCCamera_Q71*>(camera);
        // A failed cast is treated like old firmware: versions up to 5 are refused, so 6 and later
        // pass.
        if (!q71 || q71->firmwareVersion() <= 5)
            return languageText(QStringLiteral("请升级相机到最新版本再试！"),
                                QStringLiteral("Please upgrade the camera to the lastest version and try again!"),
                                QStringLiteral("請升級相機到最新版本再試！"));
        return QString();
    }
    // These three models pass with no version check; every other type name gets the generic
    // refusal.
    if (type == QLatin1String("UVCCamera_Q75") || type == QLatin1String("UVCCamera_Q57")
        || type == QLatin1String("UVCCamera_Q73"))
        return QString();
    return languageText(QStringLiteral("此相机不支持该功能。"), QStringLiteral("This camera does not support this feature."),
                        QStringLiteral("此相機不支持該功能。"));
}

bool checkCompositionCamera(BaseCamera* camera)
{
    const QString refusal = compositionCameraRefusal(camera);
    if (refusal.isEmpty())
        return true;
    showErrorBox(nullptr, refusal);
    return false;
}
