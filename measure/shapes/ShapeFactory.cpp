#include "ShapeFactory.h"

#include "CLP2P.h"
#include "CLPlaceholder.h"

#include <QtGlobal>

namespace {

template <typename Shape>
CCLBaseObject* copyAs(const CCLBaseObject& source)
{
    auto* shape = new Shape;
    if (const auto* same = dynamic_cast<const Shape*>(&source))
        *shape = *same;
    else
        static_cast<CCLBaseObject&>(*shape) = source;
    return shape;
}

CCLBaseObject* copyPlaceholder(const CCLBaseObject& source)
{
    auto* shape = new CLPlaceholder(source.objectType);
    static_cast<CCLBaseObject&>(*shape) = source;
    return shape;
}

} // namespace

CCLBaseObject* createShape(int type)
{
    switch (type) {
    case TypeP2P:
        return new CLP2P;
    default:
        break;
    }
    if (type >= 1 && type <= kShapeTypeCount)
        return new CLPlaceholder(type);
    return nullptr;
}

CCLBaseObject* copyShape(const CCLBaseObject& source)
{
    switch (source.objectType) {
    case TypeP2P:
        return copyAs<CLP2P>(source);
    default:
        break;
    }
    if (source.objectType >= 1 && source.objectType <= kShapeTypeCount)
        return copyPlaceholder(source);
    return nullptr;
}

void setMarkerNumber(CCLBaseObject* marker, int number)
{
    // The marker classes are placeholders so far; they carry no number yet.
    Q_UNUSED(marker);
    Q_UNUSED(number);
}
