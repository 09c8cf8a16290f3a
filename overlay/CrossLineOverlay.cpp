/*
 * Keeps one camera's horizontal and vertical cross lines and its centre crosses, together with
 * their selection, datum lines and tick scale, and stores them in settings files. Line selection
 * uses one combined index: horizontal line i is i and vertical line j is nH + j, so every add,
 * remove or delete must shift it. Each change to the lines ends in ReadOrSaveData(false), which
 * copies them into plain records and hands a rewrite of the camera's group to the settings writer.
 * ReadOrSaveData(true) rebuilds the lines, datums, tick step and crosses from the files. Label
 * sizes from MeasureTickLabel serve both drawing and the refresh rectangles.
 */
#include "CrossLineOverlay.h"

#include "AppFolder.h"
#include "MeasureGeometry.h"
#include "MeasureModule.h"
#include "RulerSettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSettings>

#include <cmath>
#include <vector>

namespace {

// The tick step read from the file must be a usable number of picture pixels.
constexpr int kMinScaleRate = 1;
constexpr int kMaxScaleRate = 100000;
// A file that claims more crosses than this is read as having none.
constexpr int kMaxTenCrosses = 100;

// Matches the colour exactly against the table. A colour not in the table gives -1, which the
// writers leave out.
int colorIndex(const QColor& color)
{
    for (int i = 0; i < kColorCount; ++i) {
        if (g_colorTable[i] == color)
            return i;
    }
    return -1;
}

QColor colorOfIndex(int index)
{
    // An index outside the table, such as one from a missing or foreign colour entry, gives red.
    return index >= 0 && index < kColorCount ? g_colorTable[index] : QColor(Qt::red);
}

// A turned line or cross is drawn only at angles a line can have.
bool usableAngle(float angle)
{
    // Under 90 degrees in size, the cosine that CrossLine::Extent divides by stays above zero.
    return std::isfinite(angle) && std::fabs(angle) < 90.0f;
}

QString lineKey(bool horizontal, int index, const char* name)
{
    // For example, lineKey(true, 3, "POS") gives HOR_3_POS.
    return QStringLiteral("%1_%2_%3").arg(horizontal ? QStringLiteral("HOR") : QStringLiteral("VER")).arg(index).arg(
        QLatin1String(name));
}

// What the files keep of a line or a cross, copied for the writer thread.
struct LineRecord
{
    float pos;
    float angle;
    bool visible;
    bool scale;
    int color; // index in the colour table, -1 for none of its colours
};

struct CrossRecord
{
    QPointF center;
    float angle;
    bool visible;
    bool scale;
    int color;
};

// Copies field by field into a std::vector, so the writer's lambda holds no QVector that shares
// data with the lines.
std::vector<LineRecord> records(const QVector<CrossLine>& lines)
{
    std::vector<LineRecord> out;
    out.reserve(size_t(lines.size()));
    for (const CrossLine& line : lines)
        out.push_back({line.m_fPos, line.m_fAngle, line.m_bVisible, line.m_bScale, colorIndex(line.m_color)});
    return out;
}

std::vector<CrossRecord> records(const QVector<TenCross>& crosses)
{
    std::vector<CrossRecord> out;
    out.reserve(size_t(crosses.size()));
    for (const TenCross& cross : crosses)
        out.push_back({cross.m_center, cross.m_fAngle, cross.m_bVisible, cross.m_bScale, colorIndex(cross.m_color)});
    return out;
}

QString crossKey(int index, const char* name)
{
    // For example, crossKey(0, "ANGLE") gives TEN_0_ANGLE.
    return QStringLiteral("TEN_%1_%2").arg(index).arg(QLatin1String(name));
}

} // namespace

CrossLineOverlay::CrossLineOverlay()
{
    // Sizes the tick labels for the default step and value before anything is drawn.
    MeasureTickLabel();
}

