/*
 * Keeps the export folder of the depth-of-field pages in their settings file and writes fused
 * pictures on worker threads. chooseFolder stores the picked folder as soon as it is chosen, and
 * chooseFile opens in the folder that exportFolder reads through the hub. FusionPictureWriter
 * lists each thread from start until its finished signal. At that point the thread is dropped from
 * the list and the outcome is emitted on the writer's thread. The destructor waits for any thread
 * still listed.
 */
#include "FusionExport.h"

#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SettingsFile.h"

#include <QFileDialog>
#include <QThread>

#include <memory>

namespace fusionexport {

QString settingsFile()
{
    return QStringLiteral("./JingShenForm.ini");
}

QString exportFolder()
{
    SettingsFile settings(settingsFile());
    return MessagePassing::instance()->imgPath(&settings);
}

QString chooseFolder(QWidget* parent)
{
    QFileDialog dialog(parent, QString(), QString(), QString());
    dialog.setFileMode(QFileDialog::Directory);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString folder = dialog.selectedFiles().first();
    SettingsFile settings(settingsFile());
    settings.setValue(QStringLiteral("imgPath"), folder);
    settings.sync();
    return folder;
}

QString chooseFile(QWidget* parent)
{
    const QString folder = exportFolder();
    QFileDialog dialog(parent, QStringLiteral("保存文件"), folder, QStringLiteral("JPG(*.jpg)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Giving the full path proposes both the folder and the file name in the dialog.
    dialog.selectFile(folder + QStringLiteral("/CompositeImage.jpg"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace fusionexport

FusionPictureWriter::FusionPictureWriter(QObject* parent)
    : QObject(parent)
{
}

FusionPictureWriter::~FusionPictureWriter()
{
    // Deleting a QThread that is still running is fatal in Qt, so each write under way is waited
    // for first.
    for (QThread* t : m_listThreads) {
        t->wait();
        delete t;
    }
}

void FusionPictureWriter::write(const QImage& picture, const QString& path)
{
    struct Outcome
    {
        bool ok = false;
        QString reason;
    };
    // Shared between the worker and the finished handler, so the result outlives the worker's
    // lambda until the handler reads it.
    auto outcome = std::make_shared<Outcome>();
    QThread* thread = QThread::create([picture, path, outcome] {
        outcome->ok = saveImageFile(picture, path, "jpg", 100, &outcome->reason);
        // Only a picture that is really there enters the history.
        if (outcome->ok)
            MessagePassing::instance()->addImageHistory(path, picture);
    });
    m_listThreads.append(thread);
    // With this as context the handler runs on the writer's thread. Removing the thread here keeps
    // the destructor from waiting on, or deleting, a thread already scheduled for deleteLater.
    connect(thread, &QThread::finished, this, [this, thread, path, outcome] {
        m_listThreads.removeOne(thread);
        thread->deleteLater();
        emit written(path, outcome->ok, outcome->reason);
    });
    thread->start();
}

#include "moc_FusionExport.cpp"
