#include "SnapHistory.h"

#include "FailingFolder.h"
#include "Globals.h"
#include "HistoryPictureLoader.h"
#include "HostilePictures.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "SnapHistoryGrid.h"
#include "TestDataFolder.h"
#include "ThreadHistory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

const QString kDark = QStringLiteral("QWidget#widget{background-color:rgb(30, 30, 30);}");
const QString kWhite = QStringLiteral("QWidget#widget{background-color:rgb(255, 255, 255);}");

// Each history entry's pictures are one colour, told apart by hue.
QColor colourOf(int entry)
{
    return QColor::fromHsv((entry * 47) % 360, 220, 230);
}

bool sameHue(const QColor& a, const QColor& b)
{
    const int d = qAbs(a.hsvHue() - b.hsvHue());
    return qMin(d, 360 - d) <= 8 && qAbs(a.saturation() - b.saturation()) < 40;
}

const QPixmap* pixmapOf(const SnapHistoryGrid* tile)
{
    return tile->imageLabel()->pixmap();
}

// The tile shows the picture of entry, scaled to width.
bool showsEntry(const SnapHistoryGrid* tile, int entry, int width)
{
    const QPixmap* p = pixmapOf(tile);
    if (!p || p->isNull() || p->width() != width)
        return false;
    const QImage img = p->toImage();
    return sameHue(img.pixelColor(img.width() / 2, img.height() / 2), colourOf(entry));
}

// Answers the next message box with button, keeping what it showed.
struct BoxAnswer
{
    QString title;
    QString text;
    int icon = -1;
    bool seen = false;
};

// Answers every message box that comes up while poll runs, keeping what each showed.
void answerBoxes(QTimer& poll, QList<BoxAnswer>& boxes)
{
    QObject::connect(&poll, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << BoxAnswer{box->windowTitle(), box->text(), box->icon(), true};
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(5);
}

// The entries in a history file as the next start reads them: the bytes on
// disk, not what a settings object of the same file would show.
QSettings::SettingsMap storedEntries(const QString& file)
{
    QFile f(file);
    QSettings::SettingsMap map;
    if (f.open(QIODevice::ReadOnly))
        settingsfile::readIni(f, map);
    return map;
}

void answerNextBox(QMessageBox::StandardButton button, BoxAnswer* seen)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, button, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->seen = true;
        timer->stop();
        timer->deleteLater();
        box->button(button)->click();
    });
    timer->start();
}

} // namespace

// The panel on the hub's real history ("ImageHistory.ini" of the run's first
// data folder, thumbnails in ".scaleImage" of each case's own folder, where the
// hub writes them). The hub lives for the whole run, so each case works on the
// entries it adds itself, counted from the hub's count at its start.
class TestSnapHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rebuildShowsNewestFiftyWithThumbnails();
    void rebuildWithoutEntriesOrThumbnails();
    void addedPicturesGoOnTopLoadedOffTheGuiThread();
    void removeRestacksInOrder();
    void clickSelectsAndHoverShowsDelete();
    void deleteAsksThenRemoves_data();
    void deleteAsksThenRemoves();
    void deleteQuestionInEachLanguage_data();
    void deleteQuestionInEachLanguage();
    void languageChangesOnlyTheTitle();
    void centerTilesKeepsHeights();
    void sizeIndexScalesPanelAndTile_data();
    void sizeIndexScalesPanelAndTile();

    void loaderSetsOnlyLiveJobsOfItsRun();
    void rebuildsAndRemovalsWhileLoading();
    void destroyedWhileLoading();
    void hostilePicturesAreRefusedByBothLoaders_data();
    void hostilePicturesAreRefusedByBothLoaders();
    void fifoThumbnailNeverHoldsTheWindow();
    void unwritableThumbnailIsToldOnceAndNeverShown_data();
    void unwritableThumbnailIsToldOnceAndNeverShown();
    void unwritableHistoryIsToldOnceAndKeepsTheShots();

private:
    // A picture file in the case's folder, entered into the hub's history with
    // its thumbnail; returns the entry's number.
    int addEntry(const QString& name, QSize size = QSize(96, 54));
    // A panel in a window, shown, 300 x 700.
    SnapHistory* newPanel();

    std::unique_ptr<TestDataFolder> m_hubFolder;
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<QWidget> m_window;
    MessagePassing* m_hub = nullptr;
};

void TestSnapHistory::initTestCase()
{
    m_hubFolder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    m_hub = MessagePassing::instance();
}

void TestSnapHistory::cleanupTestCase()
{
    m_hubFolder.reset();
}

void TestSnapHistory::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    g_nResolutionType = 10;
    m_hub->setLanguage(1);
    // Earlier cases' entries go, so a rebuild shows only this case's.
    for (int j = 0; j < m_hub->imageHistoryCount(); ++j) {
        const QString path = m_hub->imageHistoryPath(j);
        if (!path.isEmpty())
            m_hub->removeImageHistory(j, path);
    }
}

void TestSnapHistory::cleanup()
{
    m_window.reset();
    // Deferred deletions of tiles go before the folder does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_folder.reset();
}

