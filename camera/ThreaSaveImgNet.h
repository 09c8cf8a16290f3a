#pragma once

#include <QImage>
#include <QString>
#include <QThread>

// A network camera's snapshot: reads back the picture the camera SDK wrote,
// removes that file and hands the picture to the main widget's save step.
// One per snapshot; deletes itself when done.
class ThreaSaveImgNet : public QThread
{
    Q_OBJECT

public:
    explicit ThreaSaveImgNet(QObject* parent = nullptr);
    ~ThreaSaveImgNet() override;

    void startSave(const QString& path, int type, bool autoName);

protected:
    void run() override;

private:
    QImage m_image;
    QString m_strPath;
    int m_nType = 0;
    bool m_bAutoName = true;
    QString m_strImgType;
};
