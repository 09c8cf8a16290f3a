#pragma once

#include <QSize>
#include <QString>

// What the coordinate mapping and the shapes need of the measurement facade.
// The facade implements it; the shape base and the shapes use only this, so
// they build and test without the facade.
class MeasureSysServices
{
public:
    virtual ~MeasureSysServices() = default;

    // True once the overlay has activated this facade; the mapping places
    // everything at the widget origin until one is active.
    virtual bool IsMappingActive() const = 0;
    // Size of a label box for the text at the facade's label font size.
    virtual QSize LabelTextSize(const QString& text) const = 0;
    virtual int LabelFontSize() const = 0;
    // Size of a text mark's box at the facade's text font size.
    virtual QSize TextMarkSize(const QString& text) const = 0;
    virtual int TextFontSize() const = 0;
    // The number the next shape of this type's numbering category receives.
    virtual int CurrentSequence(int type) const = 0;
};