int TestSnapHistory::addEntry(const QString& name, QSize size)
{
    const int entry = m_hub->imageHistoryCount();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colourOf(entry));
    const QString path = m_folder->file(QStringLiteral("pics/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!picture.save(path, "JPG", 95))
        return -1;
    return m_hub->addImageHistory(path, picture);
}

SnapHistory* TestSnapHistory::newPanel()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 700);
    auto* panel = new SnapHistory(m_window.get());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return panel;
}

void TestSnapHistory::rebuildShowsNewestFiftyWithThumbnails()
{
    const int first = m_hub->imageHistoryCount();
    for (int i = 0; i < 120; ++i)
        QCOMPARE(addEntry(QStringLiteral("p%1.jpg").arg(i)), first + i);
    const int last = first + 119;
    m_hub->removeImageHistory(last - 5, m_folder->file(QStringLiteral("pics/p114.jpg")));
    m_hub->setEditImage(m_folder->file(QStringLiteral("pics/p110.jpg")));

    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    QVERIFY(panel->tiles().isEmpty()); // nothing before the first camera
    panel->initHistory();
    QCOMPARE(panel->geometry(), QRect(QPoint(0, 0), m_window->size()));

    // 50 indexes visited, newest first, the removed one skipped.
    const QList<SnapHistoryGrid*> tiles = panel->tiles();
    QCOMPARE(tiles.size(), 49);
    auto* content = panel->findChild<QWidget*>(QStringLiteral("scrollContent"));
    QVERIFY(content);
    int y = 0;
    int entry = last;
    for (SnapHistoryGrid* tile : tiles) {
        if (entry == last - 5)
            --entry;
        QCOMPARE(tile->index(), entry);
        QCOMPARE(tile->findChild<QLabel*>(QStringLiteral("labName"))->text(),
                 QStringLiteral("p%1.jpg").arg(entry - first));
        QCOMPARE(tile->size(), QSize(264, 170));
        QCOMPARE(tile->pos(), QPoint((content->width() - 264) / 2, y));
        QVERIFY(tile->isVisible());
        QCOMPARE(tile->isSelected(), entry == first + 110);
        y += 180;
        --entry;
    }
    QCOMPARE(entry, last - 50);
    QCOMPARE(content->minimumHeight(), y);
    auto* selected = tiles.at(8);
    QCOMPARE(selected->findChild<QWidget*>(QStringLiteral("widget"))->styleSheet(), kDark);

    // Thumbnails arrive from the loader, each on its own tile.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(tiles.begin(), tiles.end(),
                                         [](SnapHistoryGrid* t) { return showsEntry(t, t->index(), 264); }),
                             20000);
    QCOMPARE(pixmapOf(tiles.first())->height(), 149); // 148.5 rounded

    // Rebuilding again at once: old tiles go, results of the first run never
    // land on the new tiles, which end up with their own thumbnails.
    panel->rebuildTiles();
    const QList<QPointer<SnapHistoryGrid>> old(tiles.begin(), tiles.end());
    QTRY_VERIFY(std::all_of(old.begin(), old.end(), [](const QPointer<SnapHistoryGrid>& t) { return t.isNull(); }));
    const QList<SnapHistoryGrid*> again = panel->tiles();
    QCOMPARE(again.size(), 49);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(again.begin(), again.end(),
                                         [](SnapHistoryGrid* t) { return showsEntry(t, t->index(), 264); }),
                             20000);
}

void TestSnapHistory::rebuildWithoutEntriesOrThumbnails()
{
    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    auto* content = panel->findChild<QWidget*>(QStringLiteral("scrollContent"));
    auto* area = panel->findChild<QScrollArea*>(QStringLiteral("scrollArea"));

    // Entries whose thumbnail is missing or garbage, and one whose picture is gone.
    const int a = addEntry(QStringLiteral("a.jpg"));
    const int b = addEntry(QStringLiteral("b.jpg"));
    const int c = addEntry(QStringLiteral("c.jpg"));
    QVERIFY(QFile::remove(QStringLiteral("./.scaleImage/%1.jpg").arg(a)));
    QVERIFY(m_folder->write(QStringLiteral(".scaleImage/%1.jpg").arg(b), QByteArray("\xff\xd8\xff\xe0garbage", 11)));
    QVERIFY(QFile::remove(m_folder->file(QStringLiteral("pics/c.jpg"))));
    panel->initHistory();
    QCOMPARE(panel->tiles().size(), 3);
    QTRY_VERIFY(panel->loader()->isFinished());
    QCoreApplication::processEvents();
    for (SnapHistoryGrid* tile : panel->tiles()) {
        const QString name = tile->findChild<QLabel*>(QStringLiteral("labName"))->text();
        if (tile->index() == c) {
            QCOMPARE(name, QStringLiteral("c.jpg"));
            QTRY_VERIFY(showsEntry(tile, c, 264)); // its thumbnail outlives the picture
        } else {
            QCOMPARE(name, tile->index() == a ? QStringLiteral("a.jpg") : QStringLiteral("b.jpg"));
            QVERIFY(!pixmapOf(tile) || pixmapOf(tile)->isNull());
        }
    }
    // A click on the tile of the vanished picture still hands its path over.
    QTest::mouseClick(panel->tiles().first()->imageLabel(), Qt::LeftButton);
    QCOMPARE(m_hub->editImage(), m_folder->file(QStringLiteral("pics/c.jpg")));

    // The last 50 entries all removed: as an empty history, no tiles and a
    // container as high as the scroll area.
    const int count = m_hub->imageHistoryCount();
    for (int j = count - 1; j >= count - 50 && j >= 0; --j)
        m_hub->removeImageHistory(j, m_hub->imageHistoryPath(j));
    panel->rebuildTiles();
    QVERIFY(panel->tiles().isEmpty());
    QCOMPARE(content->minimumHeight(), area->height());
}

