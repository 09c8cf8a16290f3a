/*
 * Shows the hub's image history as a column of tiles in a scroll area, newest at the top. A
 * rebuild stops, waits for and resets the thumbnail thread, drops every tile, then makes tiles for
 * the newest entries and queues each one's thumbnail on that thread. Additions and removals from
 * the hub arrive as signals and shift the existing tiles instead of rebuilding. A tile's image
 * label is marked removed with the loaders before the tile is dropped, and a tile's select signal
 * deselects every other tile.
 */
#include "SnapHistory.h"
#include "ui_SnapHistory.h"

#include "Globals.h"
#include "HistoryPictureLoader.h"
#include "MessagePassing.h"
#include "SnapHistoryGrid.h"
#include "TextFit.h"
#include "ThreadHistory.h"

#include <QFileInfo>
#include <QLabel>

namespace {

const QString kSideLine = QStringLiteral("QWidget{background:url(:/res/MeasureForm/line.png);}");

// The resolution index is read as tenths and the result is truncated: 205 at index 15 gives about
// 307.5, kept as 307.
int scaledTrunc(int value)
{
    return int(float(value) * float(g_nResolutionType) * 0.1f);
}

} // namespace

SnapHistory::SnapHistory(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::SnapHistory)
    , m_threadHistory(new ThreadHistory(this))
    , m_pictureLoader(new HistoryPictureLoader(this))
{
    ui->setupUi(this);
    scaleToScreen();
    ui->widgetLeft->setStyleSheet(kSideLine);
    ui->widgetRight->setStyleSheet(kSideLine);
    initTexts();

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &SnapHistory::changeLanguageSLOT);
    connect(hub, &MessagePassing::addImageHistorySIGNAL, this, &SnapHistory::addImageHistorySLOT);
    connect(hub, &MessagePassing::removeImageHistorySIGNAL, this, &SnapHistory::removeImageHistorySLOT);
    changeLanguageSLOT(hub->language());
}

// The thumbnail thread is waited for before the picture loader and the form are deleted.
SnapHistory::~SnapHistory()
{
    stopLoader();
    m_threadHistory->wait();
    delete m_pictureLoader;
    m_pictureLoader = nullptr;
    delete ui;
}

void SnapHistory::scaleToScreen()
{
    resize(scaledTrunc(width()), scaledTrunc(height()));
    ui->widgetTitle->setMinimumHeight(scaledTrunc(ui->widgetTitle->minimumHeight()));
    ui->widgetTitle->setMaximumHeight(scaledTrunc(ui->widgetTitle->maximumHeight()));
    ui->scrollContent->setMinimumWidth(scaledTrunc(280));
}

void SnapHistory::initTexts()
{
    m_mapText.insert(QStringLiteral("labTitle"),
                     {QStringLiteral("最近拍摄"), QStringLiteral("Recently Photos"), QStringLiteral("最近拍攝")});
}

// The index picks from the title texts in their stored order (simplified Chinese, English,
// traditional Chinese); an index outside them leaves the title as it is.
void SnapHistory::changeLanguageSLOT(int language)
{
    const QStringList texts = m_mapText.value(QStringLiteral("labTitle"));
    if (language < 0 || language >= texts.size())
        return;
    ui->labTitle->setText(texts.at(language));
    TextFit::fitTexts(this);
}

void SnapHistory::initHistory()
{
    if (QWidget* area = parentWidget()) {
        move(0, 0);
        resize(area->size());
    }
    ui->widgetContent->setVisible(true);
    rebuildTiles();
}

// Centres horizontally: content 420 wide and a tile 400 wide give x = 10.
int SnapHistory::tileX(const QWidget* tile) const
{
    return (ui->scrollContent->width() - tile->width()) / 2;
}

void SnapHistory::centerTiles()
{
    for (SnapHistoryGrid* tile : qAsConst(m_listTiles))
        tile->move(tileX(tile), tile->y());
}

void SnapHistory::stopLoader()
{
    m_threadHistory->stop();
}

SnapHistoryGrid* SnapHistory::newTile(int index, const QString& path)
{
    auto* tile = new SnapHistoryGrid(ui->scrollContent);
    tile->setImageFile(QFileInfo(path), index);
    connect(tile, &SnapHistoryGrid::seclectSIGNAL, this, &SnapHistory::seclectSLOT);
    return tile;
}

