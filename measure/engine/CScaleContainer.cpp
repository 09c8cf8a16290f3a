/*
 * Keeps the named calibrations of one camera group and runs the interactive tool that measures a
 * reference figure for a new one. A state (0 idle, 1 waiting for the first press, 2 following the
 * pointer, 3 figure complete) and a mode (2 for a three-click circle, any other value a two-click
 * line) decide what MousePress records, what DrawScaleTool paints and which rectangles
 * GetUpdateRects invalidates. pixelLength turns the finished widget-pixel figure into picture
 * pixels, and AddScale pairs that with the typed length to append, save and select a record.
 * Records from index 1 are written to the scale settings file in per-group sections, record 0
 * stays the built-in default, and each selection emits unit, ratio and digits and remembers the
 * name for the group.
 */
#include "CScaleContainer.h"
#include "SettingsFile.h"

#include "MeasureGeometry.h"
#include "MeasureModule.h"

#include <QDebug>
#include <QMap>
#include <QPainter>
#include <QSet>

#include <cmath>

namespace {

bool finitePositive(float v)
{
    // NaN fails both tests, but infinity passes v > 0, so the isfinite check is what stops it.
    return std::isfinite(v) && v > 0.0f;
}

// A number read from the file, or false when the entry is missing or not a
// finite number.
bool readNumber(const QSettings& ini, const QString& key, float& out)
{
    // An invalid variant means the key is absent from the current group.
    const QVariant v = ini.value(key);
    if (!v.isValid())
        return false;
    bool ok = false;
    const float f = v.toFloat(&ok);
    // Both the conversion flag and finiteness are required before out is written; on any failure
    // out keeps the caller's value.
    if (!ok || !std::isfinite(f))
        return false;
    out = f;
    return true;
}

// Returns whether the settings file was written; a failure is logged with its error, and undoing
// the in-memory change is left to the caller.
bool syncOk(SettingsFile& ini)
{
    // QSettings replaces the file through a QSaveFile (atomic sync is on by
    // default), so a failed write leaves the previous file as it was.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        qWarning() << "[Scale] cannot write" << g_strScaleIniName << ini.writeError();
        return false;
    }
    return true;
}

} // namespace

// ---- ScaleRecord ------------------------------------------------------------------

ScaleRecord::ScaleRecord()
    : m_strName(QStringLiteral("default"))
    , m_strUnit(QStringLiteral("mm"))
    , m_fRatio(g_fMmPerPixel)
    , m_fValue(g_fMmPerPixel * 100.0f)
    , m_fDistance(100.0f)
    , m_nBits(2)
{
}

ScaleRecord::ScaleRecord(const QString& name, const QString& unit, int bits, float value, float distance)
    : ScaleRecord()
{
    // unsigned(bits) > 4u also refuses negatives, since -1 becomes the largest unsigned value;
    // distance only has to be finite here, so zero or negative distances go on to the floor below.
    if (name.isEmpty() || !isValidUnit(unit) || unsigned(bits) > 4u || !finitePositive(value)
        || !std::isfinite(distance)) {
        // The delegated default constructor has already filled every field, so leaving here gives
        // a record equal to ScaleRecord() with only the flag changed.
        m_bValid = false;
        return;
    }
    m_strName = name;
    m_strUnit = unit;
    m_nBits = bits;
    m_fValue = value;
    // The floor keeps the division finite: a distance of 0 or -5 becomes 0.001, so a value of 5
    // gives a ratio of 5000.
    m_fDistance = distance < 0.001f ? 0.001f : distance;
    // The ratio is units per picture pixel: a value of 10 over a distance of 200 gives 0.05.
    m_fRatio = m_fValue / m_fDistance;
}

// ---- CScaleContainer ----------------------------------------------------------------

CScaleContainer::CScaleContainer(QObject* parent)
    : QObject(parent)
{
    // Index 0 must hold the default record before anything is read or added; DeleteScaleByName
    // never removes it and saveScales never writes it.
    m_listScale.append(ScaleRecord());
}