void TestSnapHistory::addedPicturesGoOnTopLoadedOffTheGuiThread()
{
    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    const int base = addEntry(QStringLiteral("base.jpg"));
    panel->initHistory();
    QCOMPARE(panel->tiles().size(), 1);
    auto* content = panel->findChild<QWidget*>(QStringLiteral("scrollContent"));

    // Three pictures arrive one by one: each goes on top, the others move down.
    QList<int> added;
    for (int i = 0; i < 3; ++i) {
        const int entry = addEntry(QStringLiteral("new%1.jpg").arg(i), QSize(3840, 2160));
        added.prepend(entry);
        SnapHistoryGrid* top = panel->tiles().first();
        QCOMPARE(top->index(), entry);
        QCOMPARE(top->pos(), QPoint((content->width() - 264) / 2, 0));
        QVERIFY(top->isVisible());
        // The slot returned before the picture was read: it is decoded elsewhere.
        QVERIFY(!pixmapOf(top) || pixmapOf(top)->isNull());
    }
    const QList<SnapHistoryGrid*> tiles = panel->tiles();
    QCOMPARE(tiles.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tiles.at(i)->index(), i < 3 ? added.at(i) : base);
        QCOMPARE(tiles.at(i)->y(), i * 180);
    }
    QVERIFY(content->minimumHeight() >= 600);
    // The picture itself, decoded to the tile width.
    for (int i = 0; i < 3; ++i)
        QTRY_VERIFY_WITH_TIMEOUT(showsEntry(tiles.at(i), added.at(i), 264), 20000);
    QCOMPARE(pixmapOf(tiles.first())->height(), 149);

    // A missing picture: the name over an empty picture area.
    const int gone = m_hub->imageHistoryCount();
    m_hub->addImageHistory(m_folder->file(QStringLiteral("pics/gone.jpg")));
    QTRY_COMPARE(panel->pictureLoader()->pendingCount(), 0);
    QCOMPARE(panel->tiles().first()->index(), gone);
    QCOMPARE(panel->tiles().first()->findChild<QLabel*>(QStringLiteral("labName"))->text(), QStringLiteral("gone.jpg"));
    QVERIFY(!pixmapOf(panel->tiles().first()) || pixmapOf(panel->tiles().first())->isNull());

    // Tiles added this way are not bounded by the rebuild's 50.
    for (int i = 0; i < 55; ++i)
        addEntry(QStringLiteral("more%1.jpg").arg(i), QSize(16, 9));
    QCOMPARE(panel->tiles().size(), 60);
    QCOMPARE(content->minimumHeight(), 60 * 180);
    panel->rebuildTiles();
    QCOMPARE(panel->tiles().size(), 50);

    // A delivery for an entry the rebuild already shows adds nothing.
    const int newest = panel->tiles().first()->index();
    panel->addImageHistorySLOT(newest, m_hub->imageHistoryPath(newest));
    QCOMPARE(panel->tiles().size(), 50);
    QTRY_COMPARE(panel->pictureLoader()->pendingCount(), 0);
}

void TestSnapHistory::removeRestacksInOrder()
{
    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    QList<int> entries;
    for (int i = 0; i < 3; ++i)
        entries << addEntry(QStringLiteral("r%1.jpg").arg(i));
    panel->initHistory();
    for (int i = 0; i < 3; ++i)
        entries << addEntry(QStringLiteral("n%1.jpg").arg(i));
    auto* content = panel->findChild<QWidget*>(QStringLiteral("scrollContent"));
    auto* area = panel->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    QCOMPARE(content->minimumHeight(), 6 * 180);

    // Deleting any tile keeps the others in order, newest on top.
    for (int victim : {entries.at(4), entries.at(0), entries.at(5)}) {
        QPointer<SnapHistoryGrid> gone;
        for (SnapHistoryGrid* t : panel->tiles())
            if (t->index() == victim)
                gone = t;
        QVERIFY(gone);
        m_hub->removeImageHistory(victim, gone->fileInfo().filePath());
        QVERIFY(!panel->tiles().contains(gone.data()));
        QVERIFY(!gone->isVisible());
        entries.removeOne(victim);
        QList<int> expected = entries;
        std::reverse(expected.begin(), expected.end());
        QList<int> shown;
        for (SnapHistoryGrid* t : panel->tiles()) {
            QCOMPARE(t->y(), shown.size() * 180);
            QCOMPARE(t->x(), (content->width() - 264) / 2);
            shown << t->index();
        }
        QCOMPARE(shown, expected);
        // Follows the stack while it is higher than the scroll area, else stays.
        const int stack = shown.size() * 180;
        QCOMPARE(content->minimumHeight(), stack > area->height() ? stack : 4 * 180);
        QTRY_VERIFY(gone.isNull());
    }
    // An index without a tile re-stacks only.
    m_hub->removeImageHistory(999999, QString());
    QCOMPARE(panel->tiles().size(), 3);
    // A rebuild after the deletions shows no tile for them.
    panel->rebuildTiles();
    QList<int> shown;
    for (SnapHistoryGrid* t : panel->tiles())
        shown << t->index();
    QCOMPARE(shown, QList<int>({entries.at(2), entries.at(1), entries.at(0)}));
}

