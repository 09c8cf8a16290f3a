/*
 * Checks ImageHistory, which stores numbered picture paths in ImageHistory.ini under the folder it
 * is given: keys "0" onward plus TotalCnt, with thumbnail .scaleImage/<n>.jpg belonging to entry
 * n. Each case writes the ini through a scoped QSettings and writes thumbnails as raw tag bytes.
 * It then builds an ImageHistory, calls compact() before any other use, and reads the results back
 * from disk. The cases cover compaction (renumbering, the newest-hundred cap, dropping only
 * entries whose files are surely gone, moving thumbnails), failing disks via a FailingFolder armed
 * after setup, corrupt files, duplicates, and threads.
 */
#include "FailingFolder.h"
#include "ImageHistory.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"
#include "WarningLog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <memory>

// Keys and thumbnails are checked through the file itself, as the next start sees it.
class TestImageHistory : public QObject
{
    Q_OBJECT

private slots:
    // Every case starts with an empty folder of its own.
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_data.reset(); }

    void compactionSqueezesHolesAndMovesThumbnails();
    void compactionKeepsNewestHundred();
    void compactionDropsOnlyWhatIsSurelyGone_data();
    void compactionDropsOnlyWhatIsSurelyGone();
    void compactionKeepsOwnThumbnailsOnly_data();
    void compactionKeepsOwnThumbnailsOnly();
    void thumbnailIsWrittenWholeOrNotAtAll_data();
    void thumbnailIsWrittenWholeOrNotAtAll();
    void unwritableStoreIsToldOnceAndKeepsTheSession_data();
    void unwritableStoreIsToldOnceAndKeepsTheSession();
    void emptyOrMissingFileWritesZero();
    void corruptFilesKeepEveryValidEntry_data();
    void corruptFilesKeepEveryValidEntry();
    void addRefusesDuplicatesAndRemoveAllowsReadding();
    void concurrentWritersPairEntryWithOwnThumbnail();
    void creatingThreadNeverWritesForOtherThreads();

private:
    QString picture(const QString& name);
    // The tag is the whole file, so a case can read back which thumbnail ended up under which
    // number.
    void thumbnail(int n, const QByteArray& tag);
    // Returns an empty array when there is no thumbnail n.
    QByteArray thumbnailTag(int n) const;
    // The files in ".scaleImage", sorted, but a failing folder's own.
    QStringList thumbnailFiles() const;
    // A QSettings object on the same file the store uses.
    QSettings ini() const { return {m_data->file("ImageHistory.ini"), QSettings::IniFormat}; }
    // The bytes on disk, and the keys in them: a QSettings object of the same
    // file would show the store's changes not yet written too.
    static QByteArray fileBytes(const QString& file);
    static QSettings::SettingsMap storedEntries(const QString& file);

    std::unique_ptr<TestDataFolder> m_data;
};

QString TestImageHistory::picture(const QString& name)
{
    const QString path = m_data->file(QStringLiteral("pics/") + name);
    m_data->write(QStringLiteral("pics/") + name, "jpg");
    return path;
}

void TestImageHistory::thumbnail(int n, const QByteArray& tag)
{
    m_data->write(QStringLiteral(".scaleImage/%1.jpg").arg(n), tag);
}