CrossLineOverlay::~CrossLineOverlay()
{
    // Nothing of this run is lost with the overlay.
    RulerSettings::flushWrites();
}

QString CrossLineOverlay::TenCrossFile()
{
    return appFolder() + QStringLiteral("/INI/SINGLE_TENCROSSINFO.ini");
}

// ---- Tick step --------------------------------------------------------------------------

void CrossLineOverlay::SetScaleStep(int pixels, int value)
{
    m_nScaleStep = pixels;
    m_nScaleValue = value;
    // The widest label depends on both step and value, so a new step means a new measurement.
    MeasureTickLabel();
}

void CrossLineOverlay::MeasureTickLabel()
{
    // The widest label is the one at the far end of the picture.
    const qint64 steps = m_nScaleStep > 0
                             ? qint64(RulerPaint::truncToInt(double(g_fImageWidth) / m_nScaleStep + 0.5))
                             : 0;
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(m_nFontSize);
    const QFontMetrics metrics(font);
    // Measures the text of steps × value. With a 1920-pixel picture, step 200 and value 5, steps
    // is round(9.6) = 10 and the measured text is 50. A step of 0 or less measures 0.
    const int textWidth = metrics.horizontalAdvance(QString::number(steps * m_nScaleValue));
    // Twice the text width becomes the label width, which the lines use to size their refresh
    // areas.
    m_nLabelWidth = 2 * textWidth;
    m_nLabelHeight = metrics.height();
    m_labels.width = m_nLabelWidth;
    m_labels.height = m_nLabelHeight;
    m_labels.ascent = metrics.ascent();
    m_labels.textWidth = textWidth;
    // Remembering the width lets MeasureIfWidthChanged skip the measurement until the picture
    // width changes.
    m_fMeasuredWidth = g_fImageWidth;
}

void CrossLineOverlay::MeasureIfWidthChanged()
{
    if (m_fMeasuredWidth != g_fImageWidth)
        MeasureTickLabel();
}

// ---- Lines ---------------------------------------------------------------------------------

int CrossLineOverlay::LineCount(bool horizontal) const
{
    return family(horizontal).size();
}

float CrossLineOverlay::FreeLinePosition(bool horizontal) const
{
    const QVector<CrossLine>& lines = family(horizontal);
    // The search starts a little off centre and moves 15 (horizontal) or 10 (vertical) picture
    // pixels per try. With H = 1080 it starts at 547; a line at 550 is within 5, so 562 is tried
    // next. The scan of all lines starts over after each move.
    float pos = horizontal ? g_fImageHeight / 2.0f + 7.0f : g_fImageWidth / 2.0f + 5.0f;
    const float step = horizontal ? 15.0f : 10.0f;
    // At most 100 lines can block a place, so this ends after 101 tries.
    for (bool taken = true; taken;) {
        taken = false;
        for (const CrossLine& line : lines) {
            if (std::fabs(line.m_fPos - pos) < 5.0f) {
                pos += step;
                taken = true;
                break;
            }
        }
    }
    return pos;
}

void CrossLineOverlay::AddLine(bool horizontal)
{
    QVector<CrossLine>& lines = family(horizontal);
    // Adding stops at kMaxLines. The new line takes the current new-line colour, and the file is
    // then rewritten.
    if (lines.size() >= kMaxLines)
        return;
    CrossLine line(FreeLinePosition(horizontal), horizontal);
    line.m_color = m_newLineColor;
    lines.append(line);
    ReadOrSaveData(false);
}

void CrossLineOverlay::RemoveLine(bool horizontal)
{
    QVector<CrossLine>& lines = family(horizontal);
    if (lines.isEmpty())
        return;
    // The last line goes; a datum or selection on it goes with it.
    const int last = lines.size() - 1;
    int& datum = horizontal ? m_nHorDatum : m_nVerDatum;
    if (datum == last)
        datum = -1;
    // This is the removed line's combined index: last for a horizontal line, nH + last for a
    // vertical one. Removing the last horizontal line moves every vertical line's combined index
    // down by one, so a vertical selection shifts with it.
    const int selected = horizontal ? last : m_vecHorLines.size() + last;
    if (m_nSelLine == selected)
        m_nSelLine = -1;
    else if (horizontal && m_nSelLine > selected)
        --m_nSelLine;
    lines.removeLast();
    ReadOrSaveData(false);
}

