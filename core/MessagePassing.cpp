#include "MessagePassing.h"
#include "DebugLog.h"
#include "SettingsFile.h"

#include "AppFolder.h"
#include "ErrorBox.h"
#include "FlatField.h"
#include "Globals.h"
#include "ImageFiles.h"
#include "ImageHistory.h"
#include "StyleSheets.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QSet>
#include <QTimer>

#include <opencv2/imgproc.hpp>

#include <mutex>

namespace {
constexpr int kGunQuietMs = 500;

// The "Error" box for the history file when a change of it gave a reason, on
// the GUI thread: writers change the history from theirs.
void tellHistoryStoreFailure(const ImageHistory& history, const QString& reason)
{
    if (!reason.isEmpty())
        postSaveFailedBox(history.storeFile(), reason);
}
} // namespace

MessagePassing* MessagePassing::instance()
{
    // The first call comes from main() before any other thread exists.
    static MessagePassing* hub = new MessagePassing;
    return hub;
}

MessagePassing::MessagePassing()
    : QObject(nullptr)
{
    // Arguments of signals that writer threads raise, delivered queued.
    qRegisterMetaType<QImage*>("QImage*");
    qRegisterMetaType<QList<QString>>("QList<QString>");
    // Through Qt's own queue, which copies the texts: a functor posted from
    // the writer's thread would share them with this one unseen by the
    // thread checker.
    connect(this, &MessagePassing::saveFailedBoxSIGNAL, this,
            [](const QString& file, const QString& reason) { showSaveFailedBox(nullptr, file, reason); },
            Qt::QueuedConnection);

    m_pHistory = std::make_unique<ImageHistory>(QStringLiteral("."));
    // A history file that can't be written now is logged, not shown: a box
    // this early comes up before the main window, which is application-modal
    // too and, shown after it, would block it. The first change of the
    // history that can't be written shows it.
    m_pHistory->compact();
    loadYinYing();
    createExportFolders();
}

MessagePassing::~MessagePassing() = default;

void MessagePassing::loadYinYing()
{
    const QString file = appFolder() + QStringLiteral("/pinjie/YinYingData.bmp");
    if (!QFileInfo::exists(file))
        return;
    const cv::Mat grey = FlatField::readGainPicture(file);
    const cv::Mat gain = FlatField::gainFromGrey(grey);
    std::lock_guard<std::mutex> lock(m_mutexYinYing);
    m_matYinYing = gain;
    m_matYinYingSized = cv::Mat();
    m_bYinYingLoaded = !m_matYinYing.empty();
}

void MessagePassing::armYinYing(const cv::Mat& gain)
{
    if (gain.empty() || gain.type() != CV_32FC1)
        return;
    // Our own copy, complete before anyone can see it; readers keep the map
    // they took even when the next one replaces it.
    const cv::Mat map = gain.clone();
    std::lock_guard<std::mutex> lock(m_mutexYinYing);
    m_matYinYing = map;
    m_matYinYingSized = cv::Mat();
    m_bYinYingLoaded = true;
}

cv::Mat MessagePassing::yinYingFor(QSize frame)
{
    std::lock_guard<std::mutex> lock(m_mutexYinYing);
    if (!m_bYinYingLoaded || m_matYinYing.empty() || frame.isEmpty())
        return cv::Mat();
    if (m_matYinYing.cols == frame.width() && m_matYinYing.rows == frame.height())
        return m_matYinYing;
    // A reference taken at another resolution of the same camera (4K for
    // 1080p stitching) still fits once resampled; other shapes do not.
    if (qint64(m_matYinYing.cols) * frame.height() != qint64(m_matYinYing.rows) * frame.width())
        return cv::Mat();
    if (m_matYinYingSized.cols != frame.width() || m_matYinYingSized.rows != frame.height()) {
        cv::Mat sized;
        const bool shrink = frame.width() < m_matYinYing.cols;
        cv::resize(m_matYinYing, sized, cv::Size(frame.width(), frame.height()), 0.0, 0.0,
                   shrink ? cv::INTER_AREA : cv::INTER_LINEAR);
        m_matYinYingSized = sized;
    }
    return m_matYinYingSized;
}

void MessagePassing::createExportFolders()
{
    // Created even when the panels' export paths point elsewhere; failures are
    // left to the folder services, which create missing folders again on use.
    const QString root = appFolder() + QStringLiteral("/Export");
    QDir dir;
    if (!dir.exists(root))
        dir.mkdir(root);
    for (const char* sub : {"/Image", "/Video", "/File"}) {
        const QString path = root + QLatin1String(sub);
        if (!dir.exists(path))
            dir.mkdir(path);
    }
}

void MessagePassing::setLanguage(int language)
{
    m_nLanguage = language;
    emit changeLanguageSIGNAL(language);
}

