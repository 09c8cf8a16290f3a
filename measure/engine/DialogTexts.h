#pragma once

#include <QStringList>

// The texts of a language index of the hub (0 Simplified Chinese, 1 English,
// 2 Traditional Chinese); null for any other index.
inline const QStringList* textsOfLanguage(int language, const QStringList& zhCN, const QStringList& en,
                                          const QStringList& zhTW)
{
    switch (language) {
    case 0:
        return &zhCN;
    case 1:
        return &en;
    case 2:
        return &zhTW;
    default:
        return nullptr;
    }
}
