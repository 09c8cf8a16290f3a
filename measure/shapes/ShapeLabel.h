#pragma once

#include <QString>

// What a label shows when the label mode is none of the four layouts.
enum class OtherLabelModes {
    Empty,      // nothing at all
    SuffixOnly, // the unit (or unit and "²") alone
};

// The four label layouts that the measuring shapes share, by label mode:
//   0 "<name><number>:<symbol>=<value>", 1 "<number>:<symbol>=<value>",
//   2 "<symbol>=<value>", 3 "<value>",
// each followed, without a space, by the suffix (the unit, or the unit and
// "²" for an area). The value comes already written with its decimals.
QString layoutLabel(int mode, const QString& name, int sequence, const QString& symbol, const QString& value,
                    const QString& suffix, OtherLabelModes other);

// The suffix of an area label: the unit followed by "²".
QString areaSuffix(const QString& unit);