QByteArray TestImageHistory::thumbnailTag(int n) const
{
    QFile f(m_data->file(QStringLiteral(".scaleImage/%1.jpg").arg(n)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TestImageHistory::thumbnailFiles() const
{
    const QDir folder(m_data->file(QStringLiteral(".scaleImage")));
    // Hidden and System entries are listed too, so no leftover file can escape the count. The list
    // is sorted by name.
    QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    files.removeOne(QStringLiteral(".filler"));
    return files;
}

QByteArray TestImageHistory::fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QSettings::SettingsMap TestImageHistory::storedEntries(const QString& file)
{
    // Parsed from an in-memory copy of the bytes, so nothing cached by a QSettings object can
    // colour the result. A missing or empty file gives an empty map.
    QByteArray bytes = fileBytes(file);
    QBuffer buffer(&bytes);
    QSettings::SettingsMap map;
    if (buffer.open(QIODevice::ReadOnly))
        settingsfile::readIni(buffer, map);
    return map;
}

namespace {

// A picture that JPEG can't squeeze: side x side pixels of noise.
QImage noise(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // Seeded with the side, so each size always gives the same image.
    QRandomGenerator random(side);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

} // namespace

void TestImageHistory::compactionSqueezesHolesAndMovesThumbnails()
{
    {
        // Scoped, so this QSettings writes the file when it is destroyed, before ImageHistory
        // reads it.
        QSettings s = ini();
        s.setValue("TotalCnt", 5);
        s.setValue("0", picture("a.jpg"));
        s.setValue("2", picture("c.jpg"));
        s.setValue("4", picture("e.jpg"));
        // Key 1 is never set. After compaction, a, c and e become 0, 1 and 2, and thumbnails 0, 2
        // and 4 move along with them.
        s.setValue("3", m_data->file("pics/gone.jpg")); // file missing: dropped
    }
    for (int n = 0; n < 5; ++n)
        thumbnail(n, "thumb" + QByteArray::number(n));

    ImageHistory h(m_data->path());
    h.compact();

    QCOMPARE(h.count(), 3);
    QCOMPARE(h.paths(), QStringList({m_data->file("pics/a.jpg"), m_data->file("pics/c.jpg"), m_data->file("pics/e.jpg")}));
    QSettings s = ini();
    QCOMPARE(s.value("TotalCnt").toInt(), 3);
    QCOMPARE(s.value("1").toString(), m_data->file("pics/c.jpg"));
    QVERIFY(!s.contains("3") && !s.contains("4"));
    QCOMPARE(thumbnailTag(0), QByteArray("thumb0"));
    QCOMPARE(thumbnailTag(1), QByteArray("thumb2"));
    QCOMPARE(thumbnailTag(2), QByteArray("thumb4"));
}

void TestImageHistory::compactionKeepsNewestHundred()
{
    {
        QSettings s = ini();
        // Entries 0 to 149 are written. Compaction keeps 50 to 149 as 0 to 99, so thumbnail 50
        // becomes 0 and 149 becomes 99.
        for (int n = 0; n < 150; ++n)
            s.setValue(QString::number(n), picture(QStringLiteral("p%1.jpg").arg(n)));
        s.setValue("TotalCnt", 150);
    }
    thumbnail(149, "newest");
    thumbnail(50, "oldest kept");
    ImageHistory h(m_data->path());
    h.compact();
    QCOMPARE(h.count(), 100);
    QCOMPARE(h.path(0), m_data->file("pics/p50.jpg"));
    QCOMPARE(h.path(99), m_data->file("pics/p149.jpg"));
    QCOMPARE(thumbnailTag(0), QByteArray("oldest kept"));
    QCOMPARE(thumbnailTag(99), QByteArray("newest"));
    // No key past the last kept number remains.
    QVERIFY(ini().value("100").isNull());
}

void TestImageHistory::compactionDropsOnlyWhatIsSurelyGone_data()
{
    QTest::addColumn<QString>("folder"); // the entry's folder: "there", "gone" or "a file"
    // What the entry names: "file", "nothing", "folder", or "the newer picture"
    // (a repeat of the newest entry's path, which add() would have refused).
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("kept");
    // An entry is dropped only when its folder exists and nothing but a non-file sits at its name.
    // An absent folder, or a file in the folder's place, keeps it.
    QTest::newRow("folder and file there") << "there" << "file" << true;
    QTest::newRow("folder there, file deleted") << "there" << "nothing" << false;
    QTest::newRow("folder there, a folder in the file's place") << "there" << "folder" << false;
    QTest::newRow("folder away (drive unplugged)") << "gone" << "nothing" << true;
    QTest::newRow("folder replaced by a file") << "a file" << "nothing" << true;
    QTest::newRow("a repeat of the newer entry") << "there" << "the newer picture" << false;
}

void TestImageHistory::compactionDropsOnlyWhatIsSurelyGone()
{
    QFETCH(QString, folder);
    QFETCH(QString, entry);
    QFETCH(bool, kept);
    const QString drive = m_data->file(QStringLiteral("drive/photos"));
    // In the repeat row, entry 1 names c.jpg, the same as entry 2. The newer entry 2 survives and
    // moves to number 1.
    const QString shot =
        entry == QLatin1String("the newer picture") ? m_data->file("pics/c.jpg") : drive + QStringLiteral("/shot.jpg");
    // A folder of "gone" is simply never created.
    if (folder == QLatin1String("there"))
        QVERIFY(QDir().mkpath(drive));
    else if (folder == QLatin1String("a file"))
        QVERIFY(m_data->write(QStringLiteral("drive/photos"), "export"));
    if (entry == QLatin1String("file"))
        QVERIFY(m_data->write(QStringLiteral("drive/photos/shot.jpg"), "jpg"));
    else if (entry == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(shot));
    {
        QSettings s = ini();
        s.setValue("0", picture("a.jpg"));
        s.setValue("1", shot);
        s.setValue("2", picture("c.jpg"));
        s.setValue("TotalCnt", 3);
    }
    for (int n = 0; n < 3; ++n)
        thumbnail(n, "thumb" + QByteArray::number(n));

    {
        ImageHistory h(m_data->path());
        h.compact();
        const QStringList expected = kept ? QStringList{m_data->file("pics/a.jpg"), shot, m_data->file("pics/c.jpg")}
                                          : QStringList{m_data->file("pics/a.jpg"), m_data->file("pics/c.jpg")};
        QCOMPARE(h.paths(), expected);
        QCOMPARE(ini().value("TotalCnt").toInt(), expected.size());
        // The last kept entry sits under key count - 1.
        QCOMPARE(ini().value(QString::number(expected.size() - 1)).toString(), expected.last());
        // Each kept entry has its own thumbnail: of a repeat, the newest entry's.
        QCOMPARE(thumbnailTag(1), kept ? QByteArray("thumb1") : QByteArray("thumb2"));
        // The dropped entry's is gone.
        QCOMPARE(thumbnailFiles().size(), expected.size());
    }
    // A second start, as after the drive returns: the kept entry is found at number 1 with its
    // thumbnail.
    if (folder == QLatin1String("gone")) {
        // The drive is back: its picture with it, at its place, with its thumbnail.
        QVERIFY(m_data->write(QStringLiteral("drive/photos/shot.jpg"), "jpg"));
        ImageHistory h(m_data->path());
        h.compact();
        QCOMPARE(h.path(1), shot);
        QCOMPARE(thumbnailTag(1), QByteArray("thumb1"));
    }
}

void TestImageHistory::compactionKeepsOwnThumbnailsOnly_data()
{
    // Entry n names the picture entries[n] ("gone": a missing file); the
    // thumbnail of number n says "t<n>". Afterwards entry n is expected[n],
    // "picture:thumbnail" ("-": no entry), and ".scaleImage" holds left.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("thumbnails");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("left");

    // a, b and c, at 0, 2 and 4, become 0, 1 and 2 with t0, t2 and t4. Every other thumbnail is
    // deleted, including 8.jpg, which lies past the count of 8.
    QTest::newRow("dropped entries' thumbnails go, also past the count")
        << QStringList{"a", "gone", "b", "gone", "c", "gone", "gone", "gone"} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}
        << false << QStringList{"a:t0", "b:t2", "c:t4"} << QStringList{"0.jpg", "1.jpg", "2.jpg"};
    // "a" moves from 1 to 0 without a thumbnail. The dropped entry's 0.jpg is deleted, and b's t2
    // becomes 1.jpg.
    QTest::newRow("a renumbered entry without a thumbnail gets none")
        << QStringList{"gone", "a", "b"} << QList<int>{0, 2} << false << QStringList{"a:", "b:t2"}
        << QStringList{"1.jpg"};
    QTest::newRow("a repeated picture: its newest entry's thumbnail")
        << QStringList{"a", "p", "p"} << QList<int>{0, 1, 2} << false << QStringList{"a:t0", "p:t2"}
        << QStringList{"0.jpg", "1.jpg"};
    // p's newest entry (2) has no thumbnail, so entry 0's t0 goes with it. p takes the place of
    // its newest entry, after q.
    QTest::newRow("a repeated picture: an older entry's when the newest has none")
        << QStringList{"p", "q", "p"} << QList<int>{0, 1} << false << QStringList{"q:t1", "p:t0"}
        << QStringList{"0.jpg", "1.jpg"};
    QStringList many{"p", "gone"};
    for (int n = 2; n < 20000; ++n)
        many << QStringLiteral("p");
    // Guards against repeat handling that grows with the number of repeats: 19,999 p entries
    // collapse into one entry that keeps t0.
    QTest::newRow("20,000 entries of one picture, its first with a thumbnail")
        << many << QList<int>{0, 1} << false << QStringList{"p:t0"} << QStringList{"0.jpg"};
    // Nothing can be moved or deleted: entries keep their numbers and pictures.
    QTest::newRow("folder takes no files") << QStringList{"a", "gone", "b", "gone", "c"} << QList<int>{0, 1, 2, 3, 4}
                                           << true << QStringList{"a:t0", "-", "b:t2", "-", "c:t4"}
                                           << QStringList{"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg"};
}

void TestImageHistory::compactionKeepsOwnThumbnailsOnly()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, thumbnails);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, left);
    const QString folder = m_data->file(QStringLiteral(".scaleImage"));
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<FailingFolder> disk;
    if (readOnly)
        disk = std::make_unique<FailingFolder>(FailingFolder::ReadOnly, folder);
    {
        QSettings s = ini();
        for (int n = 0; n < entries.size(); ++n) {
            const QString name = entries.at(n) + QStringLiteral(".jpg");
            // Each distinct name is written once. "gone" never is.
            if (entries.at(n) != QLatin1String("gone") && !QFile::exists(m_data->file(QStringLiteral("pics/") + name)))
                picture(name);
            s.setValue(QString::number(n), m_data->file(QStringLiteral("pics/") + name));
        }
        s.setValue("TotalCnt", entries.size());
    }
    for (int n : thumbnails)
        thumbnail(n, "t" + QByteArray::number(n));
    // Armed only after the setup writes, which the read-only folder would otherwise refuse.
    if (disk && !disk->arm())
        QSKIP(qPrintable(disk->why()));

    ImageHistory h(m_data->path());
    h.compact();
    QCOMPARE(h.count(), expected.size());
    QCOMPARE(ini().value("TotalCnt").toInt(), expected.size());
    QStringList paths;
    for (int n = 0; n < expected.size(); ++n) {
        // "-" means the key is absent and path(n) is empty.
        if (expected.at(n) == QLatin1String("-")) {
            QCOMPARE(h.path(n), QString());
            QVERIFY(!ini().contains(QString::number(n)));
            continue;
        }
        const QStringList parts = expected.at(n).split(QLatin1Char(':'));
        paths << m_data->file(QStringLiteral("pics/%1.jpg").arg(parts.at(0)));
        QCOMPARE(h.path(n), paths.last());
        QCOMPARE(ini().value(QString::number(n)).toString(), paths.last());
        QCOMPARE(thumbnailTag(n), parts.at(1).toUtf8());
    }
    QCOMPARE(h.paths(), paths);
    QCOMPARE(thumbnailFiles(), left);
}

