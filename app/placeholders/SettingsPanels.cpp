/*
 * Each 1080p return request is answered with the finish signal, queued so it goes out from the
 * event loop.
 */
#include "SettingsPanels.h"

#include "MessagePassing.h"

OtherSet::OtherSet(QWidget* parent)
    : PlaceholderPanel(QStringLiteral("OtherSet"), 250, parent)
{
    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeFenBianLv1080pReturnSIGNAL, this,
            [hub] { hub->emitChangeFenBianLv1080pReturnFinish(); }, Qt::QueuedConnection);
}
