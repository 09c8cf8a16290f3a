/*
 * Shows a name in a label and swaps in a line edit for renaming. The label always holds the
 * accepted name, and the line edit is reset from it whenever editing ends. A separate highlight
 * widget marks selection. Double clicks start editing, and Return hands a changed text out through
 * myReturnPressed.
 */
#include "XlsLineEdit.h"
#include "ui_XlsLineEdit.h"

#include <QLineEdit>
#include <QMouseEvent>

XlsLineEdit::XlsLineEdit(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::XlsLineEdit)
{
    ui->setupUi(this);
    // Fixed starting size of an entry.
    resize(245, 40);
    connect(ui->lineEdit, &QLineEdit::returnPressed, this, &XlsLineEdit::lineEditReturnPressed);
}

XlsLineEdit::~XlsLineEdit()
{
    delete ui;
}

void XlsLineEdit::setText(const QString& name)
{
    ui->label->setText(name);
    ui->lineEdit->setText(name);
    // Hides the editor and the highlight, so a reused entry starts plain whatever state it was in.
    ui->lineEdit->hide();
    ui->widgetSeclet->hide();
}

QString XlsLineEdit::text() const
{
    return ui->label->text();
}

void XlsLineEdit::setSelected(bool on)
{
    ui->widgetSeclet->setVisible(on);
    if (!on)
        endEdit();
}

bool XlsLineEdit::isSelected() const
{
    // isHidden reads the widget's own flag, so the answer holds even while the entry or its list
    // is not on screen.
    return !ui->widgetSeclet->isHidden();
}

void XlsLineEdit::startEdit()
{
    ui->label->hide();
    ui->lineEdit->setText(ui->label->text());
    ui->lineEdit->show();
    ui->lineEdit->setFocus();
    ui->lineEdit->selectAll();
}

bool XlsLineEdit::isEditing() const
{
    return !ui->lineEdit->isHidden();
}

void XlsLineEdit::lineEditReturnPressed()
{
    // An unchanged text sends nothing, so receivers only ever see real renames.
    if (ui->lineEdit->text() != ui->label->text())
        emit myReturnPressed(ui->lineEdit->text());
    // A receiver that accepted the name has set it on the label by now.
    endEdit();
}

void XlsLineEdit::endEdit()
{
    ui->lineEdit->hide();
    ui->label->show();
    // Resets the editor from the label, so a refused or abandoned name does not reappear at the
    // next edit.
    ui->lineEdit->setText(ui->label->text());
}

void XlsLineEdit::mousePressEvent(QMouseEvent* event)
{
    emit myMousePressEvent();
    QWidget::mousePressEvent(event);
}

void XlsLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The entry named "default" cannot be renamed in place.
    if (ui->label->text() != QLatin1String("default"))
        startEdit();
    QWidget::mouseDoubleClickEvent(event);
}

#include "moc_XlsLineEdit.cpp"
