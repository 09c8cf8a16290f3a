#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>

// Looks at every event before normal dispatch: Escape, Ctrl+Q, the wheel over
// the main panel's picture and, in scanner mode, every key press become hub signals.
// Also gives Qt's own texts (file and folder choosers, message box and dialog
// buttons) the program's language.
class GlobalApplication : public QApplication
{
    Q_OBJECT

public:
    GlobalApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // From now on Qt's own texts follow the hub's language, starting with the
    // current one: called once the hub exists, before the first window shows.
    // folder holds Qt's catalogues; empty for Qt's own translations folder.
    // Without a catalogue Qt's texts stay English (one warning).
    void followLanguage(const QString& folder = QString());

private:
    bool routeKeyPress(QEvent* event);
    bool routeWheel(QObject* receiver, QEvent* event);
    void changeLanguageSLOT(int language);

    QTranslator m_qtTranslator;
    QString m_strQtFolder;
    bool m_bQtInstalled = false;
    bool m_bQtMissingTold = false;
};
