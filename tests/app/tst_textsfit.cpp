#include "ArgsDialog.h"
#include "CaptureDevices.h"
#include "Globals.h"
#include "InfoDialog.h"
#include "JudgetDialog.h"
#include "LiveWindow.h"
#include "MainWidget.h"
#include "MainWindow.h"
#include "MessagePassing.h"
#include "SetScaleInfoDialog.h"
#include "SetTextDialog.h"
#include "SettingsFile.h"
#include "TestDataFolder.h"
#include "UVCCamera.h"
#include "XvfbRun.h"
#include "WordEditDialog.h"
#include "XlsEditDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Every label, button, check box, radio button and combo box of the whole
// window shows its whole text: on every side-panel page, the composition
// pages, with a USB and a network camera, in the three languages, at the size
// indexes of six screens, in the window maximised on such a screen and in
// the small (restored) window; and in the dialogs the panels open. A widget
// is cut when the room its style gives the text is narrower than the text
// (font metrics), or when an ancestor that does not scroll cuts it off.
class TestTextsFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyTextFits_data();
    void everyTextFits();
    void dialogsFit_data();
    void dialogsFit();

private:
    void checkPages(MainWidget* main, const QString& where, bool netCamera);
    void clickPage(MainWidget* main, const char* button);
    // The size index and font the program picks on a screen this size.
    void useScreen(QSize screen);
    static QStringList offenders(QWidget* root, const QString& where);

    std::unique_ptr<TestDataFolder> m_base;
    std::unique_ptr<TestDataFolder> m_folder;
    QStringList m_listOffenders;
};

namespace {

const char* const kLanguages[] = {"zh", "en", "tw"};
// Only a guard: a page passes as soon as it has settled with every text whole,
// which on a busy machine (painting at 4K in the sanitised build) can take seconds.
const int kSettleMs = 5000;

// The panel a widget belongs to: its nearest ancestor of a class of ours.
QString panelOf(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QString name = QString::fromLatin1(p->metaObject()->className());
        if (!name.startsWith(QLatin1Char('Q')))
            return name;
    }
    return QStringLiteral("?");
}

int textWidth(const QFontMetrics& fm, const QString& text, int flags = 0)
{
    return fm.size(flags, text).width();
}

int labelTextWidth(const QLabel* label)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return textWidth(label->fontMetrics(), text);
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    doc.setDocumentMargin(0);
    doc.setHtml(text);
    return qCeil(doc.idealWidth());
}

// Width of the button's icon and the gap to its text, when it shows one.
int iconRoom(const QAbstractButton* b)
{
    return b->icon().isNull() ? 0 : b->iconSize().width() + 4;
}

// The rectangle of w that its ancestors leave visible, in w's coordinates.
// What a scroll area holds counts as visible: it can be scrolled into view
// (the scroll area itself is checked on its own).
QRect unclippedRect(const QWidget* w)
{
    QRect r = w->rect();
    QPoint offset;
    for (const QWidget* c = w; c->parentWidget() && !c->isWindow(); c = c->parentWidget()) {
        const QWidget* p = c->parentWidget();
        auto* area = p->parentWidget() ? qobject_cast<const QScrollArea*>(p->parentWidget()) : nullptr;
        if (area && area->viewport() == p && area->widget() == c)
            break;
        offset += c->pos();
        r &= p->rect().translated(-offset);
    }
    return r;
}

QString toString(QSize s)
{
    return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
}

struct TextRoom
{
    int room = 0; // width the style gives the text
    int text = 0; // width of the text
    QString shown;
};