void CrossLineOverlay::SetLineCount(int count, bool horizontal)
{
    QVector<CrossLine>& lines = family(horizontal);
    // If the count already matches, nothing changes and nothing is written.
    if (lines.size() == count)
        return;
    // Each AddLine and RemoveLine also writes the file. A negative count removes every line, and
    // adding stops at kMaxLines.
    while (lines.size() < count && lines.size() < kMaxLines)
        AddLine(horizontal);
    while (lines.size() > qMax(count, 0))
        RemoveLine(horizontal);
    ReadOrSaveData(false);
}

void CrossLineOverlay::SetLineInfo(bool horizontal, int index, float pos, float angle, const QColor& color, bool show,
                                   bool scale)
{
    CrossLine* line = GetLine(index, horizontal);
    // A position or angle that is no usable number never reaches the picture or the file.
    if (!line || !std::isfinite(pos) || !usableAngle(angle))
        return;
    line->m_fPos = pos;
    line->m_fAngle = angle;
    line->m_color = color;
    line->m_bVisible = show;
    line->m_bScale = scale;
    ReadOrSaveData(false);
}

bool CrossLineOverlay::SetDatumLine(int index, bool horizontal)
{
    if (index < 0 || index >= family(horizontal).size())
        return false;
    (horizontal ? m_nHorDatum : m_nVerDatum) = index;
    ReadOrSaveData(false);
    return true;
}

bool CrossLineOverlay::SetDatumSpacing(int spacing, bool horizontal)
{
    if (spacing <= 0)
        return false;
    QVector<CrossLine>& lines = family(horizontal);
    const int d = horizontal ? m_nHorDatum : m_nVerDatum;
    if (d < 0 || d >= lines.size())
        return false;
    const int p = RulerPaint::truncToInt(double(lines[d].m_fPos));
    if (p < 0)
        return false;
    // Each new position is computed in 64 bits before it is converted to float.
    for (int i = d + 1; i < lines.size(); ++i)
        lines[i].m_fPos = float(qint64(p) + qint64(i - d) * spacing);
    ReadOrSaveData(false);
    return true;
}

bool CrossLineOverlay::DeleteLine(int index, bool horizontal)
{
    QVector<CrossLine>& lines = family(horizontal);
    if (index < 0 || index >= lines.size())
        return false;
    // The datum index follows the deletion: it is cleared when its own line goes, and it moves
    // down when a line before it goes.
    int& datum = horizontal ? m_nHorDatum : m_nVerDatum;
    if (datum == index)
        datum = -1;
    else if (datum > index)
        --datum;
    const int nH = m_vecHorLines.size();
    int& s = m_nSelLine;
    // Deleting a horizontal line moves any vertical selection, and any later horizontal one, down
    // by one. Deleting a vertical line affects only the vertical selections after it.
    if (s >= 0) {
        if (horizontal) {
            if (s >= nH || s > index)
                --s;
            else if (s == index)
                s = -1;
        } else if (s >= nH) {
            if (s - nH > index)
                --s;
            else if (s - nH == index)
                s = -1;
        }
    }
    lines.remove(index);
    ReadOrSaveData(false);
    return true;
}

bool CrossLineOverlay::MoveLine(float delta, float startPos, CrossLine* line)
{
    // Only a line still in the vectors is moved. The new position is startPos + delta measured
    // from the drag's start, not added to the last position.
    if (!line || CombinedIndex(line) < 0)
        return false;
    const float pos = startPos + delta;
    if (!std::isfinite(pos))
        return false;
    // Repainting before and after the change clears the old place and draws the new one.
    RepaintLine(line);
    line->m_fPos = pos;
    RepaintLine(line);
    ReadOrSaveData(false);
    return true;
}

