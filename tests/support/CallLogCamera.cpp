/*
 * Implements a test camera that records every overridden call under one mutex, as a name, its
 * arguments, and the nanoseconds since its clock was started. After logging, each call takes its
 * return value from a per-name queue of scripted results, or from a fixed or BaseCamera fallback.
 * A per-name action registered with onCall runs after the entry is written. The query methods work
 * on a copy of the log, and setParam and exposureToText also update the parameter store that
 * getParamList reads back.
 */
#include "CallLogCamera.h"

#include <QColor>
#include <QPoint>
#include <QSize>

CallLogCamera::CallLogCamera(const QString& typeName, QObject* parent)
    : BaseCamera(parent)
    , m_strTypeName(typeName)
{
    // Call times count from construction until restartClock resets them.
    m_clock.start();
}

QList<CallLogCamera::Call> CallLogCamera::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy is taken under the lock, so every query filters a snapshot while other threads go
    // on logging.
    return m_listCalls;
}

QStringList CallLogCamera::names() const
{
    QStringList out;
    for (const Call& c : calls())
        out << c.name;
    return out;
}

int CallLogCamera::count(const QString& name) const { return callsTo(name).size(); }

QList<CallLogCamera::Call> CallLogCamera::callsTo(const QString& name) const
{
    QList<Call> out;
    for (const Call& c : calls()) {
        if (c.name == name)
            out << c;
    }
    return out;
}

CallLogCamera::Call CallLogCamera::first(const QString& name) const
{
    const QList<Call> list = callsTo(name);
    // A missing name gives nsecs -1, which isValid reports as false.
    return list.isEmpty() ? Call{name, {}, -1} : list.first();
}

CallLogCamera::Call CallLogCamera::last(const QString& name) const
{
    const QList<Call> list = callsTo(name);
    return list.isEmpty() ? Call{name, {}, -1} : list.last();
}

// Scans in log order for the first call named to that is not earlier than from. For example, from
// at 2,000,000 ns and to at 1,000,000 and 5,000,000 ns gives 3.0 ms.
double CallLogCamera::msBetween(const QString& from, const QString& to) const
{
    const Call a = first(from);
    if (!a.isValid())
        return -1.0;
    for (const Call& c : calls()) {
        if (c.name == to && c.nsecs >= a.nsecs)
            return (c.nsecs - a.nsecs) / 1e6;
    }
    return -1.0;
}

// Test events go through the same path, so they get timestamps and can trigger onCall actions too.
void CallLogCamera::note(const QString& name, const QVariantList& args) { log(name, args); }

void CallLogCamera::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listCalls.clear();
}

void CallLogCamera::restartClock()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock.restart();
}

// Replaces any queued answers for that name with this single value.
void CallLogCamera::setResult(const QString& name, const QVariant& value) { setResults(name, {value}); }

void CallLogCamera::setResults(const QString& name, const QVariantList& values)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mapResults.insert(name, values);
}

void CallLogCamera::onCall(const QString& name, std::function<void(const QVariantList&)> action)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only one action per name is kept; a later onCall replaces the earlier one.
    m_mapActions.insert(name, std::move(action));
}

void CallLogCamera::log(const QString& name, const QVariantList& args)
{
    std::function<void(const QVariantList&)> action;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listCalls.append(Call{name, args, m_clock.nsecsElapsed()});
        action = m_mapActions.value(name);
    }
    // The action is copied under the lock but called after it is released. An action that calls
    // back into the camera would otherwise block forever on the non-recursive std::mutex.
    if (action)
        action(args);
}

QVariant CallLogCamera::answer(const QString& name, const QVariant& fallback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapResults.find(name);
    if (it == m_mapResults.end() || it->isEmpty())
        return fallback;
    // An entry is removed only while more than one is queued, so the last answer repeats. For
    // example, {true, false} answers true, then false for every later call.
    return it->size() > 1 ? it->takeFirst() : it->first();
}

QString CallLogCamera::typeName()
{
    log(QStringLiteral("typeName"), {});
    return answer(QStringLiteral("typeName"), m_strTypeName).toString();
}

bool CallLogCamera::isNetCamera()
{
    log(QStringLiteral("isNetCamera"), {});
    return answer(QStringLiteral("isNetCamera"), false).toBool();
}

float CallLogCamera::getFps()
{
    log(QStringLiteral("getFps"), {});
    return answer(QStringLiteral("getFps"), 0.0f).toFloat();
}

void CallLogCamera::setResolution(int index) { log(QStringLiteral("setResolution"), {index}); }

QSize CallLogCamera::getFrameSize()
{
    log(QStringLiteral("getFrameSize"), {});
    return answer(QStringLiteral("getFrameSize"), QSize(1920, 1080)).toSize();
}

QSize CallLogCamera::getBlendSize()
{
    log(QStringLiteral("getBlendSize"), {});
    // With no script, the answer is whatever BaseCamera gives, asked again on each call.
    return answer(QStringLiteral("getBlendSize"), BaseCamera::getBlendSize()).toSize();
}

void CallLogCamera::initZoomList() { log(QStringLiteral("initZoomList"), {}); }

int CallLogCamera::getZoomIndex()
{
    log(QStringLiteral("getZoomIndex"), {});
    return answer(QStringLiteral("getZoomIndex"), 0).toInt();
}

