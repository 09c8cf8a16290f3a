#pragma once

#include "BaseCamera.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <mutex>

// A camera for panel tests: logs every call made on it with its arguments and
// the time on its own clock, answers from scripted results, and keeps a
// parameter store as the real cameras do. Tests stamp their own events (hub
// signals, say) into the same log with note(), so the order and timing of a
// panel's steps can be checked in one place.
class CallLogCamera : public BaseCamera
{
public:
    struct Call
    {
        QString name;
        QVariantList args;
        qint64 nsecs = -1;  // on the camera's clock; -1 for "no such call"
        double ms() const { return double(nsecs) / 1e6; }
        bool isValid() const { return nsecs >= 0; }
    };

    explicit CallLogCamera(const QString& typeName = QStringLiteral("UVCCamera_Q71"), QObject* parent = nullptr);

    // The log.
    QList<Call> calls() const;
    QStringList names() const;
    int count(const QString& name) const;
    QList<Call> callsTo(const QString& name) const;
    Call first(const QString& name) const;
    Call last(const QString& name) const;
    // Milliseconds from the first call named from to the first named to after
    // it; negative when either is missing.
    double msBetween(const QString& from, const QString& to) const;
    void note(const QString& name, const QVariantList& args = {});
    void clear();
    void restartClock();

    // Scripted answers, by operation name ("startRecord", "isAutoExposure",
    // "resetEffect", "exposureToText", ...). Several queued for one name are
    // used in turn; the last one stays. Operations without a script answer as
    // BaseCamera does.
    void setResult(const QString& name, const QVariant& value);
    void setResults(const QString& name, const QVariantList& values);
    // Runs after the call is logged, on the caller's thread (a camera that
    // emits the hub's signal after reading its gains, say).
    void onCall(const QString& name, std::function<void(const QVariantList& args)> action);

    // Store: getParamList answers from it, setParam (and exposureToText when it
    // applies, for key 0) writes the current value (element 2) of keys that
    // hold {minimum, maximum, value}.
    QMap<int, QList<int>> m_mapParams;
    QString m_strTypeName;

    QString typeName() override;
    bool isNetCamera() override;
    float getFps() override;
    void setResolution(int index) override;
    QSize getFrameSize() override;
    QSize getBlendSize() override;
    void initZoomList() override;
    int getZoomIndex() override;
    void play() override;
    void pause() override;
    void doAWB() override;
    void setAutoExposure(bool on) override;
    float zoomTo(int index, QPoint point) override;
    void fitToScreen() override;
    void snap(const QString& path, int type, bool autoName, bool timeSign, const QColor& colour, int timePos,
              int imgSize) override;
    void setMirr(int on) override;
    void setFilp(int on) override;
    void setBwMode(int on) override;
    void set3DNR(int on) override;
    void setRmPurple(int on) override;
    void setExposureType(int type) override;
    void setCamMode(int mode) override;
    void setLongExposureSliderRange(QSlider* slider, bool longExposure) override;
    QList<int> getParamList(int key) override;
    void readAllParams() override;
    void setParam(int key, int value) override;
    QString exposureToText(int index, bool longExposure, bool apply) override;
    int exposureToIndex(int value, bool longExposure) override;
    bool startReceiveFile(QString folder) override;
    void stopReceiveFile() override;
    bool startRecord(QString path) override;
    QString recordRefusal() override;
    RecordRefusal recordRefusalKind() override;
    void stopRecord() override;
    bool resetEffect() override;
    void findEdgePoint(int& x, int& y) override;
    void syncRGBGain() override;
    void syncExposure() override;
    bool isAutoExposure() override;
    bool hasShortExposure() override;

private:
    void log(const QString& name, const QVariantList& args);
    QVariant answer(const QString& name, const QVariant& fallback);

    mutable std::mutex m_mutex;
    QElapsedTimer m_clock;
    QList<Call> m_listCalls;
    QHash<QString, QVariantList> m_mapResults;
    QHash<QString, std::function<void(const QVariantList&)>> m_mapActions;
};
