#pragma once

#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Shared by the export panel and editor tests.
namespace exporttest {

// Runs f on the next application-modal window (a file dialog, a message box)
// once it is up, from the event loop that the window's exec() runs.
inline void onModal(QObject* owner, std::function<void(QWidget*)> f)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, f] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (w->inherits("TemplateEditor"))
                return; // the editors themselves are application-modal too
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
}

// Answers every message box that comes up with its default button, noting each.
class MessageBoxWatch : public QObject
{
public:
    explicit MessageBoxWatch(QObject* parent = nullptr)
        : QObject(parent)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_pLast)
                return;
            m_pLast = box;
            titles << box->windowTitle();
            texts << box->text();
            parents << (box->parentWidget() != nullptr);
            QMetaObject::invokeMethod(box, [box] {
                if (QAbstractButton* b = box->defaultButton())
                    b->click();
                else
                    box->accept();
            }, Qt::QueuedConnection);
        });
        m_timer.start();
    }
    int count() const { return titles.size(); }
    QString summary() const { return count() ? titles.last() + QLatin1Char('|') + texts.last() : QString(); }

    QStringList titles;
    QStringList texts;
    QList<bool> parents;

private:
    QTimer m_timer;
    QPointer<QMessageBox> m_pLast;
};

// Accepts a file dialog with name typed into its name field, as an operator does.
inline void acceptWithName(QWidget* w, const QString& name)
{
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog)
        return;
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(name);
    static_cast<QDialog*>(dialog)->accept();
}

inline QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace exporttest