// Room against text for the kinds of widget that show a text; false for a
// widget without a text to check.
bool measure(QWidget* w, TextRoom* out)
{
    QStyle* style = w->style();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const int frame = 2 * label->margin();
        if (label->pixmap() && !label->pixmap()->isNull()) {
            if (label->hasScaledContents())
                return false;
            out->room = label->contentsRect().width() - frame;
            out->text = qRound(label->pixmap()->width() / label->pixmap()->devicePixelRatio());
            out->shown = QStringLiteral("<picture>");
            return true;
        }
        if (label->text().isEmpty())
            return false;
        out->shown = label->text();
        if (label->wordWrap()) {
            // A wrapped text must fit in height instead.
            out->room = label->height();
            out->text = label->heightForWidth(label->width());
            return true;
        }
        out->room = label->contentsRect().width() - frame - qMax(0, label->indent());
        out->text = labelTextWidth(label);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = qMax(widest, textWidth(combo->fontMetrics(), combo->itemText(i))
                                      + (combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4));
        // Colour swatches have nothing to read.
        if (widest == 0 || combo->isEditable() || combo->itemText(0).isEmpty())
            return false;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = false;
        opt.currentText = combo->currentText();
        out->room = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo).width();
        out->text = widest;
        out->shown = combo->currentText();
        return true;
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button)
        return false;
    const QString text = button->text();
    auto* tool = qobject_cast<QToolButton*>(w);
    const bool textShown = !text.isEmpty()
                           && (!tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull());
    if (!textShown) {
        // A picture button: only an ancestor can cut it.
        out->room = w->width();
        out->text = 0;
        out->shown = QStringLiteral("<picture>");
        return true;
    }
    out->shown = text;
    out->text = textWidth(button->fontMetrics(), text, Qt::TextShowMnemonic) + iconRoom(button);
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = text;
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    if (qobject_cast<QCheckBox*>(w)) {
        out->room = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, w).width();
    } else if (qobject_cast<QRadioButton*>(w)) {
        out->room = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, w).width();
    } else if (qobject_cast<QPushButton*>(w)) {
        out->room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, w).width();
    } else {
        // A tool button has no contents rectangle of its own: what its style
        // puts around an empty content.
        QStyleOptionToolButton tb;
        tb.initFrom(button);
        tb.toolButtonStyle = Qt::ToolButtonTextOnly;
        tb.text = text;
        tb.rect = QRect(0, 0, 0, w->height());
        const int chrome = style->sizeFromContents(QStyle::CT_ToolButton, &tb, QSize(0, w->height()), w).width();
        out->room = w->width() - chrome;
        out->text = textWidth(button->fontMetrics(), text, Qt::TextShowMnemonic)
                    + (tool && tool->toolButtonStyle() != Qt::ToolButtonTextOnly ? iconRoom(button) : 0);
    }
    return true;
}

} // namespace

void TestTextsFit::initTestCase()
{
    m_base = std::make_unique<TestDataFolder>();
    qputenv("ZELTORA_VIRTUAL_CAMERA", "Q71");
    // A network camera of the simulated SDK, listed after the USB ones.
    qputenv("ZELTORA_SIM_NETCAMS", "N41@127.0.0.2");
    MessagePassing::instance();
    UVCCamera::setCaptureFactory(&createCaptureDevice);
}

void TestTextsFit::cleanupTestCase()
{
    UVCCamera::setCaptureFactory(nullptr);
    m_base.reset();
}

void TestTextsFit::init()
{
    m_listOffenders.clear();
    m_folder = std::make_unique<TestDataFolder>();
    MessagePassing::instance()->setLanguage(0);
}

void TestTextsFit::cleanup()
{
    MessagePassing::instance()->setLanguage(0);
    MessagePassing::instance()->setCamera(nullptr);
    m_folder.reset();
    m_listOffenders.removeDuplicates();
    for (const QString& line : qAsConst(m_listOffenders))
        qInfo().noquote() << line;
}

void TestTextsFit::useScreen(QSize screen)
{
    const ResolutionChoice choice = resolutionForScreenWidth(screen.width());
    g_nResolutionType = choice.sizeIndex;
    QFont font = QApplication::font();
    font.setPixelSize(choice.fontPixelSize);
    QApplication::setFont(font);
}

