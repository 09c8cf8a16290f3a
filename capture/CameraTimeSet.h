#pragma once

#include "CapturePanel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QTimer;

namespace Ui {
class CameraTimeSet;
}

// The time-lapse panel: a series of Total snapshots of the current camera,
// the first after Delay, then one every Interval, each in minutes, seconds or
// milliseconds. The shots are named after the snapshot settings' folder and
// prefix, the start time and a five-digit running number. The counts and
// units are kept in "./CameraTimeSet.ini".
class CameraTimeSet : public QWidget
{
    Q_OBJECT

public:
    explicit CameraTimeSet(QWidget* parent = nullptr);
    ~CameraTimeSet() override;

    static QString fileName() { return QStringLiteral("./CameraTimeSet.ini"); }
    // Milliseconds of a unit index: 0 minutes, 1 seconds, anything else
    // milliseconds. Tests shorten the minute.
    qint64 unitFactor(int unitIndex) const;
    void setMinuteUnit(qint64 ms) { m_nMinuteMs = ms; }
    // The longest single wait; longer ones are served as a chain of these.
    // Tests shorten it.
    static constexpr qint64 kMaxTimerMs = 2147483647;
    void setLongestTimer(qint64 ms) { m_nLongestTimerMs = ms; }
    // The time a series is named after; tests fix it.
    void setClock(std::function<QDateTime()> now) { m_fnNow = std::move(now); }
    bool isRunning() const { return m_nRemainCount > 0; }

private slots:
    void changeLanguageSLOT(int language);
    void spinBoxValueChanged(int);
    void comboBoxIntervalIndexChanged(int index);
    void comboBoxDelayIndexChanged(int index);
    void btnDelayShootClick();
    void btnDelayShootClickAgain();

private:
    void adaptToResolution();
    void setRowsEnabled(bool on);
    // Waits until ms after the series' start, then btnDelayShootClickAgain.
    void startWaitUntil(qint64 ms);
    void startPiece();
    void waitStep();

    Ui::CameraTimeSet* ui = nullptr;
    CapturePanel::TextMap m_mapText;
    int m_nRemainCount = 0;
    QString m_strBaseName;
    qint64 m_nMinuteMs = 60000;
    qint64 m_nLongestTimerMs = kMaxTimerMs;
    std::function<QDateTime()> m_fnNow = [] { return QDateTime::currentDateTime(); };
    // The one pending wait of a running series. Every shot is due at a fixed
    // time after the click, so a late timer or a slow step delays that shot
    // only, never the ones after it.
    QTimer* m_pTimer = nullptr;
    QElapsedTimer m_clockSeries;
    qint64 m_nDueMs = 0;
};
