#include "AppFolder.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QProcess>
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
    QVERIFY2(prepareAppFolder(&error), qPrintable(error));
    QCOMPARE(QDir::currentPath(), QDir(m_data->file("deep/er/home")).canonicalPath());
}

void TestAppFolder::unusableHomeIsReported_data()
{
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
    QVERIFY2(error.contains(QDir::toNativeSeparators(m_data->file(home))), qPrintable(error));
    QVERIFY2(error.contains(why), qPrintable(error));
    QCOMPARE(QDir::currentPath(), before);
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
    program.start(QStringLiteral(ZELTORA_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted());
    QByteArray err;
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
