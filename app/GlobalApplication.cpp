#include "GlobalApplication.h"

#include "BaseCamera.h"
#include "MessagePassing.h"

#include <QDebug>
#include <QDir>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace {
// Qt's catalogue for a language of the program (0 Simplified Chinese, 1
// English, 2 Traditional Chinese; others as languageText takes them), empty
// for English, which Qt has built in. qtbase holds the widgets' dialogs; the
// qt_ catalogues only point at it and at modules the program does not use.
QString qtCatalogue(int language)
{
    switch (language) {
    case 1:
        return QString();
    case 2:
        return QStringLiteral("qtbase_zh_TW");
    default:
        return QStringLiteral("qtbase_zh_CN");
    }
}
} // namespace

GlobalApplication::GlobalApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

void GlobalApplication::followLanguage(const QString& folder)
{
    m_strQtFolder = folder.isEmpty() ? QLibraryInfo::location(QLibraryInfo::TranslationsPath) : folder;
    m_bQtMissingTold = false;
    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &GlobalApplication::changeLanguageSLOT,
            Qt::UniqueConnection);
    changeLanguageSLOT(hub->language());
}

void GlobalApplication::changeLanguageSLOT(int language)
{
    // Open dialogs and message boxes retranslate their Qt texts on the
    // language change events that removing and installing send.
    if (m_bQtInstalled) {
        removeTranslator(&m_qtTranslator);
        m_bQtInstalled = false;
    }
    const QString catalogue = qtCatalogue(language);
    if (catalogue.isEmpty())
        return;
    if (!m_qtTranslator.load(catalogue, m_strQtFolder)) {
        if (!m_bQtMissingTold)
            qWarning() << "[Language] Qt's own texts stay English: no" << catalogue << "in"
                       << QDir::toNativeSeparators(m_strQtFolder);
        m_bQtMissingTold = true;
        return;
    }
    m_bQtInstalled = installTranslator(&m_qtTranslator);
}

bool GlobalApplication::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && routeKeyPress(event))
        return true;
    if (event->type() == QEvent::Wheel && routeWheel(receiver, event))
        return true;
    return QApplication::notify(receiver, event);
}

bool GlobalApplication::routeKeyPress(QEvent* event)
{
    MessagePassing* hub = MessagePassing::instance();
    const auto* key = static_cast<QKeyEvent*>(event);
    if (hub->isGunMode()) {
        // The scanner types like a keyboard: no key press reaches a widget.
        if (key->key() == Qt::Key_Return)
            hub->closeGunInput();
        else if (key->key() == Qt::Key_Escape)
            hub->emitQuitFullScreen();
        else
            hub->appendGunKey(key->key() & 0xFF);
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        hub->emitQuitFullScreen();
        return true;
    }
    if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
        hub->emitSnapCtrlQ();
        return true;
    }
    return false;
}

bool GlobalApplication::routeWheel(QObject* receiver, QEvent* event)
{
    if (!receiver || receiver->objectName() != QLatin1String("MianWidgetWindow"))
        return false;
    MessagePassing* hub = MessagePassing::instance();
    BaseCamera* camera = hub->camera();
    if (!camera)
        return false;
    auto* picture = qobject_cast<QWidget*>(camera->parent());
    if (!picture)
        return false;

    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QPointF pos = wheel->position();
    // From the window's client area down to the picture area: three offsets.
    QPoint point(int(std::lround(pos.x())), int(std::lround(pos.y())));
    point -= picture->pos();
    if (QWidget* parent = picture->parentWidget()) {
        point -= parent->pos();
        if (QWidget* grand = parent->parentWidget())
            point -= grand->pos();
    }
    if (!QRect(0, 0, picture->width(), picture->height()).contains(point))
        return false;

    const QPoint angle = wheel->angleDelta();
    const int delta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    if (delta > 0)
        hub->emitWheelEventAdd(point);
    else
        hub->emitWheelEventSub(point);
    return true;
}

#include "moc_GlobalApplication.cpp"