bool CrossLineOverlay::HitTestLines(const QPointF& world)
{
    // The selection is cleared first, so a miss leaves nothing selected. Hidden lines are skipped,
    // horizontal lines are tried first, and the first hit wins.
    m_nSelLine = -1;
    for (int i = 0; i < m_vecHorLines.size(); ++i) {
        if (m_vecHorLines[i].m_bVisible && m_vecHorLines[i].HitTest(world)) {
            m_nSelLine = i;
            return true;
        }
    }
    for (int j = 0; j < m_vecVerLines.size(); ++j) {
        if (m_vecVerLines[j].m_bVisible && m_vecVerLines[j].HitTest(world)) {
            m_nSelLine = m_vecHorLines.size() + j;
            return true;
        }
    }
    return false;
}

int CrossLineOverlay::CombinedIndex(const CrossLine* line) const
{
    if (!line)
        return -1;
    // Lines are found by address within the vectors' storage, so a pointer counts only while it
    // still points into them.
    for (int i = 0; i < m_vecHorLines.size(); ++i) {
        if (&m_vecHorLines[i] == line)
            return i;
    }
    for (int j = 0; j < m_vecVerLines.size(); ++j) {
        if (&m_vecVerLines[j] == line)
            return m_vecHorLines.size() + j;
    }
    return -1;
}

CrossLine* CrossLineOverlay::LineAtCombined(int index)
{
    const int nH = m_vecHorLines.size();
    if (index < 0 || index >= nH + m_vecVerLines.size())
        return nullptr;
    return index < nH ? &m_vecHorLines[index] : &m_vecVerLines[index - nH];
}

CrossLine* CrossLineOverlay::GetSelectedLine()
{
    return LineAtCombined(m_nSelLine);
}

void CrossLineOverlay::SelectLine(CrossLine* line, CrossLine* previous)
{
    // The previous line is repainted so its yellow highlight goes away. A null line leaves the
    // selection cleared.
    if (previous)
        RepaintLine(previous);
    m_nSelLine = CombinedIndex(line);
    if (line)
        RepaintLine(line);
}

void CrossLineOverlay::ClearSelection()
{
    // The selected line is repainted while m_nSelLine still names it. Only the first centre cross
    // is repainted.
    RepaintLine(GetSelectedLine());
    m_nSelLine = -1;
    m_nSelTenCross = -1;
    RepaintTenCross(GetFirstTenCross());
}

CrossLine* CrossLineOverlay::GetLine(int index, bool horizontal)
{
    QVector<CrossLine>& lines = family(horizontal);
    if (index < 0 || index >= lines.size())
        return nullptr;
    return &lines[index];
}

void CrossLineOverlay::GetLineRects(int index, bool horizontal, QList<QRect>& out)
{
    if (const CrossLine* line = GetLine(index, horizontal))
        line->GetRects(m_nLabelWidth, out);
}

void CrossLineOverlay::RepaintLine(const CrossLine* line)
{
    // Only lines of ours: a line pointer from before a change may be stale.
    if (CombinedIndex(line) < 0)
        return;
    QList<QRect> rects;
    line->GetRects(m_nLabelWidth, rects);
    updateRects(rects);
}

void CrossLineOverlay::CollectLineRects(QList<QRect>& out) const
{
    for (const CrossLine& line : m_vecHorLines)
        line.GetRects(m_nLabelWidth, out);
    for (const CrossLine& line : m_vecVerLines)
        line.GetRects(m_nLabelWidth, out);
}

void CrossLineOverlay::UpdateLines()
{
    QList<QRect> rects;
    CollectLineRects(rects);
    updateRects(rects);
}