CScaleContainer::~CScaleContainer() = default;

bool CScaleContainer::IsBusy() const
{
    // State 3 counts as busy too: a completed figure keeps the tool occupied until AddScale or
    // ResetScaleTool clears it.
    return m_nState != 0;
}

void CScaleContainer::MousePress(const QPoint& w)
{
    // Idle ignores presses, and a completed figure takes no more points until it is reset.
    if (m_nState == 0 || m_nState == 3)
        return;
    // Rectangles are gathered before and after the change so both the old and the new figure get
    // repainted.
    QList<QRect> rects;
    GetUpdateRects(rects);
    if (m_nState == 1) {
        m_ptStart = w;
        m_ptCursor = w;
        m_nState = 2;
    } else if (m_nScaleMode != 2) {
        // A second click on top of the first would make a line of no length, so it is ignored and
        // the tool stays in state 2.
        if (isNearPoint(w, m_ptStart))
            return;
        m_ptEnd = w;
        m_ptCursor = w;
        m_nState = 3;
    } else if (m_ptMiddle == QPoint(-1, -1)) {
        if (isNearPoint(w, m_ptStart))
            return;
        m_ptMiddle = w;
        m_ptCursor = w;
    } else {
        // Three points on one line give no circle: the third click waits for a usable point.
        if (isNearPoint(w, m_ptMiddle) || !isCircleDefined(m_ptStart, m_ptMiddle, w))
            return;
        m_ptEnd = w;
        m_ptCursor = w;
        m_nState = 3;
    }
    GetUpdateRects(rects);
    updateRects(rects);
}

void CScaleContainer::MouseMove(const QPoint& w)
{
    // Only state 2 has a figure following the pointer; other states leave the cursor point
    // untouched.
    if (m_nState != 2)
        return;
    QList<QRect> rects;
    GetUpdateRects(rects);
    m_ptCursor = w;
    GetUpdateRects(rects);
    updateRects(rects);
}

void CScaleContainer::resetTool()
{
    m_nState = 0;
    // (-1, -1) is the marker for an unset point, which the circle branches test on m_ptMiddle.
    m_ptStart = m_ptEnd = m_ptMiddle = m_ptCursor = QPoint(-1, -1);
    // The mode falls back to a line, so a circle calibration has to be chosen again for each new
    // figure.
    m_nScaleMode = 0;
}

void CScaleContainer::ResetScaleTool()
{
    QList<QRect> rects;
    // The rectangles must be taken before the reset, since GetUpdateRects returns nothing once the
    // state is 0.
    GetUpdateRects(rects);
    resetTool();
    updateRects(rects);
}

void CScaleContainer::DrawScaleTool(QPainter* painter)
{
    if (m_nState != 2 && m_nState != 3)
        return;
    // Line mode: while the pointer is still over the first point only a small cross is drawn,
    // otherwise a ticked segment to the cursor or, once complete, to the end point.
    if (m_nScaleMode != 2) {
        if (m_nState == 2) {
            if (isNearPoint(m_ptCursor, m_ptStart))
                drawSmallCross(painter, m_ptStart);
            else
                drawLineWithEndTicks(painter, m_ptStart, m_ptCursor, false);
        } else {
            drawLineWithEndTicks(painter, m_ptStart, m_ptEnd, false);
        }
        return;
    }
    // Circle mode with only the first point placed shows just that point.
    if (m_nState == 2 && m_ptMiddle == QPoint(-1, -1)) {
        drawThickPoint(painter, m_ptStart);
        return;
    }
    // The third point is the cursor while drawing and the stored end once complete; a pointer on
    // the middle point or three points without a circle show the two placed points instead.
    const QPoint third = m_nState == 3 ? m_ptEnd : m_ptCursor;
    if ((m_nState == 2 && isNearPoint(m_ptCursor, m_ptMiddle)) || !isCircleDefined(m_ptStart, m_ptMiddle, third)) {
        drawThickPoint(painter, m_ptStart);
        drawThickPoint(painter, m_ptMiddle);
        return;
    }
    // The radius is measured from the centre to the first point, which lies on the circle like the
    // other two.
    const QPoint centre = circleFrom3Points(m_ptStart, m_ptMiddle, third);
    drawCircle(painter, centre, pointDistance(centre, m_ptStart));
}