void MessagePassing::setVideoState(bool on)
{
    m_bVideoState = on;
    emit setVideoStateSIGNAL(on);
}

void MessagePassing::setAEState(bool on)
{
    m_bAEState = on;
    emit setAEStateSIGNAL();
}

void MessagePassing::setIsCameraMode(bool on)
{
    m_bIsCameraMode = on;
    emit setIsCameraModeSIGNAL(on);
}

void MessagePassing::setEditImage(const QString& path)
{
    m_strEditImage = path;
    emit setEditImageSIGNAL(path);
}

QString MessagePassing::toolButtonStyle() const { return StyleSheets::toolButton(g_nResolutionType); }
QString MessagePassing::pushButtonStyle() const { return StyleSheets::pushButton(g_nResolutionType); }
QString MessagePassing::comboBoxStyle() const { return StyleSheets::comboBox(g_nResolutionType); }
QString MessagePassing::checkBoxStyle() const { return StyleSheets::checkBox(g_nResolutionType); }
QString MessagePassing::radioButtonStyle() const { return StyleSheets::radioButton(g_nResolutionType); }
QString MessagePassing::lineEditStyle() const { return StyleSheets::lineEdit(g_nResolutionType); }
QString MessagePassing::spinBoxStyle() const { return StyleSheets::spinBox(g_nResolutionType); }
QString MessagePassing::sliderStyle() const { return StyleSheets::slider(g_nResolutionType); }

QString MessagePassing::exportFolder(QSettings* settings, const QString& key, const QString& defaultFolder)
{
    if (!settings)
        return defaultFolder;
    const QString stored = settings->value(key).toString();
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    // With its parents: an Export folder deleted while the program runs must
    // not make every later save fail.
    QDir().mkpath(defaultFolder);
    if (stored.isEmpty()) {
        settings->setValue(key, defaultFolder);
        settings->sync();
    } else {
        // A folder on a drive that is away now comes back with the drive: the
        // session uses the default, the file keeps the operator's choice until
        // another is made.
        static std::mutex loggedMutex;
        static QSet<QString> logged;
        std::lock_guard<std::mutex> lock(loggedMutex);
        const QString id = settings->fileName() + QLatin1Char('\n') + key + QLatin1Char('\n') + stored;
        if (!logged.contains(id)) {
            logged.insert(id);
            qWarning().noquote() << "[Hub] folder" << stored << "of" << key << "in" << settings->fileName()
                                 << "is not there; using" << defaultFolder << "for now";
        }
    }
    return defaultFolder;
}

QString MessagePassing::imgPath(QSettings* settings) const
{
    return exportFolder(settings, QStringLiteral("imgPath"), appFolder() + QStringLiteral("/Export/Image"));
}

QString MessagePassing::videoPath(QSettings* settings) const
{
    return exportFolder(settings, QStringLiteral("videoPath"), appFolder() + QStringLiteral("/Export/Video"));
}

QString MessagePassing::xlsPath(QSettings* settings) const
{
    return exportFolder(settings, QStringLiteral("xlsPath"), appFolder() + QStringLiteral("/Export/File"));
}

void MessagePassing::addImageHistory(const QString& path)
{
    QString why;
    const int n = m_pHistory->add(path, &why);
    tellHistoryStoreFailure(*m_pHistory, why);
    if (n >= 0)
        emit addImageHistorySIGNAL(n, path);
}

