#pragma once

#include <QImage>

// Moves a point of the displayed picture onto the nearest edge found in the
// 61 x 61 window around it. picture is the picture area as displayed; the
// point is in its pixels. Returns false (point unchanged) when no edge was
// found or the picture is smaller than the window.
bool snapToEdge(const QImage& picture, int& x, int& y);