void TestSnapHistory::clickSelectsAndHoverShowsDelete()
{
    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    addEntry(QStringLiteral("a.jpg"));
    addEntry(QStringLiteral("b.jpg"));
    m_hub->setEditImage(QString());
    panel->initHistory();
    SnapHistoryGrid* b = panel->tiles().at(0);
    SnapHistoryGrid* a = panel->tiles().at(1);
    auto background = [](SnapHistoryGrid* t) { return t->findChild<QWidget*>(QStringLiteral("widget"))->styleSheet(); };
    auto* del = a->findChild<QToolButton*>(QStringLiteral("btnClose"));
    QVERIFY(del && !del->isVisible());
    QCOMPARE(background(a), QString()); // no background of its own yet
    QCOMPARE(del->size(), QSize(23, 23));
    QCOMPARE(del->iconSize(), QSize(23, 23));
    QVERIFY(!del->icon().isNull());

    // Hovering an unselected tile.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(a, &enter);
    QVERIFY(del->isVisible());
    QCOMPARE(background(a), kDark);
    QApplication::sendEvent(a, &leave);
    QVERIFY(!del->isVisible());
    QCOMPARE(background(a), kWhite);

    // Releases over the picture and the banner reach the tile.
    QSignalSpy edits(m_hub, &MessagePassing::setEditImageSIGNAL);
    QTest::mouseClick(a->imageLabel(), Qt::LeftButton);
    QVERIFY(a->isSelected());
    QCOMPARE(background(a), kDark);
    QCOMPARE(m_hub->editImage(), m_folder->file(QStringLiteral("pics/a.jpg")));
    QTest::mouseClick(b->findChild<QLabel*>(QStringLiteral("labName")), Qt::RightButton);
    QVERIFY(b->isSelected() && !a->isSelected());
    QCOMPARE(background(a), kWhite);
    QCOMPARE(m_hub->editImage(), m_folder->file(QStringLiteral("pics/b.jpg")));
    // A second click unselects and leaves the edit image.
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(!b->isSelected());
    QCOMPARE(background(b), kWhite);
    QCOMPARE(m_hub->editImage(), m_folder->file(QStringLiteral("pics/b.jpg")));
    QCOMPARE(edits.count(), 2);

    // A selected tile stays dark while hovered and left.
    QTest::mouseClick(a, Qt::LeftButton);
    QApplication::sendEvent(a, &enter);
    QVERIFY(del->isVisible());
    QCOMPARE(background(a), kDark);
    QApplication::sendEvent(a, &leave);
    QVERIFY(!del->isVisible());
    QCOMPARE(background(a), kDark);

    // A rebuild selects the edit image's tile.
    panel->rebuildTiles();
    QCOMPARE(panel->tiles().at(1)->isSelected(), true);
    QCOMPARE(panel->tiles().at(0)->isSelected(), false);
}

void TestSnapHistory::deleteAsksThenRemoves_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("answerOk");
    QTest::addColumn<bool>("fileStays");

    QTest::newRow("cancel keeps everything") << "file" << false << true;
    QTest::newRow("ok deletes the picture") << "file" << true << false;
    QTest::newRow("ok on a missing picture") << "missing" << true << false;
    QTest::newRow("ok on a folder keeps it") << "folder" << true << true;
    QTest::newRow("ok on a link keeps link and target") << "link" << true << true;
}

void TestSnapHistory::deleteAsksThenRemoves()
{
    QFETCH(QString, kind);
    QFETCH(bool, answerOk);
    QFETCH(bool, fileStays);

    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    const int keep = addEntry(QStringLiteral("keep.jpg"));
    QString path = m_folder->file(QStringLiteral("pics/victim.jpg"));
    int entry = -1;
    const QString target = m_folder->file(QStringLiteral("elsewhere.jpg"));
    if (kind == QLatin1String("folder")) {
        // A hand-edited entry naming a folder.
        path = m_folder->file(QStringLiteral("pics/album.jpg"));
        QVERIFY(QDir().mkpath(path));
        QVERIFY(m_folder->write(QStringLiteral("pics/album.jpg/inside.jpg"), "x"));
        entry = m_hub->imageHistoryCount();
        m_hub->addImageHistory(path);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(m_folder->write(QStringLiteral("elsewhere.jpg"), "x"));
        QDir().mkpath(m_folder->file(QStringLiteral("pics")));
        QVERIFY(QFile::link(target, path));
        entry = m_hub->imageHistoryCount();
        m_hub->addImageHistory(path);
    } else {
        entry = addEntry(QStringLiteral("victim.jpg"));
        if (kind == QLatin1String("missing"))
            QVERIFY(QFile::remove(path));
    }
    QVERIFY(m_folder->write(QStringLiteral(".scaleImage/%1.jpg").arg(entry), "thumb"));
    panel->initHistory();
    QCOMPARE(panel->tiles().size(), 2);
    QPointer<SnapHistoryGrid> tile = panel->tiles().first();
    QCOMPARE(tile->index(), entry);

    BoxAnswer seen;
    answerNextBox(answerOk ? QMessageBox::Ok : QMessageBox::Cancel, &seen);
    tile->findChild<QToolButton*>(QStringLiteral("btnClose"))->click();
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QString());
    QCOMPARE(seen.icon, int(QMessageBox::Question));
    QCOMPARE(seen.text, QStringLiteral("Is remove this image now?\n") + path);

    const QFileInfo after(path);
    if (!answerOk) {
        QVERIFY(after.isFile());
        QCOMPARE(m_hub->imageHistoryPath(entry), path);
        QCOMPARE(panel->tiles().size(), 2);
        QVERIFY(tile);
        return;
    }
    QCOMPARE(after.exists() || after.isSymLink(), fileStays);
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inside.jpg")));
    if (kind == QLatin1String("link"))
        QVERIFY(QFileInfo(target).isFile());
    QCOMPARE(m_hub->imageHistoryPath(entry), QString());
    QCOMPARE(panel->tiles().size(), 1);
    QCOMPARE(panel->tiles().first()->index(), keep);
    QCOMPARE(panel->tiles().first()->y(), 0);
    QTRY_VERIFY(tile.isNull());
    // The thumbnail stays.
    QVERIFY(QFileInfo::exists(QStringLiteral("./.scaleImage/%1.jpg").arg(entry)));
}

