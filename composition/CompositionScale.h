#pragma once

#include "Globals.h"

#include <QLayout>
#include <QMargins>
#include <QWidget>

// Scaling the composition pages share: a size multiplied by the size index,
// then by 0.1, in the three roundings the pages use.
inline int roundStep(int value)
{
    return qRound(value * g_nResolutionType * 0.1);
}

inline int scaledTrunc(int value)
{
    return int(float(value * g_nResolutionType) * 0.1f);
}

inline int scaledRound(int value)
{
    return qRound(float(value * g_nResolutionType) * 0.1f);
}

// Every layout's margins and spacing, truncated to whole pixels.
inline void scaleLayouts(QWidget* page)
{
    for (QLayout* l : page->findChildren<QLayout*>()) {
        const QMargins m = l->contentsMargins();
        l->setContentsMargins(scaledTrunc(m.left()), scaledTrunc(m.top()), scaledTrunc(m.right()),
                              scaledTrunc(m.bottom()));
        l->setSpacing(scaledTrunc(l->spacing()));
    }
}
