/*
 * Runs the time-lapse panel. The constructor loads the counts and unit indexes from the panel's
 * own settings file, and each later change is written back at once. A click on Snap fixes the file
 * base name from the snapshot settings and starts one QElapsedTimer. startWaitUntil records each
 * shot's due time measured from that click, startPiece arms the single-shot timer for the time
 * left, and waitStep either re-arms it or takes the shot. Each shot counts m_nRemainCount down and
 * sets the next due time from the previous one until the count reaches zero and the rows are
 * enabled again.
 */
#include "CameraTimeSet.h"
#include "ui_CameraTimeSet.h"

#include "BaseCamera.h"
#include "CameraSet.h"
#include "ImageFiles.h"
#include "MessagePassing.h"
#include "SettingsFile.h"
#include "TextFit.h"

#include <QDateTime>
#include <QDebug>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <limits>

using namespace CapturePanel;

CameraTimeSet::CameraTimeSet(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CameraTimeSet)
{
    ui->setupUi(this);
    adaptToResolution();
    setTitleLines(ui->widgetLeft, ui->widgetRight);
    // Keys are object names that applyTexts looks up in the form, so a key must match a widget's
    // object name or that widget's text is never set.
    m_mapText.insert(QStringLiteral("labTitle"),
                     {QStringLiteral("延时拍摄设置"), QStringLiteral("Time-lapse Setting"), QStringLiteral("延時拍攝設置")});
    m_mapText.insert(QStringLiteral("labTotal"), {QStringLiteral("总张数:"), QStringLiteral("Total Frames:"), QStringLiteral("總張數:")});
    m_mapText.insert(QStringLiteral("labInterval"),
                     {QStringLiteral("间隔时间:"), QStringLiteral("Interval Time:"), QStringLiteral("間隔時間:")});
    m_mapText.insert(QStringLiteral("labDelay"), {QStringLiteral("延时时间:"), QStringLiteral("Delay Time:"), QStringLiteral("延時時間:")});
    m_mapText.insert(QStringLiteral("btnDelayShoot"), {QStringLiteral("延时拍摄"), QStringLiteral("Snap"), QStringLiteral("延時拍攝")});

    MessagePassing* hub = MessagePassing::instance();
    connect(hub, &MessagePassing::changeLanguageSIGNAL, this, &CameraTimeSet::changeLanguageSLOT);
    // Called once by hand, so the texts and the unit lists are filled before any language change
    // is signalled.
    changeLanguageSLOT(hub->language());

    {
        SettingsFile settings(fileName());
        // The spin boxes hold a value outside 1..100000 at their nearest end.
        auto count = [&settings](const char* key, int fallback) {
            // A missing or non-numeric entry gives the fallback; any integer at all passes readInt
            // and is left to the spin box.
            return readInt(settings, QString::fromLatin1(key), fallback, std::numeric_limits<int>::min(),
                           std::numeric_limits<int>::max());
        };
        // With no file, the defaults are 5 frames, the first after 1 and then one every 1, in unit
        // index 1, which unitFactor reads as seconds.
        ui->spinBoxTotal->setValue(count("Total", 5));
        ui->spinBoxInterval->setValue(count("Interval", 1));
        ui->spinBoxDelay->setValue(count("Delay", 1));
        // An index without an item leaves the box without a selection.
        ui->comboBoxInterval->setCurrentIndex(count("IntervalIndex", 1));
        ui->comboBoxDelay->setCurrentIndex(count("DelayIndex", 1));
    }

    // The timer is a child of the panel, so it is deleted with the panel and cannot fire
    // afterwards.
    m_pTimer = new QTimer(this);
    // Named for tests, which look at the pending wait.
    m_pTimer->setObjectName(QStringLiteral("seriesTimer"));
    // Single shot, so only one wait is ever pending; each piece is started again by startPiece
    // with the time then left.
    m_pTimer->setSingleShot(true);
    // A precise timer keeps millisecond intervals from being rounded the way a coarse timer may
    // round them.
    m_pTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pTimer, &QTimer::timeout, this, &CameraTimeSet::waitStep);

    // Connected only after loading, so setting the loaded values writes nothing back to the file.
    for (QSpinBox* box : {ui->spinBoxTotal, ui->spinBoxInterval, ui->spinBoxDelay})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &CameraTimeSet::spinBoxValueChanged);
    connect(ui->comboBoxInterval, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraTimeSet::comboBoxIntervalIndexChanged);
    connect(ui->comboBoxDelay, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraTimeSet::comboBoxDelayIndexChanged);
    connect(ui->btnDelayShoot, &QPushButton::clicked, this, &CameraTimeSet::btnDelayShootClick);
}

