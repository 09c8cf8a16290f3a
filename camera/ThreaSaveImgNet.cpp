/*
 * Finds the picture a network camera's SDK saved for a snapshot, loads it, deletes that file and
 * passes a copy to the hub's file-dialog step. startSave() records the request and starts run().
 * The finished signal then deletes the object, so each instance serves one snapshot.
 */
#include "ThreaSaveImgNet.h"
#include "DebugLog.h"

#include "ImageFiles.h"
#include "MessagePassing.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

ThreaSaveImgNet::ThreaSaveImgNet(QObject* parent)
    : QThread(parent)
{
    // The SDK's thread has no event loop: be deleted by the GUI thread's.
    if (!parent && QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

ThreaSaveImgNet::~ThreaSaveImgNet()
{
    // Blocks until run() has returned, so the image is not freed while run() still uses it.
    wait();
    qCDebug(lcZeltora) << "~ThreaSaveImgNet";
}

void ThreaSaveImgNet::startSave(const QString& path, int type, bool autoName)
{
    m_strPath = path;
    m_nType = type;
    m_bAutoName = autoName;
    // The image type is taken when the save starts, not when run() executes.
    m_strImgType = MessagePassing::instance()->m_strImgType;
    start();
}

void ThreaSaveImgNet::run()
{
    // The SDK wrote the file at the path itself or with a format's suffix.
    QString file;
    // Candidates are tried in this order, and the first that exists and decodes is used. If none
    // does, nothing is removed or emitted.
    for (const QString& candidate : {m_strPath, m_strPath + QStringLiteral(".jpg"), m_strPath + QStringLiteral(".bmp"),
                                     m_strPath + QStringLiteral(".png"), m_strPath + QStringLiteral(".tiff")}) {
        if (!QFileInfo::exists(candidate))
            continue;
        m_image = readPictureFile(candidate);
        if (!m_image.isNull()) {
            file = candidate;
            break;
        }
    }
    if (file.isEmpty())
        return;
    QFile::remove(file);

    m_image.setDotsPerMeterX(12401);
    m_image.setDotsPerMeterY(12401);
    const QString path = m_strPath + QLatin1Char('.') + m_strImgType;
    MessagePassing* hub = MessagePassing::instance();
    // Types 0 and 1 keep the auto-name choice and remove the camera icon. Type 10 is always
    // auto-named and leaves the icon. Any other type does nothing further with the picture.
    if (m_nType == 0 || m_nType == 1) {
        hub->emitSaveImageByFileDialog(m_image.copy(), path, m_bAutoName);
        hub->emitRemoveIconCamera();
    } else if (m_nType == 10) {
        hub->emitSaveImageByFileDialog(m_image.copy(), path, true);
    }
}

#include "moc_ThreaSaveImgNet.cpp"