QStringList TestTextsFit::offenders(QWidget* root, const QString& where)
{
    QStringList found;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->width() <= 0)
            continue;
        if (qobject_cast<QAbstractScrollArea*>(w)) {
            if (unclippedRect(w) != w->rect())
                found << QStringLiteral("%1: %2 > %3 (%4): shows %5 of its %6")
                                       .arg(where, panelOf(w), w->objectName(),
                                            QLatin1String(w->metaObject()->className()))
                                       .arg(toString(unclippedRect(w).size()), toString(w->size()));
            continue;
        }
        TextRoom m;
        if (!measure(w, &m))
            continue;
        QStringList faults;
        const QRect seen = unclippedRect(w);
        // What an ancestor cuts off is lost to the text too.
        const int cut = seen.isEmpty() ? w->width() : w->width() - seen.width();
        if (m.room - cut < m.text)
            faults << QStringLiteral("room %1 for a text %2 wide").arg(m.room - cut).arg(m.text);
        else if (m.text == 0 && cut > 0)
            faults << QStringLiteral("%1 px cut off").arg(cut);
        // The band of a line of text across the middle must show whole.
        const int line = qMin(w->height(), w->fontMetrics().height());
        const int top = (w->height() - line) / 2;
        if (!seen.isEmpty() && (seen.top() > top || seen.bottom() < top + line - 1))
            faults << QStringLiteral("rows %1..%2 of %3 shown").arg(seen.top()).arg(seen.bottom()).arg(w->height());
        if (faults.isEmpty())
            continue;
        if (qgetenv("TEXTFIT_DEBUG") == w->objectName().toLatin1())
            for (const QWidget* c = w; c; c = c->parentWidget())
                qInfo() << "   " << c->metaObject()->className() << c->objectName() << c->geometry() << c->minimumSize() << c->minimumSizeHint();
        found << QStringLiteral("%1: %2 > %3 (%4) \"%5\": %6")
                               .arg(where, panelOf(w), w->objectName(), QLatin1String(w->metaObject()->className()),
                                    m.shown, faults.join(QStringLiteral(", ")));
    }
    return found;
}