CameraTimeSet::~CameraTimeSet()
{
    delete ui;
}

void CameraTimeSet::adaptToResolution()
{
    scaleGeometry(this);
    ui->widgetTitle->setMaximumHeight(scaled(ui->widgetTitle->maximumHeight()));
    // These four rows get the same treatment as in adaptPanel, except that children with a fixed
    // maximum width also have their width limits scaled.
    for (QWidget* row : {ui->widget_1, ui->widget_2, ui->widget_3, ui->widget_4}) {
        row->setMinimumHeight(scaled(row->minimumHeight()));
        scaleGeometry(row);
        for (QWidget* child : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            scaleGeometry(child);
            // The label and unit columns keep their share at every size.
            if (child->maximumWidth() < QWIDGETSIZE_MAX) {
                child->setMinimumWidth(scaled(child->minimumWidth()));
                child->setMaximumWidth(scaled(child->maximumWidth()));
            }
        }
    }
    scaleLayouts(this);

    MessagePassing* hub = MessagePassing::instance();
    // Here the style goes on push buttons, spin boxes and combo boxes, and each one's minimum
    // height is scaled.
    for (QPushButton* w : findChildren<QPushButton*>()) {
        w->setStyleSheet(hub->pushButtonStyle());
        w->setMinimumHeight(scaled(w->minimumHeight()));
    }
    for (QSpinBox* w : findChildren<QSpinBox*>()) {
        w->setStyleSheet(hub->spinBoxStyle());
        w->setMinimumHeight(scaled(w->minimumHeight()));
    }
    for (QComboBox* w : findChildren<QComboBox*>()) {
        w->setStyleSheet(hub->comboBoxStyle());
        w->setMinimumHeight(scaled(w->minimumHeight()));
    }
}

// Example: 3 with unit index 0 waits 3 × 60000 = 180000 ms, 3 with index 1 waits 3000 ms, and 3
// with index 2 waits 3 ms.
qint64 CameraTimeSet::unitFactor(int unitIndex) const
{
    switch (unitIndex) {
    case 0:
        return m_nMinuteMs;
    case 1:
        return 1000;
    default:
        return 1;
    }
}

void CameraTimeSet::changeLanguageSLOT(int language)
{
    applyTexts(this, m_mapText, language);
    // Only index 1 gets the English unit names. Every other index, including an out-of-range one
    // that languageIndex maps to 0, gets the Chinese names, which are written the same way in both
    // scripts.
    const QStringList units = languageIndex(language) == 1
                                  ? QStringList{QStringLiteral("Minute"), QStringLiteral("Second"), QStringLiteral("Millisecond")}
                                  : QStringList{QStringLiteral("分"), QStringLiteral("秒"), QStringLiteral("毫秒")};
    for (QComboBox* combo : {ui->comboBoxInterval, ui->comboBoxDelay}) {
        // Blocked while the items are rebuilt. Otherwise clear() would report index -1 and the
        // re-selection would report the old index, and each would be written to the settings file.
        const QSignalBlocker blocker(combo);
        const int index = combo->currentIndex();
        combo->clear();
        combo->addItems(units);
        combo->setCurrentIndex(index);
    }
    TextFit::fitTexts(this);
}

void CameraTimeSet::spinBoxValueChanged(int)
{
    // All three, whichever changed.
    SettingsFile settings(fileName());
    settings.setValue(QStringLiteral("Total"), ui->spinBoxTotal->value());
    settings.setValue(QStringLiteral("Interval"), ui->spinBoxInterval->value());
    settings.setValue(QStringLiteral("Delay"), ui->spinBoxDelay->value());
    settings.sync();
    // The status is checked only after sync, because setValue reports nothing on its own.
    if (settings.status() != QSettings::NoError)
        qWarning() << "[Settings] cannot write the counts to" << fileName() << settings.writeError();
}

void CameraTimeSet::comboBoxIntervalIndexChanged(int index)
{
    writeSetting(fileName(), QStringLiteral("IntervalIndex"), index);
}

void CameraTimeSet::comboBoxDelayIndexChanged(int index)
{
    writeSetting(fileName(), QStringLiteral("DelayIndex"), index);
}

