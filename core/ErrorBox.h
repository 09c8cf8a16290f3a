#pragma once

#include <QString>

class QWidget;

// The text of the current language (0 Simplified Chinese, 1 English, 2 Traditional Chinese).
QString languageText(const QString& zh, const QString& en, const QString& tw);

// The program's failure box: titled "Error" in every language, application-modal.
void showErrorBox(QWidget* parent, const QString& text);

// The "Error" box for a picture or file that could not be written.
void showSaveFailedBox(QWidget* parent, const QString& path, const QString& reason);
// The same from any thread (a writer's): shown on the GUI thread, later.
void postSaveFailedBox(const QString& path, const QString& reason);

// The "Error" box for a picture that could not be opened: the file and why.
void showReadFailedBox(QWidget* parent, const QString& path, const QString& reason);