void TestSnapHistory::deleteQuestionInEachLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("question");
    QTest::newRow("Simplified Chinese") << 0 << QStringLiteral("确认删除该图片文件吗？");
    QTest::newRow("English") << 1 << QStringLiteral("Is remove this image now?");
    QTest::newRow("Traditional Chinese") << 2 << QStringLiteral("確認刪除該圖片文件嗎？");
}

void TestSnapHistory::deleteQuestionInEachLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, question);
    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    addEntry(QStringLiteral("q.jpg"));
    panel->initHistory();
    m_hub->setLanguage(language);
    BoxAnswer seen;
    answerNextBox(QMessageBox::Cancel, &seen);
    panel->tiles().first()->btnCloseClick();
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, question + QLatin1Char('\n') + m_folder->file(QStringLiteral("pics/q.jpg")));
}

void TestSnapHistory::languageChangesOnlyTheTitle()
{
    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    addEntry(QStringLiteral("名字.jpg"));
    panel->initHistory();
    auto* title = panel->findChild<QLabel*>(QStringLiteral("labTitle"));
    auto* name = panel->tiles().first()->findChild<QLabel*>(QStringLiteral("labName"));
    QCOMPARE(title->text(), QStringLiteral("Recently Photos"));
    const QStringList expected{QStringLiteral("最近拍摄"), QStringLiteral("Recently Photos"), QStringLiteral("最近拍攝")};
    for (int language : {0, 2, 1, 0}) {
        m_hub->setLanguage(language);
        QCOMPARE(title->text(), expected.at(language));
        QCOMPARE(name->text(), QStringLiteral("名字.jpg"));
    }
    panel->changeLanguageSLOT(7); // out of range: nothing changes
    QCOMPARE(title->text(), expected.at(0));
}

void TestSnapHistory::centerTilesKeepsHeights()
{
    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    for (int i = 0; i < 3; ++i)
        addEntry(QStringLiteral("c%1.jpg").arg(i));
    panel->initHistory();
    auto* content = panel->findChild<QWidget*>(QStringLiteral("scrollContent"));
    m_window->resize(520, 700);
    panel->resize(m_window->size());
    QTRY_VERIFY(content->width() > 400);
    panel->centerTiles();
    int y = 0;
    for (SnapHistoryGrid* t : panel->tiles()) {
        QCOMPARE(t->pos(), QPoint((content->width() - t->width()) / 2, y));
        y += 180;
    }
}

void TestSnapHistory::sizeIndexScalesPanelAndTile_data()
{
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("contentWidth");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QRect>("close");

    QTest::newRow("10") << 10 << QSize(200, 768) << 40 << 280 << QSize(264, 170) << QRect(0, 10, 264, 148)
                        << QRect(238, 14, 23, 23);
    // 1.4: the tile truncates (369.6, 238), its children round (370, 207.2, 19.6).
    QTest::newRow("14") << 14 << QSize(280, 1075) << 56 << 392 << QSize(369, 238) << QRect(0, 14, 370, 207)
                        << QRect(333, 20, 32, 32);
    QTest::newRow("20") << 20 << QSize(400, 1536) << 80 << 560 << QSize(528, 340) << QRect(0, 20, 528, 296)
                        << QRect(476, 28, 46, 46);
}

