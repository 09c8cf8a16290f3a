#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class HistoryPictureLoader;
class SnapHistoryGrid;
class ThreadHistory;

namespace Ui {
class SnapHistory;
}

// "Recently Photos": the pictures of the hub's image history as a column of
// tiles, newest on top, in the main widget's right-hand pane. A rebuild shows
// the 50 newest entries with their thumbnails loaded by ThreadHistory; a
// picture added while the program runs goes on top, read by a loader of its
// own. No picture is decoded on the GUI thread.
class SnapHistory : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxRebuildTiles = 50;
    static constexpr int kTileGap = 10;

    explicit SnapHistory(QWidget* parent = nullptr);
    // Stops the loaders and waits for them before the tiles go.
    ~SnapHistory() override;

    // After a camera has been opened: fills the parent and rebuilds.
    void initHistory();
    // Re-centres every tile in the container, keeping its height.
    void centerTiles();
    void rebuildTiles();
    void stopLoader();

    // The tiles shown, top to bottom (tiles waiting for deletion are not listed).
    QList<SnapHistoryGrid*> tiles() const { return m_listTiles; }
    ThreadHistory* loader() const { return m_threadHistory; }
    HistoryPictureLoader* pictureLoader() const { return m_pictureLoader; }

public slots:
    void changeLanguageSLOT(int language);
    void addImageHistorySLOT(int index, QString path);
    void removeImageHistorySLOT(int index);
    void seclectSLOT();

private:
    void scaleToScreen();
    void initTexts();
    SnapHistoryGrid* newTile(int index, const QString& path);
    int tileX(const QWidget* tile) const;
    // Deletion is deferred; the tile is out of the list and out of sight at once.
    void dropTile(SnapHistoryGrid* tile);
    void growContent(int height);

    Ui::SnapHistory* ui = nullptr;
    QMap<QString, QStringList> m_mapText;
    ThreadHistory* m_threadHistory = nullptr;
    HistoryPictureLoader* m_pictureLoader = nullptr;
    QList<SnapHistoryGrid*> m_listTiles;
};
