#pragma once

#include <QString>
#include <QVector>

// Whether a written .xlsx package reads back whole.
struct PackageCheck
{
    bool whole = false;
    // Which part failed and how, for the log.
    QString fault;
    // The system's reason where reading the file itself failed; empty otherwise.
    QString systemReason;
};

// Reads the zip package at path back through its central directory: every
// entry must inflate to its recorded size and CRC, every XML part (.xml,
// .rels) must parse to its end, and the pictures under xl/media/ must each
// have one of pictureSizes (the byte counts of the pictures put in), every one
// of which is there. A part cut short before it was zipped still makes a
// well-formed zip; only its contents show it.
PackageCheck checkPackage(const QString& path, const QVector<qint64>& pictureSizes);