void TestSnapHistory::sizeIndexScalesPanelAndTile()
{
    QFETCH(int, sizeIndex);
    QFETCH(QSize, panel);
    QFETCH(int, title);
    QFETCH(int, contentWidth);
    QFETCH(QSize, tile);
    QFETCH(QRect, picture);
    QFETCH(QRect, close);

    g_nResolutionType = sizeIndex;
    const int entry = addEntry(QStringLiteral("s.jpg"));
    SnapHistory history;
    QCOMPARE(history.size(), panel);
    auto* titleRow = history.findChild<QWidget*>(QStringLiteral("widgetTitle"));
    QCOMPARE(titleRow->minimumHeight(), title);
    QCOMPARE(titleRow->maximumHeight(), title);
    QCOMPARE(history.findChild<QWidget*>(QStringLiteral("scrollContent"))->minimumWidth(), contentWidth);
    for (const char* line : {"widgetLeft", "widgetRight"})
        QCOMPARE(history.findChild<QWidget*>(QLatin1String(line))->styleSheet(),
                 QStringLiteral("QWidget{background:url(:/res/MeasureForm/line.png);}"));

    history.show();
    history.rebuildTiles();
    QCOMPARE(history.tiles().size(), 1);
    QCOMPARE(history.tiles().first()->index(), entry);
    SnapHistoryGrid* t = history.tiles().first();
    QCOMPARE(t->size(), tile);
    QCOMPARE(t->imageLabel()->geometry(), picture);
    QCOMPARE(t->findChild<QLabel*>(QStringLiteral("labName"))->geometry().width(), picture.width());
    auto* del = t->findChild<QToolButton*>(QStringLiteral("btnClose"));
    QCOMPARE(del->geometry(), close);
    QCOMPARE(del->iconSize(), close.size());
    QTRY_VERIFY_WITH_TIMEOUT(showsEntry(t, entry, picture.width()), 20000);
}

void TestSnapHistory::loaderSetsOnlyLiveJobsOfItsRun()
{
    QList<int> entries;
    for (int i = 0; i < 6; ++i)
        entries << addEntry(QStringLiteral("l%1.jpg").arg(i));
    QWidget holder;
    QList<QPointer<QLabel>> labels;
    ThreadHistory loader;
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(&holder);
        label->resize(120, 60);
        labels << label;
        loader.addThumbnail(QStringLiteral("./.scaleImage/%1.jpg").arg(entries.at(i)), label);
    }
    QLabel stranger;
    loader.markRemoved(labels.at(1)); // before the run
    loader.markRemoved(&stranger);    // not queued: harmless
    loader.start();
    QVERIFY(loader.wait(20000));
    // The results wait in the event queue: the tile of job 2 goes, job 3's is removed meanwhile.
    delete labels.at(2);
    loader.markRemoved(labels.at(3));
    QCoreApplication::processEvents();
    for (int i = 0; i < 6; ++i) {
        if (i == 2) {
            QVERIFY(labels.at(i).isNull());
            continue;
        }
        const QPixmap* p = labels.at(i)->pixmap();
        const bool set = p && !p->isNull();
        QCOMPARE(set, i != 1 && i != 3);
        if (set) {
            QCOMPARE(p->width(), 120); // the first job's label width
            QVERIFY(sameHue(p->toImage().pixelColor(60, 30), colourOf(entries.at(i))));
        }
    }

    // A finished run's results that arrive after a reset are dropped.
    loader.reset();
    QLabel fresh;
    fresh.resize(50, 30);
    loader.addThumbnail(QStringLiteral("./.scaleImage/%1.jpg").arg(entries.at(0)), &fresh);
    emit loader.thumbnailLoadedSIGNAL(0, 0, QImage(10, 10, QImage::Format_RGB32));
    QCoreApplication::processEvents();
    QVERIFY(!fresh.pixmap() || fresh.pixmap()->isNull());
    loader.start();
    QVERIFY(loader.wait(20000));
    QTRY_VERIFY(fresh.pixmap() && fresh.pixmap()->width() == 50);
}

void TestSnapHistory::rebuildsAndRemovalsWhileLoading()
{
    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    for (int i = 0; i < 60; ++i)
        addEntry(QStringLiteral("w%1.jpg").arg(i), QSize(528, 297));
    panel->initHistory();
    // Rebuilds stop and wait for the running loader; removals mark jobs while it reads.
    for (int round = 0; round < 6; ++round) {
        panel->rebuildTiles();
        const QList<SnapHistoryGrid*> tiles = panel->tiles();
        for (int k = 0; k < 3; ++k) {
            SnapHistoryGrid* t = tiles.at((5 * round + 7 * k + 1) % tiles.size());
            m_hub->removeImageHistory(t->index(), t->fileInfo().filePath());
        }
        QCoreApplication::processEvents();
    }
    const QList<SnapHistoryGrid*> tiles = panel->tiles();
    QTRY_VERIFY(panel->loader()->isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(tiles.begin(), tiles.end(),
                                         [](SnapHistoryGrid* t) { return showsEntry(t, t->index(), 264); }),
                             20000);
}

void TestSnapHistory::destroyedWhileLoading()
{
    for (int i = 0; i < 50; ++i)
        addEntry(QStringLiteral("d%1.jpg").arg(i), QSize(528, 297));
    for (int round = 0; round < 4; ++round) {
        auto panel = std::make_unique<SnapHistory>();
        panel->show();
        panel->rebuildTiles();
        // A picture on its way from the other loader as well.
        addEntry(QStringLiteral("big%1.jpg").arg(round), QSize(3840, 2160));
        QCOMPARE(panel->pictureLoader()->pendingCount(), 1);
        panel.reset(); // stops and waits for both loaders
        QCoreApplication::processEvents();
    }
}

void TestSnapHistory::hostilePicturesAreRefusedByBothLoaders_data()
{
    hostile::addColumns();
    hostile::addRows();
}