void SnapHistory::dropTile(SnapHistoryGrid* tile)
{
    m_listTiles.removeOne(tile);
    tile->hide();
    tile->deleteLater();
}

void SnapHistory::growContent(int height)
{
    if (height > ui->scrollArea->height())
        ui->scrollContent->setMinimumHeight(height);
}

// The thread must be stopped and finished before it is reset and before the tiles whose labels it
// was given are deleted.
void SnapHistory::rebuildTiles()
{
    m_threadHistory->stop();
    m_threadHistory->wait();
    m_threadHistory->reset();

    for (SnapHistoryGrid* tile : m_listTiles) {
        m_pictureLoader->markRemoved(tile->imageLabel());
        tile->hide();
        tile->deleteLater();
    }
    m_listTiles.clear();
    // Shrinks the content back to the viewport, so a shorter column does not keep the old scroll
    // height.
    ui->scrollContent->setMinimumHeight(ui->scrollArea->height());

    MessagePassing* hub = MessagePassing::instance();
    const QString editImage = hub->editImage();
    const int count = hub->imageHistoryCount();
    int y = 0;
    // Newest first and at most kMaxRebuildTiles: with 120 entries, j runs from 119 down to 70,
    // giving 50 tiles.
    for (int j = count - 1; j >= 0 && j >= count - kMaxRebuildTiles; --j) {
        const QString path = hub->imageHistoryPath(j);
        if (path.isEmpty())
            continue; // removed since the start
        SnapHistoryGrid* tile = newTile(j, path);
        // The thumbnail's file name comes from the entry's index.
        m_threadHistory->addThumbnail(QStringLiteral("./.scaleImage/%1.jpg").arg(j), tile->imageLabel());
        tile->move(tileX(tile), y);
        tile->show();
        if (path == editImage)
            tile->select();
        m_listTiles.append(tile);
        y += tile->height() + kTileGap;
    }
    growContent(y);

    // Starting a thread that is already running is avoided.
    if (!m_threadHistory->isRunning())
        m_threadHistory->start();
}

// A tile for an index already in the list is skipped, so an entry shows up only once.
void SnapHistory::addImageHistorySLOT(int index, QString path)
{
    // A rebuild between the hub's record and this delivery has shown it already.
    for (const SnapHistoryGrid* tile : qAsConst(m_listTiles)) {
        if (tile->index() == index)
            return;
    }

    int total = 0;
    // Each tile moves down by one tile height plus the gap to make room at the top; total adds up
    // the height of the column built so far.
    for (SnapHistoryGrid* tile : qAsConst(m_listTiles)) {
        tile->move(tileX(tile), tile->y() + tile->height() + kTileGap);
        total += tile->height() + kTileGap;
    }

    SnapHistoryGrid* tile = newTile(index, path);
    tile->move(tileX(tile), 0);
    tile->show();
    m_listTiles.prepend(tile);
    // Decoded off the GUI thread, straight to the tile width.
    m_pictureLoader->load(path, tile->imageLabel());

    growContent(total + tile->height() + kTileGap);
}

// An index with no tile still lays the column out again from the top, showing every tile.
void SnapHistory::removeImageHistorySLOT(int index)
{
    SnapHistoryGrid* removed = nullptr;
    for (SnapHistoryGrid* tile : qAsConst(m_listTiles)) {
        if (tile->index() == index) {
            removed = tile;
            break;
        }
    }
    if (removed) {
        m_threadHistory->markRemoved(removed->imageLabel());
        m_pictureLoader->markRemoved(removed->imageLabel());
        dropTile(removed);
    }

    int y = 0;
    for (SnapHistoryGrid* tile : qAsConst(m_listTiles)) {
        tile->move(tileX(tile), y);
        tile->show();
        y += tile->height() + kTileGap;
    }
    growContent(y);
}

// sender() is the tile that was just selected; every other tile is deselected.
void SnapHistory::seclectSLOT()
{
    for (SnapHistoryGrid* tile : qAsConst(m_listTiles)) {
        if (tile != sender())
            tile->deselect();
    }
}

#include "moc_SnapHistory.cpp"
