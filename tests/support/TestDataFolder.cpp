/*
 * Swaps process-wide settings for the life of one object. TestDataFolder points ZELTORA_HOME and
 * the working folder at its own temporary folder, and PrivateTempFolder points TMPDIR at a given
 * folder. Each destructor restores the earlier value, or unsets a variable that was unset before.
 */
#include "TestDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestDataFolder::TestDataFolder()
    : m_strOldCwd(QDir::currentPath())
    , m_oldHome(qgetenv("ZELTORA_HOME"))
    , m_bHadHome(qEnvironmentVariableIsSet("ZELTORA_HOME"))
{
    qputenv("ZELTORA_HOME", QFile::encodeName(m_dir.path()));
    QDir::setCurrent(m_dir.path());
}

TestDataFolder::~TestDataFolder()
{
    QDir::setCurrent(m_strOldCwd);
    // A saved empty value alone cannot tell unset from set-to-empty, so the flag decides between
    // restoring and unsetting.
    if (m_bHadHome)
        qputenv("ZELTORA_HOME", m_oldHome);
    else
        qunsetenv("ZELTORA_HOME");
}

bool TestDataFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

PrivateTempFolder::PrivateTempFolder(const QString& folder)
    : m_old(qgetenv("TMPDIR"))
    , m_bHadOld(qEnvironmentVariableIsSet("TMPDIR"))
{
    QDir().mkpath(folder);
    qputenv("TMPDIR", QFile::encodeName(folder));
}

PrivateTempFolder::~PrivateTempFolder()
{
    if (m_bHadOld)
        qputenv("TMPDIR", m_old);
    else
        qunsetenv("TMPDIR");
}
