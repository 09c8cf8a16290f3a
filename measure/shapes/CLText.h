#pragma once

#include "CCLBaseObject.h"

class MeasureSysServices;

// A typed note with an arrow (type id 30): the first click is the arrow's tip,
// the second the text's place; then the text comes from the overlay's
// text-input callback. An empty or cancelled text, or no callback, discards
// the arrow. No values, no data rows, nothing exported.
class CLText : public CCLBaseObject
{
public:
    CLText();
    CLText(const CLText& other) = default;
    CLText& operator=(const CLText& other) = default;

    // After the second click without a text: end the drawing, discarding it.
    bool NeedEndDrawing() override;
    void ClearObject() override;
    void GetCreatingRects(QList<QRect>& rects) override;
    void GetObjectRects(QList<QRect>& rects) override;
    void UpdateObject() override;
    // With two points, asks for the text once; complete when one was given.
    bool CheckComplete() override;
    bool CanMovePoint(const QPointF& to, int index) override;
    bool CanAddPoint(const QPointF& point) override;
    void CalcValues() override;
    QString GetValueText(float value, bool force) override;
    int HitTestBody(const QPoint& widget) override;
    void DrawAllObject(QPainter* painter, bool drawLabel) override;
    void DrawCreating(QPainter* painter) override;
    void AddPoint(const QPointF& point) override;
    void MoveCursorPoint(const QPointF& point) override;
    bool ChangeObjValAtIndex(int index, float pixels) override;
    int GetValuesPerItem() override;
    int GetValueKind(int index) override;
    int GetValueIndex(int kind, int item) override;
    bool HasEnoughPoints() override;
    void SetLanguage(int language) override;

    // Empties the text, then asks the text-input callback; true for a
    // non-empty answer, which becomes the text (untrimmed).
    bool RequestText();
    // The box of a text at the facade's text font size; cached with the
    // label-size members like a label's.
    QSize UpdateTextBoxSize(const QString& text);

    QString m_strText;
    bool m_bTextEntered = false;

private:
    QRect textBox();

    // The last measured box, kept while text, font size and facade stay.
    QString m_strSizedText;
    int m_nSizedFont = -1;
    const MeasureSysServices* m_pSizedSys = nullptr;
    QSize m_sizeText;
};