void TestImageHistory::thumbnailIsWrittenWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("disk");
    QTest::addColumn<int>("side"); // of the thumbnail's noise
    // Deleting the old thumbnail frees a little room; a thumbnail of some
    // kilobytes waits in Qt's write buffer and meets the disk at the end.
    QTest::newRow("full disk") << int(FailingFolder::Full) << 64;
    // Larger than the room left: written straight, cut short part-way.
    QTest::newRow("disk full part-way") << int(FailingFolder::NearlyFull) << 256;
    // The old thumbnail can't be deleted either.
    QTest::newRow("folder takes no files") << int(FailingFolder::ReadOnly) << 64;
}

void TestImageHistory::thumbnailIsWrittenWholeOrNotAtAll()
{
    QFETCH(int, disk);
    QFETCH(int, side);
    const QString folder = m_data->file(QStringLiteral(".scaleImage"));
    QVERIFY(QDir().mkpath(folder));
    // Held by pointer so it can be reset below, which gives the room back.
    auto failing = std::make_unique<FailingFolder>(FailingFolder::Kind(disk), folder);
    const QString a = picture("a.jpg");
    {
        QSettings s = ini();
        s.setValue("0", a);
        s.setValue("TotalCnt", 1);
    }
    thumbnail(0, "thumb0");
    ImageHistory h(m_data->path());
    // Compacted before the stale file is added, because compaction deletes thumbnails past the
    // count.
    h.compact();
    // An old picture under the next number: one that could not be deleted then.
    thumbnail(1, "stale");
    const QString b = picture("b.jpg");
    const QString c = picture("c.jpg");
    const QString d = picture("d.jpg");
    const QString e = picture("e.jpg");
    if (!failing->arm())
        QSKIP(qPrintable(failing->why()));
    const bool readOnly = disk == FailingFolder::ReadOnly;

    WarningLog log(QStringLiteral("[History]"));
    const QImage thumb = noise(side);
    // Larger than the room, with the old thumbnail's deleted.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && thumb.save(&buffer, "JPG", 90));
    // The encoded thumbnail must be larger than the room left plus 4096 bytes, or the write could
    // succeed and the case would show nothing.
    QVERIFY(jpeg.size() > (disk == FailingFolder::NearlyFull ? FailingFolder::kNearlyFullRoom : 0) + 4096);
    QString told;
    const int nb = h.addWithThumbnail(b, thumb, &told);
    QCOMPARE(told, failing->reason());
    QString toldAgain;
    const int nc = h.addWithThumbnail(c, thumb, &toldAgain);
    QCOMPARE(toldAgain, QString()); // said once
    // Both listed; a number whose old picture stays is passed over.
    QCOMPARE(h.paths(), QStringList({a, b, c}));
    // Read-only: stale 1.jpg can't be deleted, so number 1 is skipped and b gets 2. On the other
    // disks the stale file is deleted and b gets 1.
    QCOMPARE(nb, readOnly ? 2 : 1);
    QCOMPARE(nc, nb + 1);
    // Only lines that mention the thumbnail folder are counted.
    const QStringList logged = log.lines().filter(QStringLiteral(".scaleImage"));
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().contains(failing->reason()), qPrintable(logged.first()));
    // No part of either thumbnail, the old one gone where it could go, the
    // kept entry's own untouched.
    QCOMPARE(thumbnailFiles(), readOnly ? QStringList({"0.jpg", "1.jpg"}) : QStringList({"0.jpg"}));
    QCOMPARE(thumbnailTag(0), QByteArray("thumb0"));
    QCOMPARE(thumbnailTag(1), readOnly ? QByteArray("stale") : QByteArray());

    // Room again: the next thumbnail is written whole, and a later failure is told anew.
    failing.reset();
    QString none;
    const int nd = h.addWithThumbnail(d, thumb, &none);
    QCOMPARE(none, QString());
    // The thumbnail now loads as a whole image of the thumb's size.
    QCOMPARE(QImage(h.thumbnailPath(nd)).size(), thumb.size());
    FailingFolder full(FailingFolder::Full, folder);
    // If no full disk can be armed, the case ends here instead of skipping, keeping the checks
    // that already passed.
    if (!full.arm())
        return;
    QString toldAnew;
    h.addWithThumbnail(e, thumb, &toldAnew);
    QCOMPARE(toldAnew, full.reason());
}

