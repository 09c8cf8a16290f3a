#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Saves a finished snapshot under selectFile at once (autoSave) or after the
// operator confirmed the name in a save dialog, then writes its thumbnail and
// history entry. The format is always the one named by selectFile's suffix.
// A failed save shows the "Error" box and records nothing. Returns the path
// written, or an empty string (cancelled or failed).
QString saveSnapshotPicture(const QImage& picture, const QString& selectFile, bool autoSave);
