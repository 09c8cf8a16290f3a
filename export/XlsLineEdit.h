#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class XlsLineEdit;
}

// One entry of a template editor's list: shows a template's name, whether it is
// the editor's current one, and takes a new name in place. It decides nothing:
// presses and finished renames go to the editor through the two signals.
class XlsLineEdit : public QWidget
{
    Q_OBJECT

public:
    explicit XlsLineEdit(QWidget* parent = nullptr);
    ~XlsLineEdit() override;

    // Shows name, plain: not editing, not highlighted.
    void setText(const QString& name);
    QString text() const;
    // Highlight on or off; off also drops an edit in progress without a signal.
    void setSelected(bool on);
    bool isSelected() const;
    // Switches to editing with the whole name selected.
    void startEdit();
    bool isEditing() const;

public slots:
    // Ends an edit: a changed text goes out first, then the entry shows its
    // name again, as the receivers left it.
    void lineEditReturnPressed();

signals:
    void myMousePressEvent();
    void myReturnPressed(QString newName);

protected:
    // A press is left unaccepted and a release unhandled, so both also reach
    // the list area that holds the entry.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void endEdit();

    Ui::XlsLineEdit* ui;
};