void TestImageHistory::unwritableStoreIsToldOnceAndKeepsTheSession_data()
{
    QTest::addColumn<int>("disk");
    QTest::newRow("read-only file") << int(FailingFolder::ReadOnlyFile);
    QTest::newRow("folder takes no files") << int(FailingFolder::ReadOnly);
    QTest::newRow("full disk") << int(FailingFolder::Full);
}

void TestImageHistory::unwritableStoreIsToldOnceAndKeepsTheSession()
{
    QFETCH(int, disk);
    const FailingFolder::Kind kind = FailingFolder::Kind(disk);
    const QString store = m_data->file(QStringLiteral("store"));
    const QString file = store + QStringLiteral("/ImageHistory.ini");
    QVERIFY(QDir().mkpath(store));
    // ReadOnlyFile fails on the ini itself. The other kinds fail on its folder.
    const QString where = kind == FailingFolder::ReadOnlyFile ? file : store;
    auto failing = std::make_unique<FailingFolder>(kind, where);
    if (kind == FailingFolder::Full && failing->reason() != qt_error_string(ENOSPC))
        QSKIP("a file-size limit of the process (no root) stops QSettings' lock file first, a reason QSettings keeps");
    const QString a = picture("a.jpg");
    // Written byte for byte, so the file can be compared exactly after the failures.
    const QByteArray text = "[General]\n0=" + a.toUtf8() + "\nTotalCnt=1\n";
    QVERIFY(m_data->write(QStringLiteral("store/ImageHistory.ini"), text));
    const QString b = picture("b.jpg");
    const QString c = picture("c.jpg");
    const QString d = picture("d.jpg");
    const QString e = picture("e.jpg");
    if (!failing->arm())
        QSKIP(qPrintable(failing->why()));
    const QString reason = failing->reason();

    WarningLog log(QStringLiteral("[History]"));
    ImageHistory h(store);
    QCOMPARE(h.storeFile(), file);
    // The compaction at start fails first: logged, and asked about by nobody
    // (the program's window is not up yet), ...
    h.compact();
    QCOMPARE(log.lines().size(), 1);
    // ... so the first change that fails tells it.
    QString told;
    // add returns the new entry's number: 1, after a at 0.
    QCOMPARE(h.add(b, &told), 1);
    QCOMPARE(told, reason);
    // Said once: adding and removing fail the same way.
    QString again;
    // A null thumbnail and no third argument. The fourth argument is the one that would receive a
    // reason.
    QCOMPARE(h.addWithThumbnail(c, QImage(), nullptr, &again), 2);
    // The removal succeeds in the session even though the store can't be written.
    QVERIFY(h.remove(1, b, &again));
    QCOMPARE(again, QString());
    // The session still lists what it took.
    QCOMPARE(h.paths(), QStringList({a, c}));
    QStringList logged = log.lines();
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().contains(file), qPrintable(logged.first()));
    QVERIFY2(logged.first().contains(reason), qPrintable(logged.first()));
    // What was saved before is as it was.
    QCOMPARE(fileBytes(file), text);

    // Writable again: the next change stores the session's entries with it, silently.
    failing.reset();
    QString none;
    QCOMPARE(h.add(d, &none), 3);
    QCOMPARE(none, QString());
    // Once writable again, the add of d stores the whole session: a at 0, nothing at 1, c at 2, d
    // at 3, and TotalCnt 4.
    const QSettings::SettingsMap stored = storedEntries(file);
    QCOMPARE(stored.value("0").toString(), a);
    QVERIFY(!stored.contains("1"));
    QCOMPARE(stored.value("2").toString(), c);
    QCOMPARE(stored.value("3").toString(), d);
    QCOMPARE(stored.value("TotalCnt").toInt(), 4);
    // Recovering adds no log line.
    QCOMPARE(log.lines().size(), 1);

    // A later failure is told anew.
    FailingFolder later(kind, where);
    if (!later.arm())
        QSKIP(qPrintable(later.why()));
    QString toldAnew;
    // e gets the next number, 4.
    QCOMPARE(h.add(e, &toldAnew), 4);
    QCOMPARE(toldAnew, later.reason());
    logged = log.lines();
    QCOMPARE(logged.size(), 2);
    QVERIFY2(logged.last().contains(later.reason()), qPrintable(logged.last()));
    QCOMPARE(h.paths(), QStringList({a, c, d, e}));
}

