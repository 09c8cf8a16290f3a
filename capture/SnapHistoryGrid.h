#pragma once

#include <QFileInfo>
#include <QWidget>

class QLabel;

namespace Ui {
class SnapHistoryGrid;
}

// One tile of the image history: the picture's thumbnail under a banner with
// its file name, and a delete button shown while the mouse is over the tile.
// A click selects the tile and makes its picture the edit image; a second
// click unselects it. The tile never loads a picture itself: the panel's
// loaders set it on imageLabel() from their threads' results.
class SnapHistoryGrid : public QWidget
{
    Q_OBJECT

public:
    explicit SnapHistoryGrid(QWidget* parent = nullptr);
    ~SnapHistoryGrid() override;

    // The picture and its history index; shows the file name.
    void setImageFile(const QFileInfo& file, int index);
    QLabel* imageLabel() const;
    int index() const { return m_nIndex; }
    QFileInfo fileInfo() const { return m_fileInfo; }
    bool isSelected() const { return m_bSelected; }

    void select();
    void deselect();

    // The delete question: its text stays, the full path follows on a second line.
    static QString deleteQuestion(const QString& path);

    // Hover and click states, on the tile's own events; never consumes one.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void btnCloseClick();

signals:
    // A click selected this tile.
    void seclectSIGNAL();

private:
    void scaleToScreen();
    void setDark(bool dark);

    Ui::SnapHistoryGrid* ui = nullptr;
    int m_nIndex = -1;
    QFileInfo m_fileInfo;
    bool m_bSelected = false;
};