void CScaleContainer::GetUpdateRects(QList<QRect>& rects) const
{
    // Mirrors the cases of DrawScaleTool so every painted figure has its area invalidated; nothing
    // is added outside states 2 and 3.
    if (m_nState != 2 && m_nState != 3)
        return;
    if (m_nScaleMode != 2) {
        const QPoint p = m_nState == 2 ? m_ptCursor : m_ptEnd;
        addSegmentRects(m_ptStart, p, rects);
        // Besides the segment and its end points, line mode adds the full horizontal and vertical
        // line rectangles through the start point.
        addFullLineRect(m_ptStart, true, rects);
        addFullLineRect(m_ptStart, false, rects);
        addPointRect(m_ptStart, 0, rects);
        addPointRect(p, 0, rects);
        return;
    }
    if (m_nState == 2 && m_ptMiddle == QPoint(-1, -1)) {
        addPointRect(m_ptStart, 0, rects);
        return;
    }
    const QPoint third = m_nState == 3 ? m_ptEnd : m_ptCursor;
    if ((m_nState == 2 && isNearPoint(m_ptCursor, m_ptMiddle)) || !isCircleDefined(m_ptStart, m_ptMiddle, third)) {
        addPointRect(m_ptStart, 0, rects);
        addPointRect(m_ptMiddle, 0, rects);
        if (m_nState == 2)
            addPointRect(m_ptCursor, 0, rects);
        return;
    }
    const QPoint centre = circleFrom3Points(m_ptStart, m_ptMiddle, third);
    addCircleRects(centre, pointDistance(centre, m_ptStart), rects);
    addPointRect(m_ptStart, 0, rects);
    addPointRect(m_ptMiddle, 0, rects);
    addPointRect(third, 0, rects);
}

bool CScaleContainer::pixelLength(float& length) const
{
    // Only a completed figure has a length.
    if (m_nState != 3)
        return false;
    // The widget points are converted to picture coordinates so the length does not depend on the
    // current zoom.
    const QPointF start = widgetToWorld(m_ptStart);
    const QPointF end = widgetToWorld(m_ptEnd);
    if (m_nScaleMode == 2) {
        const QPointF middle = widgetToWorld(m_ptMiddle);
        if (!isCircleDefined(start, middle, end))
            return false;
        // For a circle the length is the diameter, twice the distance from the centre to the last
        // point; three points without a circle give no length.
        length = 2.0f * pointDistanceF(circleFrom3PointsF(start, middle, end), end);
    } else {
        length = pointDistanceF(start, end);
    }
    // Lengths below 0.0001 picture pixels count as no figure, for example two clicks mapping to
    // the same picture point.
    return std::isfinite(length) && length >= 0.0001f;
}

bool CScaleContainer::HasUsableFigure() const
{
    float length = 0.0f;
    return pixelLength(length);
}

bool CScaleContainer::AddScale(const QString& name, const QString& unit, int bits, float lengthMm)
{
    // FindScale also sees record 0, so the name "default" is refused as a duplicate.
    if (FindScale(name))
        return false;
    if (unsigned(bits) > 4u)
        return false;
    if (!std::isfinite(lengthMm) || lengthMm < 0.0001f)
        return false;
    if (!isValidUnit(unit))
        return false;
    // A degenerate figure would need an invented pixel length; refuse it instead.
    float pixels = 0.0f;
    // pixelLength also fails outside state 3, so a scale can only be added from a completed
    // figure.
    if (!pixelLength(pixels))
        return false;
    // lengthMm becomes the record's value and the pixel length its distance, so 5 mm over 250
    // pixels gives a ratio of 0.02.
    const ScaleRecord record(name, unit, bits, lengthMm, pixels);
    if (!record.isValid())
        return false;
    m_listScale.append(record);
    // On a failed write the appended record is dropped again, keeping the list equal to what the
    // file holds.
    if (!saveScales()) {
        m_listScale.removeLast();
        return false;
    }
    // The figure's rectangles are taken before resetTool so its traces get repainted away;
    // selecting the new record then emits its parameters and remembers its name.
    QList<QRect> rects;
    GetUpdateRects(rects);
    resetTool();
    SelectScaleByName(name);
    updateRects(rects);
    return true;
}