void TestImageHistory::emptyOrMissingFileWritesZero()
{
    ImageHistory h(m_data->path());
    h.compact();
    QCOMPARE(h.count(), 0);
    // A missing file gets a TotalCnt written as the text "0".
    QCOMPARE(ini().value("TotalCnt").toString(), QStringLiteral("0"));
    QCOMPARE(h.path(0), QString());
}

void TestImageHistory::corruptFilesKeepEveryValidEntry_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QByteArray>("total");
    QTest::newRow("negative count") << QByteArray() << QByteArray("-7");
    QTest::newRow("huge count") << QByteArray() << QByteArray("2147483647");
    QTest::newRow("count not a number") << QByteArray() << QByteArray("lots");
    QTest::newRow("missing count") << QByteArray() << QByteArray();
    // abc, -1 and 007 are not plain numbers, and keys 5 and 6 hold no usable path. Only a at 0 and
    // b at 2 are expected back.
    QTest::newRow("junk keys and values") << QByteArray("abc=1\n-1=/x\n007=/y\n5=@Variant(\\0\\0\\0\\x7f)\n6=\n")
                                          << QByteArray("3");
    // The length is given explicitly because the bytes include a zero.
    QTest::newRow("garbage bytes") << QByteArray("\xff\xfe\x00\x01==\n\x80\x81=\x82\n", 12) << QByteArray("3");
}

