/*
 * Checks how the data folder is chosen and prepared. appFolder() takes the ZELTORA_HOME
 * environment variable, or else the per-user application data location. prepareAppFolder() creates
 * that folder and makes it the working folder, or returns false with a message naming the folder
 * and the reason. Each test points ZELTORA_HOME into a fresh TestDataFolder, so rows never see
 * each other's files. Failing cases also check that the working folder is left where it was, and
 * one test runs the built program to see the reason reach standard error.
 */
#include "AppFolder.h"
#include "FailingFolder.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <cerrno>

class TestAppFolder : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and before every data row, so each row starts
    // with its own fresh data folder.
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_data.reset(); }

    void homeIsCreatedAndBecomesWorkingFolder();
    void unusableHomeIsReported_data();
    void unusableHomeIsReported();
    void uncreatableHomeNamesTheReason_data();
    void uncreatableHomeNamesTheReason();
    void programSaysWhyOnStandardError();
    void defaultIsPerUserDataLocation();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

void TestAppFolder::homeIsCreatedAndBecomesWorkingFolder()
{
    const QString home = m_data->file("deep/er/home/");
    qputenv("ZELTORA_HOME", home.toUtf8());
    QCOMPARE(appFolder(), m_data->file("deep/er/home")); // no trailing slash
    QString error;
    // Three levels below the data folder do not exist yet, so the whole chain must be created
    // before the program can change into it.
    QVERIFY2(prepareAppFolder(&error), qPrintable(error));
    // The expected path is made canonical, so a data folder reached through a symbolic link still
    // compares equal.
    QCOMPARE(QDir::currentPath(), QDir(m_data->file("deep/er/home")).canonicalPath());
}

void TestAppFolder::unusableHomeIsReported_data()
{
    // Both rows rest on the regular file the test writes: the home either lies beneath it or is
    // that file itself.
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("why");
    QTest::newRow("a file in the way") << "file/home" << "cannot be created";
    QTest::newRow("the home is a file") << "file" << "is not a folder";
}

void TestAppFolder::unusableHomeIsReported()
{
    QFETCH(QString, home);
    QFETCH(QString, why);
    QVERIFY(m_data->write("file", "not a folder"));
    qputenv("ZELTORA_HOME", m_data->file(home).toUtf8());
    const QString before = QDir::currentPath();
    QString error;
    QVERIFY(!prepareAppFolder(&error));
    // The message must name the home with native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(m_data->file(home))), qPrintable(error));
    QVERIFY2(error.contains(why), qPrintable(error));
    QCOMPARE(QDir::currentPath(), before);
}

void TestAppFolder::uncreatableHomeNamesTheReason_data()
{
    QTest::addColumn<int>("disk"); // of the folder "parent", or -1: "parent" is a file
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("failed"); // the folder that could not be made, "" for the home itself
    QTest::newRow("read-only parent") << int(FailingFolder::ReadOnly) << "parent/home" << "";
    QTest::newRow("read-only parent, folders missing above the home")
        << int(FailingFolder::ReadOnly) << "parent/a/b/home" << "parent/a";
    QTest::newRow("parent out of room") << int(FailingFolder::OutOfInodes) << "parent/home" << "";
    QTest::newRow("a file in the way") << -1 << "parent/home" << "";
}

void TestAppFolder::uncreatableHomeNamesTheReason()
{
    QFETCH(int, disk);
    QFETCH(QString, home);
    QFETCH(QString, failed);
    const QString parent = m_data->file(QStringLiteral("parent"));
    std::unique_ptr<FailingFolder> failing;
    // The ENOTDIR text serves the file-in-the-way row; the other rows replace it with the reason
    // the armed FailingFolder reports.
    QString reason = qt_error_string(ENOTDIR);
    if (disk < 0) {
        QVERIFY(m_data->write(QStringLiteral("parent"), "not a folder"));
    } else {
        QVERIFY(QDir().mkpath(parent));
        failing = std::make_unique<FailingFolder>(FailingFolder::Kind(disk), parent);
        // If the failure cannot be arranged on this machine, the row is skipped with
        // FailingFolder's explanation rather than failed.
        if (!failing->arm())
            QSKIP(qPrintable(failing->why()));
        reason = failing->reason();
    }
    qputenv("ZELTORA_HOME", m_data->file(home).toUtf8());
    const QString before = QDir::currentPath();
    QString error;
    QVERIFY(!prepareAppFolder(&error));
    // For parent/a/b/home the message names the first folder that could not be made, the data
    // folder's parent/a, in place of the word it.
    const QString which = failed.isEmpty() ? QStringLiteral("it") : QDir::toNativeSeparators(m_data->file(failed));
    QCOMPARE(error, QStringLiteral("Cannot use the data folder %1: %2 cannot be created (%3).")
                        .arg(QDir::toNativeSeparators(m_data->file(home)), which, reason));
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(!QFileInfo::exists(m_data->file(home)));
}

// Headless or from a script nobody sees the box: the reason is on standard error too.
void TestAppFolder::programSaysWhyOnStandardError()
{
    QVERIFY(m_data->write("file", "not a folder"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELTORA_HOME"), m_data->file("file"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    // ZELTORA_PROGRAM is a macro holding the program's path; the offscreen platform lets the
    // program run without a display.
    program.start(QStringLiteral(ZELTORA_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted());
    QByteArray err;
    // The comma expression appends whatever has arrived before each check, so a reason split over
    // several reads is still found, within 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT((err += program.readAllStandardError(), err.contains("not a folder")), 20000);
    QVERIFY2(err.contains("Error") && err.contains(QDir::toNativeSeparators(m_data->file("file")).toUtf8()),
             err.constData());
    program.kill(); // the box waits for a click that never comes
    program.waitForFinished();
}

void TestAppFolder::defaultIsPerUserDataLocation()
{
    qunsetenv("ZELTORA_HOME");
    QCOMPARE(appFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QTEST_MAIN(TestAppFolder)
#include "tst_appfolder.moc"