float CrossLineOverlay::LineAngle(const CrossLine* line) const
{
    return line ? line->m_fAngle : 0.0f;
}

bool CrossLineOverlay::IsHorizontal(const CrossLine* line) const
{
    return line && line->m_bIsHorizontal;
}

bool CrossLineOverlay::LineFields(const CrossLine* line, float& pos, float& angle, QColor& color, bool& show,
                                  bool& scale) const
{
    // A pointer that is not one of ours leaves the outputs untouched and returns false.
    if (CombinedIndex(line) < 0)
        return false;
    pos = line->m_fPos;
    angle = line->m_fAngle;
    color = line->m_color;
    show = line->m_bVisible;
    scale = line->m_bScale;
    return true;
}

void CrossLineOverlay::DrawLines(QPainter* painter)
{
    MeasureIfWidthChanged();
    // The font is replaced only when its pixel size differs from the label size.
    if (painter->font().pixelSize() != m_nFontSize) {
        QFont font(g_strLabelFontFamily);
        font.setPixelSize(m_nFontSize);
        painter->setFont(font);
    }
    const QPen previous = painter->pen();
    painter->setPen(QPen());
    // This is the tick step in view pixels: a 960-pixel view of a 1920-pixel picture with step 200
    // gives 100.
    const float sp = g_fViewWidth / g_fImageWidth * float(m_nScaleStep);
    const int nH = m_vecHorLines.size();
    for (int i = 0; i < nH; ++i)
        m_vecHorLines[i].Draw(painter, sp, m_nScaleValue, m_labels, i == m_nSelLine);
    for (int j = 0; j < m_vecVerLines.size(); ++j)
        m_vecVerLines[j].Draw(painter, sp, m_nScaleValue, m_labels, nH + j == m_nSelLine);
    painter->setPen(previous);
}

// ---- Settings file ------------------------------------------------------------------------------