void TestImageHistory::corruptFilesKeepEveryValidEntry()
{
    QFETCH(QByteArray, extra);
    QFETCH(QByteArray, total);
    const QString a = picture("a.jpg");
    const QString b = picture("b.jpg");
    QByteArray text = "[General]\n";
    if (!total.isEmpty())
        text += "TotalCnt=" + total + "\n";
    // a at 0 and b at 2 leave a gap at 1. Compaction renumbers them to 0 and 1, whatever TotalCnt
    // said.
    text += "0=" + a.toUtf8() + "\n" + extra + "2=" + b.toUtf8() + "\n";
    QVERIFY(m_data->write("ImageHistory.ini", text));

    ImageHistory h(m_data->path());
    h.compact();
    QCOMPARE(h.paths(), QStringList({a, b}));
    QCOMPARE(h.count(), 2);
    QCOMPARE(ini().value("TotalCnt").toInt(), 2);
}

void TestImageHistory::addRefusesDuplicatesAndRemoveAllowsReadding()
{
    {
        QSettings s = ini();
        s.setValue("0", picture("loaded.jpg"));
        s.setValue("TotalCnt", 1);
    }
    ImageHistory h(m_data->path());
    h.compact();
    // A path already listed is refused with -1.
    QCOMPARE(h.add(m_data->file("pics/loaded.jpg")), -1);

    const QString x = picture("x.jpg");
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(h.add(picture(QStringLiteral("n%1.jpg").arg(i))), i);
    QCOMPARE(h.add(x), 5);
    QCOMPARE(h.add(x), -1);
    QCOMPARE(h.count(), 6);

    QVERIFY(h.remove(3, m_data->file("pics/n3.jpg")));
    QCOMPARE(h.path(3), QString());
    QCOMPARE(h.count(), 6); // numbers are not reused within a run
    // The re-added path gets a new number, 6, so TotalCnt becomes 7.
    QCOMPARE(h.add(m_data->file("pics/n3.jpg")), 6);
    QCOMPARE(ini().value("TotalCnt").toInt(), 7);
}

