#pragma once

#include "TemplateEditor.h"

#include <QList>
#include <QMap>
#include <QStringList>

class QLineEdit;

namespace Ui {
class WordEditDialog;
}

// The report template editor: the template list at the left and a page laid
// out like the report, where the seven texts are typed and the logo chosen.
// Built without a parent, application-modal, deleted once closed.
//
// Template file "<data folder>/WordTemplate/<name>.ini": the texts under the
// one-character keys of codes 0 to 6 (title, subtitle, company, product,
// operator, date, summary; "%00" to "%06" in the file) and "Logo", the file
// name of a logo copy in the same folder ("Logo.png", "Logo_001.png", ...).
class WordEditDialog : public TemplateEditor
{
    Q_OBJECT

public:
    explicit WordEditDialog(QWidget* parent = nullptr);
    ~WordEditDialog() override;

    QString logo() const { return m_strLogo; }

private slots:
    void btnSaveClick();
    void btnSaveDelay();
    void btnLogoClick();
    void oneSecondDelay();

protected:
    void loadTemplate(const QString& name) override;
    bool writeEnglishDefaults(const QString& file, QString* reason) override;
    void emitClosed() override;

private:
    void scaleUi();
    void initTexts();
    void showLogo();
    // The seven text fields in key order.
    QList<QLineEdit*> fields() const;

    Ui::WordEditDialog* ui;
    QString m_strLogo;
    QMap<QString, QStringList> m_mapText;
};