void TestSnapHistory::hostilePicturesAreRefusedByBothLoaders()
{
    QFETCH(QString, kind);
    const QString thumb = m_folder->file(QStringLiteral(".scaleImage/0.jpg"));
    const QString picture = m_folder->file(QStringLiteral("pics/added.jpg"));
    QVERIFY(hostile::make(kind, thumb));
    QVERIFY(hostile::make(kind, picture));
    const hostile::PeakGrowth peak;
    QVERIFY(ThreadHistory::loadScaled(thumb, 264).isNull());
    QVERIFY(HistoryPictureLoader::loadScaled(picture, 264).isNull());
    QVERIFY2(peak.kib() < hostile::kRefusalPeakKiB, qPrintable(QString::number(peak.kib())));
}

void TestSnapHistory::fifoThumbnailNeverHoldsTheWindow()
{
    // A FIFO named like a thumbnail, and a history entry that is one.
    const int before = addEntry(QStringLiteral("before.jpg"), QSize(528, 297));
    const int blocked = addEntry(QStringLiteral("blocked.jpg"), QSize(528, 297));
    const int after = addEntry(QStringLiteral("after.jpg"), QSize(528, 297));
    const QString thumb = QStringLiteral("./.scaleImage/%1.jpg").arg(blocked);
    QVERIFY(QFile::remove(thumb));
    QVERIFY(hostile::make(QStringLiteral("fifo"), thumb));

    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    panel->initHistory();
    const QString pipe = m_folder->file(QStringLiteral("pics/pipe.jpg"));
    QVERIFY(hostile::make(QStringLiteral("fifo"), pipe));
    m_hub->addImageHistory(pipe);
    QTRY_VERIFY(panel->loader()->isFinished());
    QTRY_COMPARE(panel->pictureLoader()->pendingCount(), 0);
    const QList<SnapHistoryGrid*> tiles = panel->tiles();
    for (SnapHistoryGrid* t : tiles) {
        if (t->index() == before || t->index() == after)
            QTRY_VERIFY_WITH_TIMEOUT(showsEntry(t, t->index(), 264), 20000);
        else
            QVERIFY(!pixmapOf(t) || pixmapOf(t)->isNull());
    }
    // Closing the window waits for both loaders, which are done.
    QElapsedTimer clock;
    clock.start();
    m_window.reset();
    QVERIFY(clock.elapsed() < 5000);
}

void TestSnapHistory::unwritableThumbnailIsToldOnceAndNeverShown_data()
{
    QTest::addColumn<int>("disk");
    QTest::newRow("full disk") << int(FailingFolder::Full);
    QTest::newRow("disk full part-way") << int(FailingFolder::NearlyFull);
    QTest::newRow("folder takes no files") << int(FailingFolder::ReadOnly);
}

void TestSnapHistory::unwritableThumbnailIsToldOnceAndNeverShown()
{
    QFETCH(int, disk);
    const bool readOnly = disk == FailingFolder::ReadOnly;
    QVERIFY(QDir().mkpath(QStringLiteral(".scaleImage")));
    FailingFolder failing(FailingFolder::Kind(disk), m_folder->file(QStringLiteral(".scaleImage")));
    const int kept = addEntry(QStringLiteral("kept.jpg"));
    // Under the next number, the thumbnail of an entry dropped at a start
    // when the folder took no changes: another picture.
    const int next = m_hub->imageHistoryCount();
    QImage foreign(528, 297, QImage::Format_RGB32);
    foreign.fill(colourOf(next));
    QVERIFY(foreign.save(QStringLiteral("./.scaleImage/%1.jpg").arg(next), "JPG", 90));
    // Two snapshots, saved; their thumbnails (noise, larger than the room
    // left) are the hub's to write.
    QImage picture(1056, 594, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    const QStringList shots{m_folder->file(QStringLiteral("pics/new0.jpg")),
                            m_folder->file(QStringLiteral("pics/new1.jpg"))};
    for (const QString& shot : shots)
        QVERIFY(picture.save(shot, "JPG", 95));
    if (!failing.arm())
        QSKIP(qPrintable(failing.why()));

    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    panel->initHistory();
    QList<BoxAnswer> boxes;
    QTimer poll;
    answerBoxes(poll, boxes);

    // Added from a writer thread, as the snapshot writers do.
    QList<int> added;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        for (const QString& shot : shots)
            added << m_hub->addImageHistory(shot, picture);
    }));
    writer->start();
    QVERIFY(writer->wait(20000));
    QCOMPARE(added.size(), 2);
    // Both listed; a number whose old picture can't be deleted is passed over.
    QCOMPARE(added.first(), readOnly ? next + 1 : next);
    QCOMPARE(added.last(), added.first() + 1);

    // Told once, in the box of the other failed saves, with the system's reason.
    // Where a file-size limit of the process stands in for the full disk (run
    // without root), the history file can't be written either: its own box
    // comes too, in either order.
    const bool historyFails = disk == FailingFolder::Full && failing.reason() == qt_error_string(EFBIG);
    QTRY_VERIFY(!boxes.isEmpty());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(boxes.size(), historyFails ? 2 : 1);
    const QString thumb = QDir::current().absoluteFilePath(QStringLiteral(".scaleImage/%1.jpg").arg(added.first()));
    const QString thumbText = QStringLiteral("Cannot save %1:\n%2").arg(thumb, failing.reason());
    const int at = boxes.first().text == thumbText ? 0 : 1;
    QCOMPARE(boxes.at(at).text, thumbText);
    QCOMPARE(boxes.at(at).title, QStringLiteral("Error"));
    QCOMPARE(boxes.at(at).icon, int(QMessageBox::Critical));
    if (historyFails) {
        const QString store = QFileInfo(m_hubFolder->file(QStringLiteral("ImageHistory.ini"))).canonicalFilePath();
        const QString other = boxes.at(1 - at).text;
        QVERIFY2(other.startsWith(QStringLiteral("Cannot save %1:\n").arg(store)), qPrintable(other));
    }

    // No part of either thumbnail; the old picture gone where it could go.
    QStringList left = QDir(QStringLiteral(".scaleImage")).entryList(QDir::Files | QDir::System, QDir::Name);
    QStringList expected{QStringLiteral("%1.jpg").arg(kept)};
    if (readOnly)
        expected << QStringLiteral("%1.jpg").arg(next);
    QCOMPARE(left, expected);

    // Rebuilt from the thumbnails: the new tiles stay empty, never another
    // picture; the kept entry shows its own.
    panel->rebuildTiles();
    const QList<SnapHistoryGrid*> tiles = panel->tiles();
    QCOMPARE(tiles.size(), 3);
    QTRY_VERIFY(panel->loader()->isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(showsEntry(tiles.last(), kept, 264), 20000);
    for (SnapHistoryGrid* t : tiles.mid(0, 2)) {
        QVERIFY(added.contains(t->index()));
        QVERIFY(!pixmapOf(t) || pixmapOf(t)->isNull());
    }
    m_window.reset(); // before its small disk goes
}