ScaleRecord* CScaleContainer::FindScale(const QString& name)
{
    // Searches from the end, so among equal names the later record is returned.
    for (int i = m_listScale.size() - 1; i >= 0; --i) {
        if (m_listScale.at(i).m_strName == name)
            return &m_listScale[i];
    }
    return nullptr;
}

bool CScaleContainer::SelectScale(int index)
{
    if (index < 0 || index >= m_listScale.size())
        return false;
    // A copy is taken, so the values sent and stored do not depend on the list afterwards.
    const ScaleRecord record = m_listScale.at(index);
    m_strCurScaleName = record.m_strName;
    emit setScalePara_signal(record.m_strUnit, record.m_fRatio, record.m_nBits);
    SettingsFile ini(g_strScaleIniName);
    // The last selected name is remembered per group under LastName, where ReadLastScaleName looks
    // for it.
    ini.setValue(QStringLiteral("LastName/Camera_%1_LastName").arg(m_nGroupIndex), record.m_strName);
    // A failed write is only logged: the selection has already been emitted and the method still
    // returns true.
    syncOk(ini);
    return true;
}

bool CScaleContainer::SelectScaleByName(const QString& name)
{
    // The first record with the name is selected, index 0 included, so "default" always resolves.
    for (int i = 0; i < m_listScale.size(); ++i) {
        if (m_listScale.at(i).m_strName == name)
            return SelectScale(i);
    }
    return false;
}

