#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class FusionPictureWriter;
class QAbstractButton;
class QFrame;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QGroupBox;
class QLineEdit;
class QToolButton;

// What the focus-sweep and the real-time fusion pages share: the preview box
// that takes the live picture, the result view with its scene (at home here
// until the mode starts), the buttons at rest, the export folder row, the
// texts of the rows both have and the export writer. Each page adds its own
// course of the fusion; both forms name their shared parts alike.
class FusionPage : public QWidget
{
    Q_OBJECT

public:
    // For the main widget: the preview box, the result view.
    QFrame* getFrame() const;
    QGraphicsView* graphicsView() const;
    void restoreGraphicsView();
    void alignButtons();

    // "_1" once Start reads Continue.
    QString startKey() const { return m_strStartKey; }

public slots:
    // The whole scene fitted into the view.
    void setSceneScale();
    void oneSecondDelay();
    void btnPathClick();
    void changeLanguageSLOT(int language);

protected:
    struct Parts
    {
        QWidget* content = nullptr;
        // The preview box follows the width of its row.
        QWidget* previewRow = nullptr;
        QFrame* preview = nullptr;
        QWidget* viewHome = nullptr;
        QGraphicsView* view = nullptr;
        // Start and Stop take the size of their slot.
        QWidget* startSlot = nullptr;
        QAbstractButton* start = nullptr;
        QAbstractButton* stop = nullptr;
        QAbstractButton* reset = nullptr;
        QAbstractButton* close = nullptr;
        QAbstractButton* exportButton = nullptr;
        QToolButton* chooseFolder = nullptr;
        QLineEdit* folder = nullptr;
        QLabel* sizeLabel = nullptr;
        QLabel* folderLabel = nullptr;
        QLabel* tips = nullptr;
        QGroupBox* saveBox = nullptr;
    };
    // The parts of a form whose shared widgets carry the common names.
    template<typename Form>
    static Parts partsOf(const Form* ui)
    {
        return {ui->widgetContent, ui->widget_2,  ui->frame,   ui->widget_rigtht, ui->graphicsView,
                ui->widget_7,      ui->btnStart,  ui->btnStop, ui->btnReset,      ui->btnClose,
                ui->btnExport,     ui->btnPath,   ui->lineEditPath, ui->label,    ui->labPath,
                ui->labTips,       ui->groupBox_2};
    }

    explicit FusionPage(QWidget* parent);

    // Once the form is set up and scaled: the shared texts, the view and its
    // scene (scroll bars as given), the buttons at rest and the connections
    // of the shared rows. The page applies the language itself.
    void setUpPage(const Parts& parts, Qt::ScrollBarPolicy scrollBars);
    // A label, button or group box whose text follows the language (Simplified
    // Chinese, English, Traditional Chinese).
    void addText(QWidget* widget, const char* zh, const char* en, const char* tw);
    bool viewAtHome() const;

    void resizeEvent(QResizeEvent* event) override;

    QString m_strStartKey;
    QGraphicsScene* m_pScene = nullptr;
    QGraphicsPixmapItem* m_pPixmapItem = nullptr;
    FusionPictureWriter* m_pWriter = nullptr;

private:
    void exportWritten(const QString& path, bool ok, const QString& reason);

    struct Text
    {
        QWidget* widget;
        QStringList texts;
    };

    Parts m_parts;
    QList<Text> m_listTexts;
    // Start and Continue.
    QStringList m_listStartTexts;
    QStringList m_listContinueTexts;
};
