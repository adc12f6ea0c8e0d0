/* Single-precision rectangles, points and sizes of the viewer operations. */
#pragma once

typedef struct YPLRect {
    float x, y, width, height;
} YPLRect;

typedef struct YPLPoint {
    float x, y;
} YPLPoint;

typedef struct YPLSize {
    float width, height;
} YPLSize;