void CrossLineOverlay::ReadOrSaveData(bool read)
{
    // Each camera has its own group, for example Camera_0.
    const QString group = QStringLiteral("Camera_%1").arg(m_nCameraIndex);
    if (read) {
        const std::unique_ptr<QSettings> settings = RulerSettings::open(g_strCrossIniName);
        settings->beginGroup(group);
        int nH = 0;
        int nV = 0;
        RulerSettings::readInt(*settings, QStringLiteral("HORSIZE"), 0, nH);
        RulerSettings::readInt(*settings, QStringLiteral("VERSIZE"), 0, nV);
        // Counts outside 0 to kMaxLines are read as no lines.
        if (nH < 0 || nH > kMaxLines)
            nH = 0;
        if (nV < 0 || nV > kMaxLines)
            nV = 0;
        m_vecHorLines.clear();
        m_vecVerLines.clear();
        m_nSelLine = -1;
        int horDatum = -1;
        int verDatum = -1;
        RulerSettings::readInt(*settings, QStringLiteral("HORSTAND"), -1, horDatum);
        RulerSettings::readInt(*settings, QStringLiteral("VERSTAND"), -1, verDatum);
        // A tick step that is missing, unreadable or outside 1 to 100000 becomes 200.
        int step = 200;
        if (!RulerSettings::readInt(*settings, QStringLiteral("ScaleRate"), 200, step) || step < kMinScaleRate
            || step > kMaxScaleRate)
            step = 200;
        m_nScaleStep = step;
        // Both datums start cleared and are set only when their own record is read.
        m_nHorDatum = -1;
        m_nVerDatum = -1;
        for (bool horizontal : {true, false}) {
            const int count = horizontal ? nH : nV;
            const int datum = horizontal ? horDatum : verDatum;
            QVector<CrossLine>& lines = family(horizontal);
            for (int i = 0; i < count; ++i) {
                float pos = 0.0f;
                float angle = 0.0f;
                int visible = 0;
                int scale = 0;
                int color = 0;
                const bool ok = RulerSettings::readFloat(*settings, lineKey(horizontal, i, "POS"), 0.0f, pos)
                                && RulerSettings::readFloat(*settings, lineKey(horizontal, i, "ANGLE"), 0.0f, angle)
                                && RulerSettings::readInt(*settings, lineKey(horizontal, i, "VISABLE"), 0, visible)
                                && RulerSettings::readInt(*settings, lineKey(horizontal, i, "SCALE"), 0, scale)
                                && RulerSettings::readInt(*settings, lineKey(horizontal, i, "COLOR"), 0, color);
                // A record that is not a usable line is left out; the datum
                // follows its line to the index it gets here.
                if (!ok || !usableAngle(angle)) {
                    qWarning() << "[Rulers] skipped an unusable cross line record" << lineKey(horizontal, i, "*");
                    continue;
                }
                CrossLine line(pos, horizontal);
                line.m_fAngle = angle;
                line.m_bVisible = visible != 0;
                line.m_bScale = scale != 0;
                line.m_color = colorOfIndex(color);
                // Skipped records are not appended, so lines.size() is the datum's index after the
                // skips. If record 1 was skipped, a datum read as 3 becomes 2.
                if (i == datum)
                    (horizontal ? m_nHorDatum : m_nVerDatum) = lines.size();
                lines.append(line);
            }
        }
        settings->endGroup();
        // The step may have changed, so the labels are measured again before the crosses are read
        // from their own file.
        MeasureTickLabel();
        ReadTenCrosses();
        return;
    }

    // The whole group is rewritten from a copy of the lines, on the writer
    // thread; a rewrite not yet started is replaced by this newer one. The
    // copy shares nothing with the lines: sharing would make the next change
    // here move them, and the overlay layer holds a pointer to a dragged line.
    const std::vector<LineRecord> hor = records(m_vecHorLines);
    const std::vector<LineRecord> ver = records(m_vecVerLines);
    const int step = m_nScaleStep;
    const int horDatum = m_nHorDatum;
    const int verDatum = m_nVerDatum;
    RulerSettings::write(
        g_strCrossIniName,
        [group, hor, ver, step, horDatum, verDatum](QSettings& file) {
            // Every group whose name contains this group's name is removed, so records of lines
            // beyond the new counts do not stay in the file.
            for (const QString& name : file.childGroups()) {
                if (name.contains(group))
                    file.remove(name);
            }
            file.beginGroup(group);
            file.setValue(QStringLiteral("HORSIZE"), int(hor.size()));
            file.setValue(QStringLiteral("VERSIZE"), int(ver.size()));
            file.setValue(QStringLiteral("ScaleRate"), step);
            file.setValue(QStringLiteral("HORSTAND"), horDatum);
            file.setValue(QStringLiteral("VERSTAND"), verDatum);
            for (bool horizontal : {true, false}) {
                const std::vector<LineRecord>& lines = horizontal ? hor : ver;
                for (int i = 0; i < int(lines.size()); ++i) {
                    const LineRecord& line = lines[size_t(i)];
                    file.setValue(lineKey(horizontal, i, "POS"), line.pos);
                    file.setValue(lineKey(horizontal, i, "ANGLE"), line.angle);
                    file.setValue(lineKey(horizontal, i, "VISABLE"), line.visible ? 1 : 0);
                    file.setValue(lineKey(horizontal, i, "SCALE"), line.scale ? 1 : 0);
                    // A colour outside the table is not written and reads back red.
                    if (line.color >= 0)
                        file.setValue(lineKey(horizontal, i, "COLOR"), line.color);
                }
            }
            file.endGroup();
        },
        true);
}

// ---- Centre cross -------------------------------------------------------------------------------

TenCross* CrossLineOverlay::GetFirstTenCross()
{
    return m_vecTenCross.isEmpty() ? nullptr : &m_vecTenCross[0];
}