int MessagePassing::addImageHistory(const QString& path, const QImage& picture)
{
    const QImage thumbnail = picture.isNull() ? QImage()
                                              : picture.scaled(528, 297, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QString why;
    QString storeWhy;
    const int n = m_pHistory->addWithThumbnail(path, thumbnail, &why, &storeWhy);
    if (!why.isEmpty()) {
        // The picture is saved and listed, only its thumbnail is missing. The
        // box belongs on the GUI thread; callers are writer threads too.
        const QString file = QDir::cleanPath(QFileInfo(m_pHistory->thumbnailPath(n)).absoluteFilePath());
        postSaveFailedBox(file, why);
    }
    // The picture stays where it was saved, and listed for the session.
    tellHistoryStoreFailure(*m_pHistory, storeWhy);
    if (n >= 0)
        emit addImageHistorySIGNAL(n, path);
    return n;
}

void MessagePassing::removeImageHistory(int index, const QString& path)
{
    QString why;
    m_pHistory->remove(index, path, &why);
    tellHistoryStoreFailure(*m_pHistory, why);
    emit removeImageHistorySIGNAL(index);
}

int MessagePassing::imageHistoryCount() const
{
    return m_pHistory->count();
}

QString MessagePassing::imageHistoryPath(int index) const
{
    return m_pHistory->path(index);
}

void MessagePassing::setGunMode(int mode)
{
    m_nGunMode = mode;
    if (mode != 0)
        m_bGunInputOpen = true;
}

QChar MessagePassing::gunCharacter(int key)
{
    const int c = key & 0xFF;
    if (c >= '0' && c <= '9')
        return QChar(c);
    if (c < 128) {
        if (c >= 'A' && c <= 'Z')
            return QChar(c);
        if (c >= 'a' && c <= 'z')
            return QChar(c - 'a' + 'A');
        return QChar();
    }
    const QChar ch = QChar::fromLatin1(char(c));
    if (ch.isNumber())
        return ch;
    if (ch.isLetter())
        return ch.toUpper();
    return QChar();
}

void MessagePassing::appendGunKey(int key)
{
    if (!m_bGunInputOpen || m_nGunMode == 0)
        return;
    const QChar ch = gunCharacter(key);
    if (!ch.isNull())
        m_strGunCode.append(ch);
    // Each key disarms the delivery queued by the key before it, so only the
    // last timer of a burst delivers, 500 ms after the last key.
    if (!m_listGunTasks.isEmpty())
        m_listGunTasks.last() = [] {};
    m_listGunTasks.append([this] { deliverGunCode(); });
    QTimer::singleShot(kGunQuietMs, this, &MessagePassing::GunReturn);
}

void MessagePassing::GunReturn()
{
    if (m_listGunTasks.isEmpty())
        return;
    const std::function<void()> task = m_listGunTasks.takeFirst();
    task();
}

void MessagePassing::deliverGunCode()
{
    if (!m_strGunCode.isEmpty()) {
        if (m_nGunMode == 1)
            emit GunReturnSIGNAL(m_strGunCode);
        else if (m_nGunMode == 2)
            emit GunReturnVideoSIGNAL(m_strGunCode);
    }
    m_strGunCode.clear();
    m_bGunInputOpen = true;
}

void MessagePassing::initPinJieData(QSize frame, QSize blend)
{
    qCDebug(lcZeltora) << "initPinJieData___" << frame << blend;
    m_matPinJieMask = FlatField::blendMask(frame.width(), frame.height(), blend.width(), blend.height());
    m_matPinJieMask2 = FlatField::halfMask(m_matPinJieMask);
}

bool MessagePassing::postProcessSnapshot(QString& path, int type, const QString& writtenFile)
{
    if (type != 2 && type != 5 && type != 8 && type != 9)
        return false;

    // Exactly the file the producer wrote, never an older one of the same name.
    QImage image = readPictureFile(writtenFile);
    if (image.isNull())
        return false;
    if (type != 5)
        QFile::remove(writtenFile);

    image.setDotsPerMeterX(12401);
    image.setDotsPerMeterY(12401);
    switch (type) {
    case 2:
        path += QStringLiteral(".jpg");
        image = image.scaledToWidth(1920, Qt::FastTransformation);
        break;
    case 5:
        path += QLatin1Char('.') + suffixOf(writtenFile);
        break;
    default:
        path += QStringLiteral(".%1").arg(m_strImgType);
        break;
    }
    startRelay(image, type, path);
    return true;
}

void MessagePassing::startRelay(const QImage& image, int type, const QString& path)
{
    {
        std::lock_guard<std::mutex> lock(m_relayMutex);
        if (m_bRelayBusy) {
            m_listPendingRelays.append({image, type, path});
            return;
        }
        m_bRelayBusy = true;
        m_image = image;
    }
    emit saveItemSIGNAL(&m_image, type, path);
}

void MessagePassing::saveItemImage(int type, const QString& path)
{
    if (type == 2 || type == 5) {
        QString why;
        if (saveImageFile(m_image, path, suffixOf(path).toLatin1(), 100, &why)) {
            if (type == 2)
                emit exportImageSIGNAL();
            else
                emit imageModeSaveSIGNAL();
        } else if (type == 2) {
            // A private picture: the export that asked names its own file.
            emit exportImageFailedSIGNAL(path, why);
        } else {
            showSaveFailedBox(nullptr, path, why);
        }
    } else if (type == 8 || type == 9) {
        SettingsFile settings(QStringLiteral("./CameraSet.ini"));
        const bool autoName = settings.value(QStringLiteral("isAutoName"), true).toBool();
        emitSaveImageByFileDialog(m_image.copy(), path, autoName);
        emit removeIconCameraSIGNAL();
    }

    // Hand the working image to the next relay, if one waits.
    PendingRelay next;
    {
        std::lock_guard<std::mutex> lock(m_relayMutex);
        if (m_listPendingRelays.isEmpty()) {
            m_bRelayBusy = false;
            return;
        }
        next = m_listPendingRelays.takeFirst();
        m_image = next.image;
    }
    emit saveItemSIGNAL(&m_image, next.type, next.path);
}

#include "moc_MessagePassing.cpp"
