#pragma once

#include <QString>
#include <QTemporaryDir>

// A private data folder for one test case: sets ZELTORA_HOME to it and makes it
// the working folder, as main() does; puts both back when destroyed.
class TestDataFolder
{
public:
    TestDataFolder();
    ~TestDataFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Writes text to a file below the folder, creating its folders.
    bool write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
    QString m_strOldCwd;
    QByteArray m_oldHome;
    bool m_bHadHome = false;
};

// The process's temporary folder (TMPDIR) made folder (created if missing)
// while this lives: what the code under test leaves there is this case's own,
// not that of another test running beside it. Puts it back when destroyed.
class PrivateTempFolder
{
public:
    explicit PrivateTempFolder(const QString& folder);
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

private:
    QByteArray m_old;
    bool m_bHadOld = false;
};