void TestSnapHistory::unwritableHistoryIsToldOnceAndKeepsTheShots()
{
    // The hub's history file, which the next start reads; named from the
    // working folder the hub started in.
    const QString store = QFileInfo(m_hubFolder->file(QStringLiteral("ImageHistory.ini"))).canonicalFilePath();
    QVERIFY(!store.isEmpty());
    QImage picture(96, 54, QImage::Format_RGB32);
    picture.fill(colourOf(7));
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("pics"))));
    QStringList shots;
    for (int i = 0; i < 4; ++i) {
        shots << m_folder->file(QStringLiteral("pics/shot%1.jpg").arg(i));
        QVERIFY(picture.save(shots.last(), "JPG", 95));
    }
    auto failing = std::make_unique<FailingFolder>(FailingFolder::ReadOnlyFile, store);
    if (!failing->arm())
        QSKIP(qPrintable(failing->why()));
    const QString boxText = QStringLiteral("Cannot save %1:\n%2").arg(store, failing->reason());

    SnapHistory* panel = newPanel();
    QVERIFY(panel);
    panel->initHistory();
    const int tilesBefore = panel->tiles().size();
    QList<BoxAnswer> boxes;
    QTimer poll;
    answerBoxes(poll, boxes);

    // Added from a writer thread, as the snapshot writers do; what it posted
    // for the GUI thread is delivered before this returns.
    auto addFromWriter = [&](const QStringList& pictures) {
        QList<int> added;
        std::unique_ptr<QThread> writer(QThread::create([&] {
            for (const QString& shot : pictures)
                added << m_hub->addImageHistory(shot, picture);
        }));
        writer->start();
        if (!writer->wait(20000))
            return QList<int>();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return added;
    };

    QList<int> added = addFromWriter(shots.mid(0, 2));
    QCOMPARE(added.size(), 2);
    QVERIFY(added.first() >= 0);
    QCOMPARE(added.last(), added.first() + 1);
    // Told once, in the box of the other failed saves: the file and the system's reason.
    QTRY_COMPARE(boxes.size(), 1);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Error"));
    QCOMPARE(boxes.first().icon, int(QMessageBox::Critical));
    QCOMPARE(boxes.first().text, boxText);
    // Both shots are in the recent shots for this session, their pictures where they were saved.
    QTRY_COMPARE(panel->tiles().size(), tilesBefore + 2);
    QCOMPARE(panel->tiles().first()->index(), added.last());
    for (const QString& shot : shots.mid(0, 2))
        QVERIFY(QFileInfo(shot).size() > 0);
    QVERIFY(!storedEntries(store).contains(QString::number(added.first())));

    // Writable again: the next shot is stored with the two before it, and nothing is told.
    failing.reset();
    added << addFromWriter({shots.at(2)});
    QCOMPARE(added.size(), 3);
    QCOMPARE(boxes.size(), 1);
    const QSettings::SettingsMap stored = storedEntries(store);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(stored.value(QString::number(added.at(i))).toString(), shots.at(i));

    // A later failure is told anew.
    FailingFolder later(FailingFolder::ReadOnlyFile, store);
    QVERIFY2(later.arm(), qPrintable(later.why()));
    added << addFromWriter({shots.at(3)});
    QCOMPARE(added.size(), 4);
    QTRY_COMPARE(boxes.size(), 2);
    QCOMPARE(boxes.last().text, boxText);
    QTRY_COMPARE(panel->tiles().size(), tilesBefore + 4);
    m_window.reset();
}

QTEST_MAIN(TestSnapHistory)
#include "tst_snaphistory.moc"