bool CrossLineOverlay::TenCrossCentre(const TenCross* cross, QPointF& centre) const
{
    // Crosses are matched by address, as the lines are. A pointer that is not into the vector
    // gives false and leaves centre as it was.
    for (const TenCross& c : m_vecTenCross) {
        if (&c == cross) {
            centre = c.m_center;
            return true;
        }
    }
    return false;
}

void CrossLineOverlay::RepaintTenCross(const TenCross* cross)
{
    // Unlike RepaintLine, this only refuses null; it does not check that the cross is one of ours.
    if (!cross)
        return;
    QList<QRect> rects;
    cross->GetRects(m_nLabelWidth, rects);
    updateRects(rects);
}

void CrossLineOverlay::ShowTenCross()
{
    // An existing first cross is only made visible, which needs the style record alone.
    if (!m_vecTenCross.isEmpty()) {
        m_vecTenCross[0].m_bVisible = true;
        SaveTenCrossStyle();
        return;
    }
    // A new cross goes to (960, 540), and both its position and its style are written.
    TenCross cross(QPointF(960.0, 540.0));
    cross.m_bVisible = true;
    m_vecTenCross.append(cross);
    SaveTenCrossPos();
    SaveTenCrossStyle();
}

void CrossLineOverlay::HideTenCross()
{
    // Hiding, styling and placing act only when there is exactly one cross.
    if (m_vecTenCross.size() != 1)
        return;
    m_vecTenCross[0].m_bVisible = false;
    SaveTenCrossStyle();
}

void CrossLineOverlay::SetTenColorScale(const QColor& color, bool scale)
{
    if (m_vecTenCross.size() != 1)
        return;
    m_vecTenCross[0].m_color = color;
    m_vecTenCross[0].m_bScale = scale;
    SaveTenCrossStyle();
}

void CrossLineOverlay::SetTenCrossPos(int x, int y, int angle)
{
    if (m_vecTenCross.size() != 1)
        return;
    // Only the stored values change here; nothing is repainted or written.
    m_vecTenCross[0].m_center = QPointF(x, y);
    m_vecTenCross[0].m_fAngle = float(angle);
}

void CrossLineOverlay::SaveTenCrossPos()
{
    // Plain copies, for the same reason as the lines'.
    const std::vector<CrossRecord> crosses = records(m_vecTenCross);
    RulerSettings::write(TenCrossFile(), [crosses](QSettings& file) {
        // The settings file's folder is created first so the file can be written.
        QDir().mkpath(QFileInfo(file.fileName()).absolutePath());
        // Position and style are written by separate calls into the same file. Each writes the
        // count, and their other keys do not overlap.
        file.setValue(QStringLiteral("TENSIZE"), int(crosses.size()));
        for (int i = 0; i < int(crosses.size()); ++i) {
            file.setValue(crossKey(i, "POS"), crosses[size_t(i)].center);
            file.setValue(crossKey(i, "ANGLE"), crosses[size_t(i)].angle);
        }
    });
}

void CrossLineOverlay::SaveTenCrossStyle()
{
    const std::vector<CrossRecord> crosses = records(m_vecTenCross);
    RulerSettings::write(TenCrossFile(), [crosses](QSettings& file) {
        QDir().mkpath(QFileInfo(file.fileName()).absolutePath());
        file.setValue(QStringLiteral("TENSIZE"), int(crosses.size()));
        for (int i = 0; i < int(crosses.size()); ++i) {
            const CrossRecord& cross = crosses[size_t(i)];
            file.setValue(crossKey(i, "VISABLE"), cross.visible ? 1 : 0);
            file.setValue(crossKey(i, "SCALE"), cross.scale ? 1 : 0);
            if (cross.color >= 0)
                file.setValue(crossKey(i, "COLOR"), cross.color);
        }
    });
}

