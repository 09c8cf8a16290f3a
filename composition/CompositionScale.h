#pragma once

#include "Globals.h"

#include <QLayout>
#include <QMargins>
#include <QWidget>

// Scaling the composition pages share: every layout's margins and spacing
// multiplied by the size index, then by 0.1, truncated to whole pixels.
inline void scaleLayouts(QWidget* page)
{
    const auto trunc = [](int value) { return int(float(value * g_nResolutionType) * 0.1f); };
    for (QLayout* l : page->findChildren<QLayout*>()) {
        const QMargins m = l->contentsMargins();
        l->setContentsMargins(trunc(m.left()), trunc(m.top()), trunc(m.right()), trunc(m.bottom()));
        l->setSpacing(trunc(l->spacing()));
    }
}