void CallLogCamera::play() { log(QStringLiteral("play"), {}); }
void CallLogCamera::pause() { log(QStringLiteral("pause"), {}); }
void CallLogCamera::doAWB() { log(QStringLiteral("doAWB"), {}); }
void CallLogCamera::setAutoExposure(bool on) { log(QStringLiteral("setAutoExposure"), {on}); }

float CallLogCamera::zoomTo(int index, QPoint point)
{
    log(QStringLiteral("zoomTo"), {index, point});
    return answer(QStringLiteral("zoomTo"), 1.0f).toFloat();
}

void CallLogCamera::fitToScreen() { log(QStringLiteral("fitToScreen"), {}); }

void CallLogCamera::snap(const QString& path, int type, bool autoName, bool timeSign, const QColor& colour,
                         int timePos, int imgSize)
{
    log(QStringLiteral("snap"), {path, type, autoName, timeSign, colour, timePos, imgSize});
}

void CallLogCamera::setMirr(int on) { log(QStringLiteral("setMirr"), {on}); }
void CallLogCamera::setFilp(int on) { log(QStringLiteral("setFilp"), {on}); }
void CallLogCamera::setBwMode(int on) { log(QStringLiteral("setBwMode"), {on}); }
void CallLogCamera::set3DNR(int on) { log(QStringLiteral("set3DNR"), {on}); }
void CallLogCamera::setRmPurple(int on) { log(QStringLiteral("setRmPurple"), {on}); }
void CallLogCamera::setExposureType(int type) { log(QStringLiteral("setExposureType"), {type}); }
void CallLogCamera::setCamMode(int mode) { log(QStringLiteral("setCamMode"), {mode}); }

void CallLogCamera::setLongExposureSliderRange(QSlider* slider, bool longExposure)
{
    // The slider goes into the log as an untyped pointer, so tests can compare identity only.
    log(QStringLiteral("setLongExposureSliderRange"), {QVariant::fromValue(static_cast<void*>(slider)), longExposure});
}

QList<int> CallLogCamera::getParamList(int key)
{
    log(QStringLiteral("getParamList"), {key});
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown key gives an empty list.
    return m_mapParams.value(key);
}

void CallLogCamera::readAllParams() { log(QStringLiteral("readAllParams"), {}); }

void CallLogCamera::setParam(int key, int value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_mapParams.find(key);
        // Only keys holding exactly three elements are written. The store changes before the call
        // is logged, so a setParam action already sees the new value.
        if (it != m_mapParams.end() && it->size() == 3)
            (*it)[2] = value;
    }
    log(QStringLiteral("setParam"), {key, value});
}

QString CallLogCamera::exposureToText(int index, bool longExposure, bool apply)
{
    if (apply) {
        // Applied, the exposure is what a read-back finds (exposureToIndex
        // gives the value back unchanged).
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_mapParams.find(0);
        if (it != m_mapParams.end() && it->size() == 3)
            (*it)[2] = index;
    }
    log(QStringLiteral("exposureToText"), {index, longExposure, apply});
    // With no script, the text is the index itself.
    return answer(QStringLiteral("exposureToText"), QString::number(index)).toString();
}

int CallLogCamera::exposureToIndex(int value, bool longExposure)
{
    log(QStringLiteral("exposureToIndex"), {value, longExposure});
    return answer(QStringLiteral("exposureToIndex"), value).toInt();
}

bool CallLogCamera::startReceiveFile(QString folder)
{
    log(QStringLiteral("startReceiveFile"), {folder});
    return answer(QStringLiteral("startReceiveFile"), false).toBool();
}

void CallLogCamera::stopReceiveFile() { log(QStringLiteral("stopReceiveFile"), {}); }

bool CallLogCamera::startRecord(QString path)
{
    log(QStringLiteral("startRecord"), {path});
    return answer(QStringLiteral("startRecord"), true).toBool();
}

QString CallLogCamera::recordRefusal()
{
    log(QStringLiteral("recordRefusal"), {});
    return answer(QStringLiteral("recordRefusal"), QString()).toString();
}

BaseCamera::RecordRefusal CallLogCamera::recordRefusalKind()
{
    log(QStringLiteral("recordRefusalKind"), {});
    // With no script, the refusal kind is NoRoom.
    return RecordRefusal(answer(QStringLiteral("recordRefusalKind"), int(RecordRefusal::NoRoom)).toInt());
}

void CallLogCamera::stopRecord() { log(QStringLiteral("stopRecord"), {}); }

bool CallLogCamera::resetEffect()
{
    log(QStringLiteral("resetEffect"), {});
    return answer(QStringLiteral("resetEffect"), true).toBool();
}

void CallLogCamera::findEdgePoint(int& x, int& y)
{
    log(QStringLiteral("findEdgePoint"), {x, y});
    // The arguments are logged before the call. With no script, the point is unchanged, and a
    // scripted QPoint moves x and y.
    const QPoint moved = answer(QStringLiteral("findEdgePoint"), QPoint(x, y)).toPoint();
    x = moved.x();
    y = moved.y();
}

void CallLogCamera::syncRGBGain() { log(QStringLiteral("syncRGBGain"), {}); }
void CallLogCamera::syncExposure() { log(QStringLiteral("syncExposure"), {}); }

bool CallLogCamera::isAutoExposure()
{
    log(QStringLiteral("isAutoExposure"), {});
    return answer(QStringLiteral("isAutoExposure"), false).toBool();
}

bool CallLogCamera::hasShortExposure()
{
    log(QStringLiteral("hasShortExposure"), {});
    return answer(QStringLiteral("hasShortExposure"), false).toBool();
}
