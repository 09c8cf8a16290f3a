/*
 * Maps a shape type code to its concrete class: it either builds a fresh default shape or copies
 * an existing one, and it also sets the number on sign markers. createShape and copyShape keep the
 * same type list in two separate switches, so a new shape type must be added to both, or one of
 * them returns nullptr for it. Every object returned is allocated with new and handed to the
 * caller to own.
 */
#include "ShapeFactory.h"

#include "CCLCircle.h"
#include "CCLL2C.h"
#include "CCLL2CFarNear.h"
#include "CCLMulP2L.h"
#include "CCLP2C.h"
#include "CCLP2CFarNear.h"
#include "CLAngle.h"
#include "CLArc.h"
#include "CLC2C.h"
#include "CLC2CFarNear.h"
#include "CLCL2CL.h"
#include "CLConCircle.h"
#include "CLL2L.h"
#include "CLP2L.h"
#include "CLP2P.h"
#include "CLParallelLine.h"
#include "CLParallelLineHV.h"
#include "CLPolyLine.h"
#include "CLPolygon.h"
#include "CLPolygon2.h"
#include "CLR2R.h"
#include "CLRect.h"
#include "CLSignMarker.h"
#include "CLText.h"

#include <QtGlobal>

namespace {

// Builds a default Shape, then copies the source into it. When the source really is a Shape, or
// derives from one, Shape's own assignment copies everything. Otherwise only the CCLBaseObject
// part is assigned and the Shape members keep their defaults. So a source whose objectType names a
// class it is not still yields an object of the named class.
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

} // namespace

// Returns a default-constructed shape for the type code. Several codes map to classes with other
// names, e.g. TypeLasso to CLPolygon2 and TypeSign1 to CLSIGN_1. An unknown code gives nullptr,
// which callers must check.
CCLBaseObject* createShape(int type)
{
    switch (type) {
    case TypeP2P:
        return new CLP2P;
    case TypeP2L:
        return new CLP2L;
    case TypeL2L:
        return new CLL2L;
    case TypeR2R:
        return new CLR2R;
    case TypeRect:
        return new CLRect;
    case TypePolygon:
        return new CLPolygon;
    case TypePolyLine:
        return new CLPolyLine;
    case TypeCL2CL:
        return new CLCL2CL;
    case TypeText:
        return new CLText;
    case TypeP2C:
        return new CCLP2C;
    case TypeL2C:
        return new CCLL2C;
    case TypeC2C:
        return new CLC2C;
    case TypeP2CNear:
        return new CCLP2CNear;
    case TypeP2CFar:
        return new CCLP2CFar;
    case TypeL2CNear:
        return new CCLL2CNear;
    case TypeL2CFar:
        return new CCLL2CFar;
    case TypeC2CNear:
        return new CLC2CNear;
    case TypeC2CFar:
        return new CLC2CFar;
    case TypeAngle:
        return new CLAngle;
    case TypeArc:
        return new CLArc;
    case TypeCircle:
        return new CCLCircle;
    case TypeLasso:
        return new CLPolygon2;
    case TypeSign1:
        return new CLSIGN_1;
    case TypeSign2:
        return new CLSIGN_2;
    case TypeSign3:
        return new CLSIGN_3;
    case TypeConCircle:
        return new CLConCircle;
    case TypeParallelLine:
        return new CLParallelLine;
    case TypeParallelLineH:
        return new CLParallelLine_H;
    case TypeParallelLineV:
        return new CLParallelLine_V;
    case TypeMulP2L:
        return new CCLMulP2L;
    default:
        break;
    }
    return nullptr;
}

CCLBaseObject* copyShape(const CCLBaseObject& source)
{
    // The class is chosen from the stored objectType, not from the source's dynamic type; a type
    // not listed here gives nullptr.
    switch (source.objectType) {
    case TypeP2P:
        return copyAs<CLP2P>(source);
    case TypeP2L:
        return copyAs<CLP2L>(source);
    case TypeL2L:
        return copyAs<CLL2L>(source);
    case TypeR2R:
        return copyAs<CLR2R>(source);
    case TypeRect:
        return copyAs<CLRect>(source);
    case TypePolygon:
        return copyAs<CLPolygon>(source);
    case TypePolyLine:
        return copyAs<CLPolyLine>(source);
    case TypeCL2CL:
        return copyAs<CLCL2CL>(source);
    case TypeText:
        return copyAs<CLText>(source);
    case TypeP2C:
        return copyAs<CCLP2C>(source);
    case TypeL2C:
        return copyAs<CCLL2C>(source);
    case TypeC2C:
        return copyAs<CLC2C>(source);
    case TypeP2CNear:
        return copyAs<CCLP2CNear>(source);
    case TypeP2CFar:
        return copyAs<CCLP2CFar>(source);
    case TypeL2CNear:
        return copyAs<CCLL2CNear>(source);
    case TypeL2CFar:
        return copyAs<CCLL2CFar>(source);
    case TypeC2CNear:
        return copyAs<CLC2CNear>(source);
    case TypeC2CFar:
        return copyAs<CLC2CFar>(source);
    case TypeAngle:
        return copyAs<CLAngle>(source);
    case TypeArc:
        return copyAs<CLArc>(source);
    case TypeCircle:
        return copyAs<CCLCircle>(source);
    case TypeLasso:
        return copyAs<CLPolygon2>(source);
    case TypeSign1:
        return copyAs<CLSIGN_1>(source);
    case TypeSign2:
        return copyAs<CLSIGN_2>(source);
    case TypeSign3:
        return copyAs<CLSIGN_3>(source);
    case TypeConCircle:
        return copyAs<CLConCircle>(source);
    case TypeParallelLine:
        return copyAs<CLParallelLine>(source);
    case TypeParallelLineH:
        return copyAs<CLParallelLine_H>(source);
    case TypeParallelLineV:
        return copyAs<CLParallelLine_V>(source);
    case TypeMulP2L:
        return copyAs<CCLMulP2L>(source);
    default:
        break;
    }
    return nullptr;
}

void setMarkerNumber(CCLBaseObject* marker, int number)
{
    // A null marker, or a marker of any other class, is left untouched, because dynamic_cast
    // yields null for both.
    if (auto* sign = dynamic_cast<CLSignMarker*>(marker))
        sign->m_nSignNo = number;
}
