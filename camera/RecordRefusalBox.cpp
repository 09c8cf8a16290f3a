/*
 * Turns the refusal kind that the camera kept from its failed start into the matching box. A
 * folder refusal shows the save-failed box with the camera's reason. Busy and no-recorder get
 * their own texts in three languages. Too little room falls through to the shared disk-space box.
 */
#include "RecordRefusalBox.h"

#include "BaseCamera.h"
#include "ErrorBox.h"

#include <QMessageBox>
#include <QString>

void showRecordRefusalBox(BaseCamera* camera, const QString& file)
{
    // A folder that cannot take the file is named with the system's reason;
    // the disk-space text is for too little room only.
    switch (camera->recordRefusalKind()) {
    case BaseCamera::RecordRefusal::Folder:
        showSaveFailedBox(nullptr, file, camera->recordRefusal());
        return;
    case BaseCamera::RecordRefusal::Busy:
        showErrorBox(nullptr, languageText(QStringLiteral("上一段录像仍在保存，请稍后再试。"),
                                           QStringLiteral("The last recording is still being saved, please try again in a moment."),
                                           QStringLiteral("上一段錄像仍在保存，請稍後再試。")));
        return;
    case BaseCamera::RecordRefusal::NoRecorder:
        showErrorBox(nullptr, languageText(QStringLiteral("此相机无法录像！"), QStringLiteral("This camera cannot record!"),
                                           QStringLiteral("此相機無法錄像！")));
        return;
    case BaseCamera::RecordRefusal::NoRoom:
        // NoRoom breaks out of the switch instead of returning, so it is the only case that
        // reaches the low-space box below.
        break;
    }
    showLowSpaceBox();
}

void showLowSpaceBox()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"),
                    languageText(QStringLiteral("磁盘空间不足！"), QStringLiteral("not enough disk space!"),
                                 QStringLiteral("磁盤空間不足！")),
                    QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // Application-modal, so no other window takes input until the user dismisses the box.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
