#pragma once

#include <QString>
#include <QStringList>

// Collects the warnings logged while it lives, from any thread, and still lets
// them through to the test's output. Only lines starting with prefix count.
// One at a time.
class WarningLog
{
public:
    explicit WarningLog(const QString& prefix);
    ~WarningLog();
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    QStringList lines() const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);
};
