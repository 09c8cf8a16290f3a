/*
 * Tests saveSnapshotPicture on a 640 x 480 filled image. With auto-save on, it writes straight to
 * the given path; otherwise it opens a modal file dialog, which onModal drives from a timer
 * started before the call. Each test checks the file written, the hub's image history count and
 * its add signal, and the thumbnail under ./.scaleImage named after the history index. Cancelling
 * and a failed write leave the history unchanged. The hub singleton and one data folder are shared
 * by all tests, so each reads the history count before it acts.
 */
#include "MessagePassing.h"
#include "SnapshotSaveDialog.h"
#include "TestDataFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

class TestSnapshotSaveDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_hubFolder.reset(); }

    void autoSaveWritesPictureThumbnailAndHistory();
    void dialogOffersFolderFilterAndName();
    void typedExtensionKeepsProposedFormat();
    void cancelledDialogLeavesNoTrace();
    void failedSaveRecordsNothing();

private:
    // Runs f on the modal dialog once it is up.
    void onModal(std::function<void(QWidget*)> f);
    QImage picture() const;

    // Created once for the whole case and reset in cleanupTestCase.
    std::unique_ptr<TestDataFolder> m_hubFolder;
    MessagePassing* m_hub = nullptr;
};

void TestSnapshotSaveDialog::initTestCase()
{
    m_hubFolder = std::make_unique<TestDataFolder>();
    m_hub = MessagePassing::instance();
}

// The save blocks inside the modal's event loop, so a timer polls every 20 ms from within that
// loop. At the first modal widget it stops and deletes itself, so f runs once.
void TestSnapshotSaveDialog::onModal(std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer(this);
    timer->setInterval(20);
    // The timer and f are captured by value, because onModal returns before the lambda ever runs.
    connect(timer, &QTimer::timeout, this, [timer, f] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
}

QImage TestSnapshotSaveDialog::picture() const
{
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    return img;
}

void TestSnapshotSaveDialog::autoSaveWritesPictureThumbnailAndHistory()
{
    const QString file = m_hubFolder->file("shots/auto_001.png");
    // The folder must exist for the write to succeed.
    QDir().mkpath(m_hubFolder->file("shots"));
    const int before = m_hub->imageHistoryCount();
    QSignalSpy added(m_hub, &MessagePassing::addImageHistorySIGNAL);
    // With auto-save on, no dialog opens, and the written path is returned.
    QCOMPARE(saveSnapshotPicture(picture(), file, true), file);
    QCOMPARE(QImageReader(file).format(), QByteArray("png"));
    QCOMPARE(m_hub->imageHistoryCount(), before + 1);
    QCOMPARE(added.count(), 1);
    // The thumbnail is named after the count before the add. With 3 entries already, it is 3.jpg,
    // at 528 x 297.
    const QImage thumb(QStringLiteral("./.scaleImage/%1.jpg").arg(before));
    QCOMPARE(thumb.size(), QSize(528, 297));
}

void TestSnapshotSaveDialog::dialogOffersFolderFilterAndName()
{
    QDir().mkpath(m_hubFolder->file("shots"));
    const QString file = m_hubFolder->file("shots/img_001.png");
    QString title, filter, folder, name;
    // Values are copied out and compared after the save returns, because a failed check inside the
    // callback only leaves the callback.
    onModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        filter = dialog->nameFilters().join(QLatin1Char(';'));
        folder = dialog->directory().absolutePath();
        name = dialog->selectedFiles().value(0);
        static_cast<QDialog*>(dialog)->accept();
    });
    QCOMPARE(saveSnapshotPicture(picture(), file, false), file);
    QCOMPARE(title, QStringLiteral("保存文件"));
    QCOMPARE(filter, QStringLiteral("PNG(*.png)"));
    QCOMPARE(folder, m_hubFolder->file("shots"));
    QCOMPARE(name, file);
    QVERIFY(QFile::exists(file));
}

void TestSnapshotSaveDialog::typedExtensionKeepsProposedFormat()
{
    QDir().mkpath(m_hubFolder->file("shots"));
    const QString typed = m_hubFolder->file("shots/other.bmp");
    onModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        // Typed into the name field as a user does: selectFile() leaves the
        // field alone once it has the focus, which a shown dialog soon gives it.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(QStringLiteral("other.bmp"));
        static_cast<QDialog*>(dialog)->accept();
    });
    // The proposed name is x.jpg and the typed name other.bmp. The file goes to the typed path but
    // keeps JPEG content, and the history records the typed path.
    QCOMPARE(saveSnapshotPicture(picture(), m_hubFolder->file("shots/x.jpg"), false), typed);
    QCOMPARE(QImageReader(typed).format(), QByteArray("jpeg"));
    QCOMPARE(m_hub->imageHistoryPath(m_hub->imageHistoryCount() - 1), typed);
}

void TestSnapshotSaveDialog::cancelledDialogLeavesNoTrace()
{
    const int before = m_hub->imageHistoryCount();
    onModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // A rejected dialog returns an empty string.
    QCOMPARE(saveSnapshotPicture(picture(), m_hubFolder->file("shots/cancel.jpg"), false), QString());
    QVERIFY(!QFile::exists(m_hubFolder->file("shots/cancel.jpg")));
    QCOMPARE(m_hub->imageHistoryCount(), before);
}

void TestSnapshotSaveDialog::failedSaveRecordsNothing()
{
    const int before = m_hub->imageHistoryCount();
    QString boxTitle;
    // Here the modal is an error box, not a file dialog. Its title is kept and it is closed.
    onModal([&](QWidget* w) {
        boxTitle = w->windowTitle();
        w->close();
    });
    // The folder does not exist: nothing can be written there.
    QCOMPARE(saveSnapshotPicture(picture(), m_hubFolder->file("missing/dir/a.jpg"), true), QString());
    QCOMPARE(boxTitle, QStringLiteral("Error"));
    QCOMPARE(m_hub->imageHistoryCount(), before);
    // No thumbnail is written for the index the failed save would have used.
    QVERIFY(!QFile::exists(QStringLiteral("./.scaleImage/%1.jpg").arg(before)));
}

QTEST_MAIN(TestSnapshotSaveDialog)
#include "tst_snapshotsavedialog.moc"
