#pragma once

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// What one modal window showed before the script answered it.
struct Seen
{
    QString kind;  // "input", "box" or the class name of another window
    QString title;
    QString text;  // label of an input dialog, text of a box
    QString value; // proposed text of an input dialog
    int icon = 0;
};

// Answers the modal windows that come up, in turn, and keeps what each showed.
// An input step types its text and accepts, or rejects for "<cancel>"; a box
// step accepts; a window step hands the window to the test's own code.
class ModalScript : public QObject
{
public:
    void expectInput(const QString& typed) { m_steps << Step{true, typed, {}}; }
    void expectBox() { m_steps << Step{false, QString(), {}}; }
    void expectWindow(std::function<void(QWidget*)> action) { m_steps << Step{false, QString(), std::move(action)}; }
    void arm() { QTimer::singleShot(10, this, [this] { poll(); }); }
    bool done() const { return m_steps.isEmpty(); }
    QList<Seen> seen;

private:
    struct Step
    {
        bool input;
        QString typed;
        std::function<void(QWidget*)> action;
    };
    void poll()
    {
        if (m_steps.isEmpty())
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_handled) {
            QTimer::singleShot(10, this, [this] { poll(); });
            return;
        }
        m_handled = modal;
        const Step step = m_steps.takeFirst();
        if (step.action) {
            seen << Seen{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), QString(),
                         QString(), 0};
            step.action(modal);
        } else if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
            seen << Seen{QStringLiteral("input"), dialog->windowTitle(), dialog->labelText(), dialog->textValue(), 0};
            if (step.input && step.typed != QLatin1String("<cancel>")) {
                dialog->setTextValue(step.typed);
                dialog->accept();
            } else {
                dialog->reject();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << Seen{QStringLiteral("box"), box->windowTitle(), box->text(), QString(), int(box->icon())};
            box->accept();
        } else {
            modal->close();
        }
        QTimer::singleShot(10, this, [this] { poll(); });
    }
    QList<Step> m_steps;
    QPointer<QWidget> m_handled;
};
