#pragma once

class CCLBaseObject;

// Builds shapes by type id for the shape store. Defined beside the shapes
// (measure/shapes/ShapeFactory.cpp), so that the store includes none of them.

// A new empty shape of that type id (1 to 30); null for any other id.
CCLBaseObject* createShape(int type);
// A new shape of the source's class, a copy of it made with that class's own
// assignment; null when the source's type id is not 1 to 30.
CCLBaseObject* copyShape(const CCLBaseObject& source);
// Gives a just-stored marker (type ids 27 to 29) its marker number; shapes
// without one ignore it.
void setMarkerNumber(CCLBaseObject* marker, int number);
