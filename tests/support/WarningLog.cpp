/*
 * Captures warnings through a process-wide Qt message handler. The constructor resets the shared
 * prefix and lines and then installs the handler. The handler keeps matching warnings under a
 * mutex and passes every message on to the handler that was installed before it.
 */
#include "WarningLog.h"

#include <mutex>

namespace {

std::mutex g_mutex;
QString g_prefix;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

} // namespace

WarningLog::WarningLog(const QString& prefix)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_prefix = prefix;
        g_lines.clear();
    }
    g_previous = qInstallMessageHandler(&WarningLog::handler);
}

WarningLog::~WarningLog()
{
    qInstallMessageHandler(g_previous);
}

QStringList WarningLog::lines() const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lines;
}

void WarningLog::clear()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.clear();
}

void WarningLog::handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg) {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (text.startsWith(g_prefix))
            g_lines << text;
    }
    g_previous(type, context, text);
}
