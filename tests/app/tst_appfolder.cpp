/*
 * Tests the application's home folder: ZELTORA_HOME names it, and prepareAppFolder creates it and
 * makes it the working folder. On failure prepareAppFolder reports the path and leaves the working
 * folder where it was.
 */
#include "AppFolder.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QtTest>

class TestAppFolder : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_data = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_data.reset(); }

    void homeIsCreatedAndBecomesWorkingFolder();
    void unusableHomeIsReported_data();
    void unusableHomeIsReported();
    void defaultIsPerUserDataLocation();

private:
    std::unique_ptr<TestDataFolder> m_data;
};

void TestAppFolder::homeIsCreatedAndBecomesWorkingFolder()
{
    const QString home = m_data->file("deep/er/home/");
    qputenv("ZELTORA_HOME", home.toUtf8());
    // The trailing slash given in the variable is dropped.
    QCOMPARE(appFolder(), m_data->file("deep/er/home")); // no trailing slash
    QString error;
    QVERIFY2(prepareAppFolder(&error), qPrintable(error));
    // Compared canonically because the current path is resolved.
    QCOMPARE(QDir::currentPath(), QDir(m_data->file("deep/er/home")).canonicalPath());
}

void TestAppFolder::unusableHomeIsReported_data()
{
    QTest::addColumn<QString>("home");
    // Both rows meet the file written in the test: as a parent folder, or as the home itself.
    QTest::newRow("a file in the way") << "file/home";
    QTest::newRow("the home is a file") << "file";
}

void TestAppFolder::unusableHomeIsReported()
{
    QFETCH(QString, home);
    QVERIFY(m_data->write("file", "not a folder"));
    qputenv("ZELTORA_HOME", m_data->file(home).toUtf8());
    const QString before = QDir::currentPath();
    QString error;
    QVERIFY(!prepareAppFolder(&error));
    // The error names the home in native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(m_data->file(home))), qPrintable(error));
    QCOMPARE(QDir::currentPath(), before);
}

void TestAppFolder::defaultIsPerUserDataLocation()
{
    // With no variable set, the home is the per-user application data location.
    qunsetenv("ZELTORA_HOME");
    QCOMPARE(appFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QTEST_MAIN(TestAppFolder)
#include "tst_appfolder.moc"
