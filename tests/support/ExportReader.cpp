/*
 * Runs the export reader as a child process and returns its printed JSON as an object. The child's
 * standard output and error go to two temporary files; the parent waits for the child, then parses
 * what it printed. Every failure leaves an empty object and a message in error.
 */
#include "ExportReader.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

QJsonObject readExport(const QString& kind, const QString& file, QString* error)
{
    // Spawned, not forked (QProcess forks): a fork copies the page tables of a
    // test that holds hundreds of megabytes under the sanitizers, and every
    // page the test writes afterwards faults once more.
    QTemporaryFile out;
    QTemporaryFile err;
    if (!out.open() || !err.open()) {
        *error = QStringLiteral("reader output files: ") + out.errorString() + err.errorString();
        return {};
    }
    // The first python3 on PATH may not see Debian's packages.
    const QByteArray program = QByteArrayLiteral("/usr/bin/python3");
    const QByteArray script = QByteArrayLiteral(ZELTORA_EXPORT_READER);
    const QByteArray kindArg = kind.toUtf8();
    const QByteArray fileArg = QFile::encodeName(file);
    // The argument list must end in a null pointer; the byte arrays above own the strings and
    // outlive the spawn.
    char* const argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(script.constData()),
                          const_cast<char*>(kindArg.constData()), const_cast<char*>(fileArg.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 of the child become the two temporary files, so its output is still
    // there after it exits.
    posix_spawn_file_actions_adddup2(&actions, out.handle(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.handle(), 2);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, hence strerror(spawned) below.
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        *error = QStringLiteral("reader not started: ") + QString::fromLocal8Bit(std::strerror(spawned));
        return {};
    }
    int status = 0;
    pid_t waited = 0;
    // Retried when a signal interrupts the wait, so the child's status is still read.
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // The child's writes moved the shared file offsets to the end, so both files are rewound
    // before reading.
    out.seek(0);
    err.seek(0);
    // A death by signal or a nonzero exit is a failure, and the child's error text goes into the
    // message.
    if (waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = QStringLiteral("reader failed (status %1): %2").arg(status).arg(QString::fromUtf8(err.readAll()));
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(out.readAll(), &parse);
    if (!doc.isObject()) {
        *error = QStringLiteral("reader output not JSON: ") + parse.errorString();
        return {};
    }
    return doc.object();
}