bool CScaleContainer::DeleteScaleByName(const QString& name)
{
    if (name == QLatin1String("default"))
        return false;
    int found = -1;
    // The search stops at index 1, so the built-in record 0 can never be taken even if a stored
    // record had the same name.
    for (int i = m_listScale.size() - 1; i >= 1; --i) {
        if (m_listScale.at(i).m_strName == name) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return false;
    const ScaleRecord removed = m_listScale.takeAt(found);
    // When the file cannot be written the record goes back to its old index, so list and file stay
    // in step.
    if (!saveScales()) {
        m_listScale.insert(found, removed);
        return false;
    }
    // Deleting the current calibration falls back to the default one, which is emitted and
    // remembered like any selection.
    if (removed.m_strName == m_strCurScaleName)
        SelectScale(0);
    return true;
}

bool CScaleContainer::ReadOrSaveScales(bool read)
{
    return read ? readScales() : saveScales();
}

QString CScaleContainer::groupPrefix() const
{
    // For group 2 this gives "Camera_2_scl_"; the closing underscore keeps group 1's prefix from
    // matching group 12's sections.
    return QStringLiteral("Camera_%1_scl_").arg(m_nGroupIndex);
}

bool CScaleContainer::saveScales()
{
    SettingsFile ini(g_strScaleIniName);
    const QString prefix = groupPrefix();
    // All of this group's sections are removed first, so a shorter list leaves no stale section
    // behind; other groups' sections stay as they are.
    for (const QString& group : ini.childGroups()) {
        if (group.startsWith(prefix))
            ini.remove(group);
    }
    // Record 0 is skipped and the rest are numbered from 0, so record i is written to section i -
    // 1.
    for (int i = 1; i < m_listScale.size(); ++i) {
        const ScaleRecord& r = m_listScale.at(i);
        ini.beginGroup(prefix + QString::number(i - 1));
        ini.setValue(QStringLiteral("Name"), r.m_strName);
        ini.setValue(QStringLiteral("Value"), r.m_fValue);
        ini.setValue(QStringLiteral("Distance"), r.m_fDistance);
        ini.setValue(QStringLiteral("Unit"), r.m_strUnit);
        ini.setValue(QStringLiteral("Bits"), r.m_nBits);
        ini.endGroup();
    }
    return syncOk(ini);
}

bool CScaleContainer::readScales()
{
    // The list is rebuilt from scratch with the default record at index 0, whatever the file
    // holds.
    m_listScale.clear();
    m_listScale.append(ScaleRecord());
    SettingsFile ini(g_strScaleIniName);
    // A file that reports an error is only logged, and reading goes on.
    if (ini.status() != QSettings::NoError)
        qWarning() << "[Scale] cannot read" << ini.fileName();

    // Records in index order. A hand-edited file may have gaps or bad records;
    // each good record is taken, each bad one skipped, none stops the reading.
    const QString prefix = groupPrefix();
    // A QMap orders sections by their numeric suffix, so section 10 comes after section 9 rather
    // than after section 1; suffixes that are not non-negative integers are dropped.
    QMap<int, QString> groups;
    for (const QString& group : ini.childGroups()) {
        if (!group.startsWith(prefix))
            continue;
        bool ok = false;
        const int index = group.mid(prefix.size()).toInt(&ok);
        if (ok && index >= 0)
            groups.insert(index, group);
    }
    QSet<QString> names;
    // Seeding the set with "default" skips any stored record that would shadow the built-in one,
    // and later records repeating an earlier name are skipped too.
    names.insert(QStringLiteral("default"));
    for (const QString& group : qAsConst(groups)) {
        ini.beginGroup(group);
        const QString name = ini.value(QStringLiteral("Name")).toString();
        // A missing unit reads as "mm" and missing digits as 1, whereas a missing value or
        // distance skips the record.
        const QString unit = ini.value(QStringLiteral("Unit"), QStringLiteral("mm")).toString();
        bool bitsOk = false;
        const int bits = ini.value(QStringLiteral("Bits"), 1).toInt(&bitsOk);
        float value = 0.0f;
        float distance = 0.0f;
        const bool numbersOk = readNumber(ini, QStringLiteral("Value"), value)
                               && readNumber(ini, QStringLiteral("Distance"), distance);
        ini.endGroup();
        // A distance of 0 or below is refused here, before the constructor could raise it to
        // 0.001.
        if (!numbersOk || !bitsOk || distance <= 0.0f || names.contains(name)) {
            qWarning() << "[Scale] skipped record" << group;
            continue;
        }
        const ScaleRecord record(name, unit, bits, value, distance);
        // The ratio is checked as well, since a large finite value over a tiny distance can
        // overflow to infinity.
        if (!record.isValid() || !finitePositive(record.m_fRatio)) {
            qWarning() << "[Scale] skipped record" << group;
            continue;
        }
        names.insert(name);
        m_listScale.append(record);
    }
    // Returns true in every case; bad records only shorten the list.
    return true;
}

QString CScaleContainer::ReadLastScaleName() const
{
    SettingsFile ini(g_strScaleIniName);
    ini.beginGroup(QStringLiteral("LastName"));
    const QString wanted = QStringLiteral("Camera_%1_LastName").arg(m_nGroupIndex);
    QString name = QStringLiteral("default");
    // Only an exact key match counts; without one the result is "default".
    for (const QString& key : ini.childKeys()) {
        if (key == wanted)
            name = ini.value(key, QStringLiteral("default")).toString();
    }
    return name;
}

int CScaleContainer::GetScaleNames(QStringList& names) const
{
    // Names are appended to what the caller passed in, and the count returned includes the default
    // record.
    for (const ScaleRecord& r : m_listScale)
        names.append(r.m_strName);
    return m_listScale.size();
}

#include "moc_CScaleContainer.cpp"