void TestImageHistory::concurrentWritersPairEntryWithOwnThumbnail()
{
    ImageHistory h(m_data->path());
    h.compact();
    // 8 threads add 10 entries each, 80 in all. The paths never exist on disk.
    constexpr int kThreads = 8;
    constexpr int kEach = 10;
    QList<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        // h is captured by reference. Every thread is waited for and deleted before h goes out of
        // scope.
        threads << QThread::create([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // The thumbnail's colour encodes which picture it belongs to.
                QImage thumb(16, 16, QImage::Format_RGB32);
                // The channels stay within range: t * 30 is at most 210, and i * 25 is at most
                // 225.
                thumb.fill(QColor(t * 30, i * 25, 128));
                h.addWithThumbnail(QStringLiteral("/pics/%1_%2.jpg").arg(t).arg(i), thumb);
            }
        });
    }
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        th->wait();
        delete th;
    }
    QCOMPARE(h.count(), kThreads * kEach);
    for (int n = 0; n < h.count(); ++n) {
        // The base name "t_i" gives back the thread and index that made entry n.
        const QStringList parts = QFileInfo(h.path(n)).baseName().split(QLatin1Char('_'));
        QCOMPARE(parts.size(), 2);
        const QImage thumb(m_data->file(QStringLiteral(".scaleImage/%1.jpg").arg(n)));
        QVERIFY(!thumb.isNull());
        const QColor c = thumb.pixelColor(8, 8);
        // A tolerance of 8 allows for JPEG's loss. A match shows entry n and thumbnail n came from
        // the same call.
        QVERIFY2(qAbs(c.red() - parts[0].toInt() * 30) < 8 && qAbs(c.green() - parts[1].toInt() * 25) < 8,
                 qPrintable(h.path(n)));
    }
}