void TestTextsFit::clickPage(MainWidget* main, const char* button)
{
    main->findChild<QToolButton*>(QLatin1String(button))->click();
    // The pane sizes its panels to its width shortly after.
    QWidget* content = main->findChild<QWidget*>(QStringLiteral("widgetLeftGrid"))
                           ->findChild<QWidget*>(QStringLiteral("scrollContent"));
    QTRY_VERIFY(std::all_of(content->children().cbegin(), content->children().cend(), [content](QObject* o) {
        auto* w = qobject_cast<QWidget*>(o);
        return !w || !w->isVisible() || w->width() == content->width();
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void TestTextsFit::checkPages(MainWidget* main, const QString& where, bool netCamera)
{
    const struct
    {
        const char* button;
        const char* tab;
        const char* name;
        bool byCamera; // what it shows depends on the kind of camera
    } pages[] = {{"btnDevice", nullptr, "camera", true},
                 {"btnArgs", nullptr, "parameters", true},
                 {"btnMeasure", nullptr, "measure", false},
                 {"btnComposite", "btnPinJie", "stitch", false},
                 {"btnComposite", "btnRongHe", "mono fusion", false},
                 {"btnComposite", "btnRongHeHigh", "meta fusion", false},
                 {"btnLine", nullptr, "lines", false},
                 {"btnSet", nullptr, "settings", true}};
    for (const auto& page : pages) {
        // The pages that show the same with any camera are checked with the USB camera.
        if (netCamera && !page.byCamera)
            continue;
        if (page.tab)
            main->findChild<QToolButton*>(QLatin1String(page.tab))->click();
        clickPage(main, page.button);
        // The window settles in a few rounds of layout after a page or language change.
        const QString name = QStringLiteral("%1 %2").arg(where, QLatin1String(page.name));
        QStringList found;
        if (!QTest::qWaitFor([&] { return (found = offenders(main, name)).isEmpty(); }, kSettleMs))
            m_listOffenders << found;
    }
}

namespace {

// Screens whose widths pick each size index: 10, 12, 14, 16, 18 and 20.
const QSize kScreens[] = {{1366, 768}, {2304, 1296}, {2560, 1440}, {3072, 1728}, {3456, 1944}, {3840, 2160}};

} // namespace

void TestTextsFit::everyTextFits_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("camera");
    for (const QSize& screen : kScreens) {
        QTest::addRow("%dx%d USB", screen.width(), screen.height()) << screen << QStringLiteral("Q71");
        QTest::addRow("%dx%d network", screen.width(), screen.height()) << screen << QStringLiteral("N41(Net)");
    }
}

void TestTextsFit::everyTextFits()
{
    QFETCH(QSize, screen);
    QFETCH(QString, camera);
    useScreen(screen);
    // The camera's 1080p mode keeps the sanitised run short.
    SettingsFile(QStringLiteral("./OtherSet.ini")).setValue(QStringLiteral("Resolution"), 1);
    MessagePassing* hub = MessagePassing::instance();
    hub->setIsCameraMode(true);

    // One X screen serves every size: the window takes the size of the
    // screen it would be maximised on before it first shows.
    auto window = std::make_unique<MainWindow>();
    window->resize(screen);
    QVERIFY(openVirtualCamera(*window, camera));
    // No live picture is needed: the sanitised run is the shorter without it.
    hub->camera()->pause();
    MainWidget* main = window->mainWidget();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), screen);
    const bool net = hub->camera()->isNetCamera();
    const int n = g_nResolutionType;
    for (const bool small : {false, true}) {
        if (small) {
            main->findChild<QToolButton*>(QStringLiteral("btnSmall"))->click();
            QTRY_COMPARE(window->size(), QSize(1024 * n / 10, 768 * n / 10));
        }
        for (int language = 0; language < 3; ++language) {
            hub->setLanguage(language);
            checkPages(main,
                       QStringLiteral("%1x%2 %3 %4 %5")
                           .arg(screen.width())
                           .arg(screen.height())
                           .arg(net ? "network" : "USB", kLanguages[language], small ? "small" : "maximised"),
                       net);
        }
    }
    hub->setCamera(nullptr);
    window.reset();
    QVERIFY2(m_listOffenders.isEmpty(), qPrintable(QStringLiteral("%1 texts cut off").arg(m_listOffenders.size())));
}

void TestTextsFit::dialogsFit_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("language");
    // Windows of their own, laid out by their forms alone: the smallest index
    // is enough (the largest dialogs take long to draw in the sanitised build).
    const QSize screen = kScreens[0];
    for (int language = 0; language < 3; ++language)
        QTest::addRow("%dx%d %s", screen.width(), screen.height(), kLanguages[language]) << screen << language;
}

// The dialogs the panels open, each built in the language.
void TestTextsFit::dialogsFit()
{
    QFETCH(QSize, screen);
    QFETCH(int, language);
    useScreen(screen);
    MessagePassing::instance()->setLanguage(language);
    const auto check = [&](QWidget* dialog) {
        const std::unique_ptr<QWidget> owner(dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QString name = QStringLiteral("%1x%2 %3 %4")
                                 .arg(screen.width())
                                 .arg(screen.height())
                                 .arg(QLatin1String(kLanguages[language]), QLatin1String(dialog->metaObject()->className()));
        QStringList cut;
        if (!QTest::qWaitFor([&] { return (cut = offenders(dialog, name)).isEmpty(); }, kSettleMs))
            m_listOffenders << cut;
    };
    check(new ArgsDialog);
    check(new InfoDialog);
    check(new JudgetDialog);
    check(new SetScaleInfoDialog);
    check(new SetTextDialog);
    check(new XlsEditDialog);
    check(new WordEditDialog);
    QVERIFY2(m_listOffenders.isEmpty(), qPrintable(QStringLiteral("%1 texts cut off").arg(m_listOffenders.size())));
}

// Runs itself under Xvfb when no X display is there, on a screen as large as
// the largest it emulates.
int main(int argc, char** argv)
{
    const int xvfbRun = rerunUnderXvfb(argc, argv, "3840x2160");
    if (xvfbRun >= 0)
        return xvfbRun;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestTextsFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textsfit.moc"
