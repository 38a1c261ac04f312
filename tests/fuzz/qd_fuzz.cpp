// The legacy pen layer driven by bytes: each call is an operation byte and four signed 16-bit values (pen
// positions, rectangle edges, sizes, colour components, angles), on a port over a small image. Recorded
// polygons and regions go to a pool the paint, frame and kill calls take from. Nothing may crash or leak, and
// the shape mode stays 0, 1 or 2.
#include "fuzz_support.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/surface/jsurface.h"
#include "kernel/objects/object.h"
#include "objects/graphics/qd.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Setup runs once per process, so the class is registered before the first input, and each input
// then builds its own surface, context and object and shares nothing with the next. The input is
// consumed as fixed-size records, one operation each, with the shape mode checked after every one.
// Paths handed back by the closing calls belong to the pool until a kill call takes them or the
// final loop disposes of them.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    qd_initclass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bounds one run to 455 operations, since 4096 / 9 leaves one byte over.
    if (size > 4096)
        return 0;
    t_jsurface *s = jgraphics_image_surface_create(0, 48, 32);
    t_jgraphics *g = jgraphics_create(s);
    t_qd *q = qd_new(g);
    FUZZ_CHECK(q != nullptr);
    std::vector<t_jpath *> paths;
    // Taking removes the path from the pool before it is killed, so no later operation or the
    // final loop can touch it again.
    auto take = [&](int16_t v) -> t_jpath * {
        if (paths.empty())
            return nullptr;
        // The unsigned cast keeps the index in range: -1 becomes 65535, which with 4 paths picks
        // index 3.
        const size_t i = (size_t)(uint16_t)v % paths.size();
        t_jpath *p = paths[i];
        paths.erase(paths.begin() + (long)i);
        return p;
    };
    auto peek = [&](int16_t v) -> t_jpath * { return paths.empty() ? nullptr : paths[(size_t)(uint16_t)v % paths.size()]; };
    // A tail shorter than nine bytes is ignored.
    for (size_t at = 0; at + 9 <= size; at += 9) {
        const uint8_t op = data[at];
        int16_t v[4];
        // Copied because the values start at an odd offset in every other record and may be
        // misaligned.
        std::memcpy(v, data + at + 1, sizeof v);
        Rect r;
        // The remainder keeps its sign, so edges run from -63 to 63 and rectangles may be inverted
        // or off the image.
        qd_SetRect(&r, v[0] % 64, v[1] % 64, v[2] % 64, v[3] % 64);
        const TRect t = {v[0] / 8.0, v[1] / 8.0, v[2] / 8.0, v[3] / 8.0};
        const RGBColor c = {(uint16_t)v[0], (uint16_t)v[1], (uint16_t)v[2]};
        switch (op % 32) {
        case 0: qd_MoveTo(q, v[0] / 4.0, v[1] / 4.0); break;
        case 1: qd_Move(q, v[0] / 4.0, v[1] / 4.0); break;
        case 2: qd_LineTo(q, v[0] / 4.0, v[1] / 4.0); break;
        case 3: qd_Line(q, v[0] / 4.0, v[1] / 4.0); break;
        case 4: qd_LineSegment(q, v[0] / 4.0, v[1] / 4.0, v[2] / 4.0, v[3] / 4.0); break;
        case 5: qd_PenSize(q, (v[0] % 16) / 2.0, (v[1] % 16) / 2.0); break;
        case 6: qd_RGBForeColor(q, &c); break;
        case 7: qd_RGBBackColor(q, &c); break;
        case 8: qd_BoxcolorIndexForeColor(q, v[0]); break;
        case 9: qd_PaintRect(q, &r); break;
        case 10: qd_EraseRect(q, &r); break;
        case 11: qd_FrameRect(q, &r); break;
        case 12: qd_PaintOval(q, &r); break;
        case 13: qd_FrameOval(q, &r); break;
        // The last two values serve twice: 400 gives a rectangle value of 16 but stays 400 as an
        // angle.
        case 14: qd_PaintArc(q, &r, v[2], v[3]); break;
        case 15: qd_FrameArc(q, &r, v[2], v[3]); break;
        case 16: qd_PaintRoundRect(q, &r, v[2] % 32, v[3] % 32); break;
        case 17: qd_FrameRoundRect(q, &r, v[2] % 32, v[3] % 32); break;
        case 18: qd_PaintTRect(q, &t); break;
        case 19: qd_OpenPoly(q); break;
        case 20: qd_OpenRgn(q); break;
        case 21:
            if (t_jpath *p = qd_ClosePoly(q))
                paths.push_back(p);
            break;
        case 22:
            // Regions share the pool with polygons, so either kind can reach any of the calls
            // below.
            if (t_jpath *p = qd_CloseRgn(q))
                paths.push_back(p);
            break;
        case 23: if (t_jpath *p = peek(v[0])) qd_PaintPoly(q, p); break;
        case 24: if (t_jpath *p = peek(v[0])) qd_FramePoly(q, p); break;
        case 25: if (t_jpath *p = peek(v[0])) qd_FrameRgn(q, p); break;
        case 26: if (t_jpath *p = take(v[0])) qd_KillPoly(q, p); break;
        case 27: qd_SetCPixel(s, v[0] % 64, v[1] % 64, &c); break;
        case 28: {
            RGBColor out;
            qd_GetCPixel(s, v[0] / 3.0, v[1] / 3.0, &out);
            break;
        }
        case 29: {
            Rect o;
            qd_TRectToRect(&t, &o);
            qd_InsetRect(&o, v[2], v[3]);
            qd_OffsetRect(&o, v[3], v[2]);
            break;
        }
        case 30: qd_initialize(q, g); break;
        default: qd_White(q); break;
        }
        FUZZ_CHECK(q->q_shape >= 0 && q->q_shape <= 2);
    }
    for (t_jpath *p : paths)
        qd_DisposeRgn(q, p);
    // Released in reverse order of creation, as the object was made on the context and the context
    // on the surface.
    object_free(q);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    fuzz_drain_posts();
    return 0;
}