// Counts the updates that settings objects receive on this thread.
class SettingsUpdateCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, so it sees events sent to settings objects on this thread.
        if (event->type() == QEvent::UpdateRequest && qobject_cast<QSettings*>(watched))
            ++count;
        // Only observes: every event goes on to its object.
        return false;
    }
};

void TestImageHistory::creatingThreadNeverWritesForOtherThreads()
{
    // Made on this (the GUI) thread, changed by a writer thread: every change
    // is written by the writer, none is left for this thread's event loop to
    // write while the writer goes on changing the same entries.
    ImageHistory h(m_data->path());
    h.compact();
    SettingsUpdateCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    std::unique_ptr<QThread> writer(QThread::create([&h, this] {
        for (int i = 0; i < 5; ++i)
            h.add(picture(QStringLiteral("w%1.jpg").arg(i)));
        h.remove(2, m_data->file(QStringLiteral("pics/w2.jpg")));
    }));
    writer->start();
    // Bounded, so a stuck writer fails the case instead of hanging it.
    QVERIFY(writer->wait(20000));
    // Runs this thread's event loop, so any update QSettings had posted here would be delivered
    // and counted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::instance()->removeEventFilter(&counter);
    QCOMPARE(counter.count, 0);
    // Five adds give numbers 0 to 4. Removing 2 deletes its key but leaves TotalCnt at 5.
    QCOMPARE(ini().value("TotalCnt").toInt(), 5);
    QVERIFY(!ini().contains("2"));
    QCOMPARE(ini().value("4").toString(), m_data->file(QStringLiteral("pics/w4.jpg")));
}

QTEST_MAIN(TestImageHistory)
#include "tst_imagehistory.moc"