void CrossLineOverlay::ReadTenCrosses()
{
    const std::unique_ptr<QSettings> settings = RulerSettings::open(TenCrossFile());
    int n = 0;
    RulerSettings::readInt(*settings, QStringLiteral("TENSIZE"), 0, n);
    // Counts outside 0 to 100 are read as no crosses.
    if (n < 0 || n > kMaxTenCrosses)
        n = 0;
    m_vecTenCross.clear();
    m_nSelTenCross = -1;
    for (int i = 0; i < n; ++i) {
        QPointF centre;
        float angle = 0.0f;
        int visible = 0;
        int scale = 0;
        int color = 0;
        const bool ok = RulerSettings::readPoint(*settings, crossKey(i, "POS"), QPointF(0.0, 0.0), centre)
                        && RulerSettings::readFloat(*settings, crossKey(i, "ANGLE"), 0.0f, angle)
                        && RulerSettings::readInt(*settings, crossKey(i, "VISABLE"), 0, visible)
                        && RulerSettings::readInt(*settings, crossKey(i, "SCALE"), 0, scale)
                        && RulerSettings::readInt(*settings, crossKey(i, "COLOR"), 0, color);
        // A record with an unreadable field or an unusable angle is skipped, so later crosses take
        // lower indices.
        if (!ok || !usableAngle(angle)) {
            qWarning() << "[Rulers] skipped an unusable centre cross record" << i;
            continue;
        }
        TenCross cross(QPointF(960.0, 540.0));
        cross.m_center = centre;
        cross.m_fAngle = angle;
        cross.m_bVisible = visible != 0;
        cross.m_bScale = scale != 0;
        cross.m_color = colorOfIndex(color);
        m_vecTenCross.append(cross);
    }
}

bool CrossLineOverlay::HitTestTenCross(const QPointF& world)
{
    // The selection is cleared first, and the first cross hit is kept.
    m_nSelTenCross = -1;
    for (int i = 0; i < m_vecTenCross.size(); ++i) {
        if (m_vecTenCross[i].HitTest(world)) {
            m_nSelTenCross = i;
            return true;
        }
    }
    return false;
}

void CrossLineOverlay::SelectTenCross(TenCross* cross, TenCross* previous)
{
    // A null cross changes nothing. Otherwise the previous cross is repainted and the new one is
    // found by address.
    if (!cross)
        return;
    RepaintTenCross(previous);
    m_nSelTenCross = -1;
    for (int i = 0; i < m_vecTenCross.size(); ++i) {
        if (&m_vecTenCross[i] == cross)
            m_nSelTenCross = i;
    }
    RepaintTenCross(cross);
}

bool CrossLineOverlay::MoveTenCross(float dx, float x0, float dy, float y0, TenCross* cross)
{
    QPointF unused;
    if (!cross || !TenCrossCentre(cross, unused))
        return false;
    // The centre is (x0 + dx, y0 + dy), measured from the drag's start. It is repainted before and
    // after the change but not written to the file.
    const QPointF centre(double(x0 + dx), double(y0 + dy));
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return false;
    RepaintTenCross(cross);
    cross->m_center = centre;
    RepaintTenCross(cross);
    return true;
}

void CrossLineOverlay::DrawTenCross(QPainter* painter)
{
    MeasureIfWidthChanged();
    QFont font(g_strLabelFontFamily);
    font.setPixelSize(m_nFontSize);
    // The crosses' labels are drawn without antialiasing.
    font.setStyleStrategy(QFont::NoAntialias);
    painter->setFont(font);
    const QPen previous = painter->pen();
    painter->setPen(QPen());
    const float sp = g_fViewWidth / g_fImageWidth * float(m_nScaleStep);
    // Every cross is drawn as selected as soon as any cross is selected.
    const bool selected = m_nSelTenCross >= 0;
    for (const TenCross& cross : qAsConst(m_vecTenCross))
        cross.Draw(painter, sp, m_nScaleValue, m_labels, selected);
    painter->setPen(previous);
}
