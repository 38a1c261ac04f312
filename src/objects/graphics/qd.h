/*
** The legacy pen layer: older plug-ins' pen-and-port calls on top of the drawing interface. A "qd" port
** (class "qd", "nobox") holds the pen location and size, the foreground, background and operation colours
** and a drawing context; each call becomes a few drawing calls on that context. Between an open and the
** matching close of a polygon or region, pen moves and lines add to the context's path instead of drawing.
** Invariants: shape mode is 0 (none), 1 (a polygon open) or 2 (a region open); a shape is opened only when
** none is; only the pen width draws. The layer checks nothing of what its caller hands it (a port with a
** context, live paths and surfaces are the caller's part), as the calls always did. Main thread only.
*/
#ifndef PLIX_OBJECTS_GRAPHICS_QD_H
#define PLIX_OBJECTS_GRAPHICS_QD_H

#include "graphics/context/jgraphics_context.h"
#include "graphics/paths/jpath.h"

PLIX_EXTERN_C_BEGIN

/* Integer rectangles (top, left, bottom, right), double rectangles, 16-bit colours. */
typedef struct _qd_rect {
    int16_t top, left, bottom, right;
} Rect;

typedef struct _qd_trect {
    double x, y, width, height;
} TRect;

typedef struct _qd_rgbcolor {
    uint16_t red, green, blue;
} RGBColor;

enum { QD_SHAPE_NONE = 0, QD_SHAPE_POLY = 1, QD_SHAPE_RGN = 2 };

typedef struct _qd {
    object q_ob;
    double q_penx, q_peny;
    t_jgraphics *q_g;
    t_jrgba q_fore, q_back;
    double q_penwidth, q_penheight;
    int16_t q_shape;
    void *q_reserved[3];
    int16_t q_reserved16[3];
    t_jrgba q_op;
} t_qd;

void qd_initclass(void);
t_qd *qd_new(t_jgraphics *g);
void qd_initialize(t_qd *x, t_jgraphics *g);
void qd_copystate(t_qd *dst, const t_qd *src);
void qd_PenNormal(t_qd *x);
void qd_PenSize(t_qd *x, double width, double height);
void qd_GetPenLoc(t_qd *x, double *px, double *py);

void qd_SetForeJColor(t_qd *x, const t_jrgba *c);
void qd_SetBackJColor(t_qd *x, const t_jrgba *c);
void qd_SetOpJColor(t_qd *x, const t_jrgba *c);
void qd_GetForeJColor(t_qd *x, t_jrgba *c);
void qd_GetBackJColor(t_qd *x, t_jrgba *c);
void qd_GetOpJColor(t_qd *x, t_jrgba *c);
void qd_RGBForeColor(t_qd *x, const RGBColor *c);
void qd_RGBBackColor(t_qd *x, const RGBColor *c);
void qd_OpColor(t_qd *x, const RGBColor *c);
void qd_GetForeColor(t_qd *x, RGBColor *c);
void qd_GetBackColor(t_qd *x, RGBColor *c);
void qd_GetPortOpColor(t_qd *x, RGBColor *c);
void qd_RGBColorToJRGBA(const RGBColor *in, t_jrgba *out);
void qd_JRGBAToRGBColor(const t_jrgba *in, RGBColor *out);
void qd_BoxcolorIndexForeColor(t_qd *x, long index);
void qd_Black(t_qd *x);
void qd_White(t_qd *x);

void qd_SetCPixel(t_jsurface *s, int32_t x, int32_t y, const RGBColor *c);
void qd_GetCPixel(t_jsurface *s, double x, double y, RGBColor *c);

void qd_MoveTo(t_qd *x, double px, double py);
void qd_Move(t_qd *x, double dx, double dy);
void qd_LineTo(t_qd *x, double px, double py);
void qd_Line(t_qd *x, double dx, double dy);
void qd_LineSegment(t_qd *x, double x1, double y1, double x2, double y2);

void qd_SetRect(Rect *r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void qd_InsetRect(Rect *r, int32_t dx, int32_t dy);
void qd_OffsetRect(Rect *r, int32_t dx, int32_t dy);
void qd_InsetTRect(TRect *r, double dx, double dy);
void qd_OffsetTRect(TRect *r, double dx, double dy);
long qd_EqualTRect(const TRect *a, const TRect *b);
long qd_TPtInTRect(const TRect *r, double px, double py);
void qd_TRectToRect(const TRect *in, Rect *out);
void qd_RectToTRect(const Rect *in, TRect *out);
void qd_TRectToRectZero(const TRect *in, Rect *out);

void qd_PaintTRect(t_qd *x, const TRect *r);
void qd_PaintRect(t_qd *x, const Rect *r);
void qd_EraseRect(t_qd *x, const Rect *r);
void qd_FrameRect(t_qd *x, const Rect *r);
void qd_PaintOval(t_qd *x, const Rect *r);
void qd_FrameOval(t_qd *x, const Rect *r);
void qd_PaintArc(t_qd *x, const Rect *r, double start, double arc);
void qd_FrameArc(t_qd *x, const Rect *r, double start, double arc);
void qd_PaintRoundRect(t_qd *x, const Rect *r, int32_t ovalwidth, int32_t ovalheight);
void qd_FrameRoundRect(t_qd *x, const Rect *r, int32_t ovalwidth, int32_t ovalheight);

void qd_OpenPoly(t_qd *x);
t_jpath *qd_ClosePoly(t_qd *x);   /* the caller's; null unless a polygon was open */
void qd_PaintPoly(t_qd *x, t_jpath *p);
void qd_FramePoly(t_qd *x, t_jpath *p);
void qd_KillPoly(t_qd *x, t_jpath *p);
void qd_OpenRgn(t_qd *x);
t_jpath *qd_CloseRgn(t_qd *x);    /* the caller's; null unless a region was open */
void qd_PaintRgn(t_qd *x, t_jpath *p);
void qd_FrameRgn(t_qd *x, t_jpath *p);
void qd_DisposeRgn(t_qd *x, t_jpath *p);

PLIX_EXTERN_C_END

#endif