void CameraTimeSet::setRowsEnabled(bool on)
{
    // Disabled while a series runs, because the total, the interval and its unit are read again at
    // every shot.
    for (QWidget* w : {static_cast<QWidget*>(ui->btnDelayShoot), ui->widget_1, ui->widget_2, ui->widget_3})
        w->setEnabled(on);
}

void CameraTimeSet::btnDelayShootClick()
{
    MessagePassing* hub = MessagePassing::instance();
    // With no open camera, or while shots remain, a click does nothing.
    if (!hub->camera() || isRunning())
        return;
    // The series' clock starts with the click, before the steps below.
    m_clockSeries.start();
    setRowsEnabled(false);
    ui->progressBar->setValue(0);
    m_nRemainCount = ui->spinBoxTotal->value();

    // The folder and prefix come from the snapshot panel's file, read fresh at each click, so a
    // series uses the settings as they are when it starts.
    SettingsFile settings(CameraSet::fileName());
    const QString folder = hub->imgPath(&settings);
    QString prefix = readText(settings, QStringLiteral("autoNameBegin"), QStringLiteral("img_"));
    // The stamp comes from m_fnNow, so a test can fix the name. It has second resolution and
    // fourteen digits.
    const QString stamp = m_fnNow().toString(QStringLiteral("yyyyMMddhhmmss"));
    // The tool bar's rule: a prefix that would not make a plain file name is not used.
    if (!isPlainFileName(prefix + stamp))
        prefix = QStringLiteral("img_");
    // A second series started in the same second gets a base of its own.
    m_strBaseName = uniqueFileName(folder + QStringLiteral("/%1%2").arg(prefix, stamp),
                                   QStringLiteral("_00001.") + hub->m_strImgType);

    // Paired with emitRemoveIconCamera after the last shot.
    hub->emitAddIconCamera();
    // The first shot is due Delay after the click. For example, 2 in unit index 1 gives 2000 ms.
    // The product is taken in 64 bits, so a large count of minutes does not overflow an int.
    startWaitUntil(qint64(ui->spinBoxDelay->value()) * unitFactor(ui->comboBoxDelay->currentIndex()));
}

void CameraTimeSet::btnDelayShootClickAgain()
{
    // Shots are numbered from 1. With Total 5, the first call leaves 4 remaining, so n = 1, the
    // name ends in _00001 and the bar shows 20; the fifth call gives n = 5 and 100.
    --m_nRemainCount;
    const int total = ui->spinBoxTotal->value();
    const int n = total - m_nRemainCount;
    const QString name = QStringLiteral("%1_%2").arg(m_strBaseName).arg(n, 5, 10, QLatin1Char('0'));
    ui->progressBar->setValue(int(float(n) / float(total) * 100.0f));

    // Looked up at every shot; a shot that finds no camera (the program is
    // closing) is skipped, the numbering goes on.
    MessagePassing* hub = MessagePassing::instance();
    if (BaseCamera* camera = hub->camera())
        camera->snap(name, 10, true, false, QColor(Qt::red), 0, 0);

    if (m_nRemainCount <= 0) {
        // Reset to 0 so that isRunning is false and the next click can start a series.
        m_nRemainCount = 0;
        hub->emitRemoveIconCamera();
        setRowsEnabled(true);
        return;
    }
    // Due times are added to the previous due time, not to the current time. With a 2000 ms delay
    // and an interval of 1 second, shots are due at 2000, 3000 and 4000 ms, even if one of them
    // ran late.
    startWaitUntil(m_nDueMs + qint64(ui->spinBoxInterval->value()) * unitFactor(ui->comboBoxInterval->currentIndex()));
}

void CameraTimeSet::startWaitUntil(qint64 ms)
{
    m_nDueMs = ms;
    startPiece();
}

void CameraTimeSet::startPiece()
{
    // Waits beyond one timer's range run as a chain of the longest timers.
    // A shot already due goes at once.
    const qint64 left = std::max<qint64>(m_nDueMs - m_clockSeries.elapsed(), 0);
    // The wait is capped at m_nLongestTimerMs, which by default is the int maximum. With a limit
    // of 1000 and 2500 ms left, the pieces are 1000, 1000 and 500 ms, each checked again by
    // waitStep.
    m_pTimer->start(int(std::min(left, m_nLongestTimerMs)));
}

void CameraTimeSet::waitStep()
{
    // The series clock, not the timeout, decides whether the shot is due, because a piece may be a
    // capped part of a longer wait.
    if (m_clockSeries.elapsed() < m_nDueMs)
        startPiece();
    else
        btnDelayShootClickAgain();
}

#include "moc_CameraTimeSet.cpp"
