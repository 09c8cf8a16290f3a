#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class QThread;
class QWidget;

// Export of a fused picture, shared by the depth-of-field pages: the folder
// kept under "imgPath" in "./JingShenForm.ini", the dialogs, and the writing of
// the picture with its thumbnail and history entry away from the GUI thread.
namespace fusionexport {

QString settingsFile();
// The export folder; a missing or unusable one is replaced by the default and written back.
QString exportFolder();
// Folder dialog; a chosen folder is stored under "imgPath". Returns it, or an empty string.
QString chooseFolder(QWidget* parent);
// Save dialog in the export folder proposing "CompositeImage.jpg". Returns the
// chosen file, or an empty string when cancelled.
QString chooseFile(QWidget* parent);

} // namespace fusionexport

// Writes pictures as JPEG (quality 100, whatever the file's extension) on
// threads of their own; a written picture gets its thumbnail and image-history
// entry. The destructor waits for writes under way.
class FusionPictureWriter : public QObject
{
    Q_OBJECT

public:
    explicit FusionPictureWriter(QObject* parent = nullptr);
    ~FusionPictureWriter() override;

    void write(const QImage& picture, const QString& path);
    bool isWriting() const { return !m_listThreads.isEmpty(); }

signals:
    // On the owner's thread once the write has ended; reason is the system's
    // when it failed (nothing was recorded then).
    void written(QString path, bool ok, QString reason);

private:
    QList<QThread*> m_listThreads;
};
