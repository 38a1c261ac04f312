/*
** A patcher view as pictures (see patcherview_image.h): the canvas snapshot taken at another zoom, with the
** view's zoom, scroll position and selection put back before anything else may run; the export scale, which
** keeps the pixels and the resolution the file records in step; and the PNG export the application object's
** "exportimage" reaches through its seam. Main thread only.
*/
#include "ui/patcherview/view/patcherview_image.h"

#include "ui/patcherview/view/patcherview_private.h"

#include "app/appobject/appobject.h"
#include "app/appobject/dialogsuppress.h"
#include "app/prefs/prefs.h"
#include "files/dialogs/dialogfolders.h"
#include "files/files.h"
#include "graphics/images/jimage.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/content/PatcherContentComponent.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const double kImageDotsPerZoom = 72.0;   // 72 dots per inch is zoom 1
const double kBoxImageZoom = 4.0;
const t_fourcc kImagePngType = PLIX_FOURCC('P', 'N', 'G', ' ');
const t_fourcc kImageDialogKey = PLIX_FOURCC('e', 'x', 'p', 'i');   // the folder export dialogs remember

// The view's zoom and scroll position, put back when it goes out of scope.
class ImageViewKeeper {
public:
    ImageViewKeeper(t_patcherview *view, PatcherComponent &c) : x(view), canvas(c), zoom(c.getZoomFactor())
    {
        if (auto *vp = canvas.getViewport()) {
            viewX = vp->getViewPositionX();
            viewY = vp->getViewPositionY();
        }
    }
    ~ImageViewKeeper()
    {
        if (std::fabs(canvas.getZoomFactor() - zoom) > 1e-9)
            object_attr_setfloat(x, gensym("zoomfactor"), zoom);
        if (auto *vp = canvas.getViewport()) {
            if (vp->getViewPositionX() != viewX || vp->getViewPositionY() != viewY)
                vp->setViewPosition(viewX, viewY);
            canvas.updateSizingHandlesInView();
        }
        assert(std::fabs(canvas.getZoomFactor() - zoom) < 1e-6);
    }
    ImageViewKeeper(const ImageViewKeeper &) = delete;
    ImageViewKeeper &operator=(const ImageViewKeeper &) = delete;

    // Sets the zoom through the view's attribute, as any observer expects it; false when refused.
    bool zoomTo(double z)
    {
        if (std::fabs(canvas.getZoomFactor() - z) <= 1e-9)
            return true;
        object_attr_setfloat(x, gensym("zoomfactor"), z);
        // A zoom this near 1 is taken as 1.
        const double now = canvas.getZoomFactor();
        return std::fabs(now - z) < 1e-6 || (z > 0.995 && z < 1.005 && now == 1.0);
    }

private:
    t_patcherview *x;
    PatcherComponent &canvas;
    double zoom;
    int viewX = 0, viewY = 0;
};

// The canvas area the whole canvas covers at any zoom: the content now, and the canvas's own size taken as
// canvas units, which the content's extent never falls below.
juce::Rectangle<double> image_wholecanvas(PatcherComponent &canvas)
{
    juce::Rectangle<double> r(0, 0, canvas.getWidth(), canvas.getHeight());
    if (auto *content = canvas.getContentComponent()) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        canvas.componentPositionToCanvas(content, 0, 0, x0, y0);
        canvas.componentPositionToCanvas(content, content->getWidth(), content->getHeight(), x1, y1);
        r = r.getUnion(juce::Rectangle<double>(x0, y0, x1 - x0, y1 - y0));
    }
    return r;
}

// The save dialog of an export, proposing name: it starts in the folder the key 'expi' remembers, else in
// *path, and remembers the folder chosen. 0 with name and *path of the place chosen; a cancelled or suppressed
// dialog answers non-zero and leaves *path alone.
short image_savedialog(char *name, short *path)
{
    if (g_plix_testing_dialogsuppress)
        return -1;
    short start = *path, remembered = 0;
    if (fileutils_getdialogpath(kImageDialogKey, &remembered) == 0 && remembered != 0)
        start = remembered;
    t_fourcc type = kImagePngType;
    short chosen = start;
    const short r =
        g_patcherview_imageseams.savedialog(kImageDialogKey, start, name, &chosen, &type, &kImagePngType, 1);
    if (r == 0)
        *path = chosen;
    return r;
}

} // namespace

PatcherExportScale patcherview_exportscale(long dpi, double width, double height)
{
    dpi = std::max(dpi, 1L);
    PatcherExportScale s{(double)dpi / kImageDotsPerZoom, dpi};
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return s;
    // At least one pixel a side: a smaller zoom draws nothing at all.
    const double floorZoom = 1.0 / std::min(width, height);
    if (s.zoom < floorZoom) {
        s.dpi = (long)std::ceil(floorZoom * kImageDotsPerZoom - 1e-9);
        s.zoom = (double)s.dpi / kImageDotsPerZoom;
    }
    // Within the surface limit, with a pixel more a side for the rounding of the area's edges: the largest z
    // with (w z + 1)(h z + 1) <= limit, and no side beyond the world.
    const double limit = (double)PatcherComponent::maxSnapshotPixels;
    const double a = width * height, b = width + height, c = 1.0 - limit;
    double cap = (-b + std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a);
    cap = std::min({cap, (double)PatcherComponent::worldSize / width, (double)PatcherComponent::worldSize / height});
    if (s.zoom > cap) {
        // The nearest whole resolution below the cap; under one dot per inch the cap itself (recorded as 1).
        const double capDpi = std::floor(cap * kImageDotsPerZoom);
        s.dpi = std::max(1L, (long)capDpi);
        s.zoom = capDpi >= 1.0 ? capDpi / kImageDotsPerZoom : cap;
    }
    assert(s.zoom > 0 && s.dpi >= 1);
    return s;
}

PLIX_EXTERN_C_BEGIN

t_jsurface *patcherview_dogetimage_ex(t_patcherview *x, const t_rect *rect, long selectedonly, long nofade,
                                      double zoom)
{
    assert(systhread_ismainthread());
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas)
        return nullptr;
    juce::Image image;
    {
        ImageViewKeeper keep(x, *canvas);
        if (!keep.zoomTo(zoom))
            return nullptr;   // the zoom said why
        juce::Rectangle<double> area;
        if (rect && rect->width > 0 && rect->height > 0)
            area = juce::Rectangle<double>(rect->x, rect->y, rect->width, rect->height);
        image = canvas->createPatcherSnapshot(&area, selectedonly != 0, nofade != 0);
    }
    return image.isValid() ? jgraphics_image_surface_create_from_juce_image(image) : nullptr;
}

t_jsurface *patcherview_getimage(t_patcherview *x, const t_rect *rect)
{
    return patcherview_dogetimage_ex(x, rect, 0, 0, 1.0);
}

t_jsurface *patcherview_getzoomedimage(t_patcherview *x, const t_rect *rect, const double *zoom)
{
    return patcherview_dogetimage_ex(x, rect, 0, 0, zoom ? *zoom : 1.0);
}

t_jsurface *patcherview_getboximage(t_patcherview *x, t_jbox *box, const t_rect *rect)
{
    assert(systhread_ismainthread());
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas)
        return nullptr;
    juce::Image image;
    {
        ImageViewKeeper keep(x, *canvas);
        if (!keep.zoomTo(kBoxImageZoom))
            return nullptr;
        PatcherCanvasBox *component = box ? canvas->boxComponentFromBox(box) : nullptr;
        if (component) {
            // No selection frame in the picture.
            auto &selected = canvas->getSelectedBoxes();
            const std::vector<void *> kept = selected.getObjects();
            selected.deselectAll();
            const int m = component->getMarginForScreen();
            const int w = rect ? (int)std::lround(kBoxImageZoom * rect->width) : 0;
            const int h = rect ? (int)std::lround(kBoxImageZoom * rect->height) : 0;
            if (w > 0 && h > 0 && (juce::int64)w * h <= PatcherComponent::maxSnapshotPixels) {
                boxlayer_beginsnapshot();   // nothing of zoom 4 kept for the box
                image = component->createComponentSnapshot({m, m, w, h}, false, 1.0f);
                boxlayer_endsnapshot();
            } else {
                error("getboximage: refused an image of %d x %d pixels", w, h);
            }
            selected.setSelectedObjects(kept);
        }
    }
    return image.isValid() ? jgraphics_image_surface_create_from_juce_image(image) : nullptr;
}

t_jsurface *patcherview_getexportimagesurface_ex(t_patcherview *x, long dpi, long count, atom *boxes,
                                                 long selectedonly, long nofade, const t_rect *rect,
                                                 long *rendered)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || !x->v_patcher)
        return nullptr;
    if (dpi < 1)
        dpi = (long)preferences_getlong("export_dpi");
    if (dpi < 1)
        dpi = (long)kImageDotsPerZoom;   // no usable preference: the screen's own resolution
    t_rect r = rect ? *rect : t_rect{0, 0, 0, 0};
    if (r.width <= 0 || r.height <= 0) {
        r = {0, 0, 0, 0};
        if (count > 0 && boxes) {
            jpatcher_boxspan(x->v_patcher, (object *)x, count, boxes, &r);
            selectedonly = 0;
        } else {
            long ac = 0;
            atom *av = nullptr;
            object_attr_getvalueof(x, csym_selectedboxes, &ac, &av);
            if (ac > 0 && av)
                jpatcher_boxspan(x->v_patcher, (object *)x, ac, av, &r);
            if (av)
                sysmem_freeptr(av);
        }
    }
    juce::Rectangle<double> extent(r.x, r.y, r.width, r.height);
    if (!(r.width > 0 && r.height > 0)) {
        r = {0, 0, 0, 0};
        extent = image_wholecanvas(*canvas);
    }
    const PatcherExportScale scale = patcherview_exportscale(dpi, extent.getWidth(), extent.getHeight());
    if (rendered)
        *rendered = scale.dpi;
    return patcherview_dogetimage_ex(x, &r, selectedonly, nofade, scale.zoom);
}

long patcherview_doexportimage(t_patcherview *x, symbol *filename, long dpi, long, const t_rect *rect)
{
    assert(systhread_ismainthread());
    if (!x || !x->v_patcher)
        return -1;
    if (dpi <= 0)
        dpi = (long)preferences_getlong("export_dpi");
    t_linklist *list = x->v_patcher->p_boxes;
    if (!list || linklist_getsize(list) == 0) {
        post("export image: nothing to do since patcher is empty");
        return -1;
    }
    long rendered = 0;
    t_jsurface *surface = patcherview_getexportimagesurface_ex(x, dpi, 0, nullptr, 0, 0, rect, &rendered);
    if (!surface) {
        object_error((object *)x, "export image: nothing could be drawn of the patcher");
        return -1;
    }
    char name[MAX_PATH_CHARS];
    short path = 0;
    if (filename && filename->s_name[0]) {
        // A name too long is refused: a shortened one would write to another file.
        if (std::strlen(filename->s_name) >= MAX_PATH_CHARS ||
            path_frompotentialpathname(filename->s_name, &path, name) != 0) {
            object_error((object *)x, "export image: can't write to %s", filename->s_name);
            jgraphics_surface_destroy(surface);
            return -1;
        }
    } else {
        const symbol *pname = x->v_patcher->p_name;
        std::snprintf(name, MAX_FILENAME_CHARS, "%s.png", pname && pname->s_name[0] ? pname->s_name : "Untitled");
        path = (short)x->v_patcher->p_path;
        if (image_savedialog(name, &path) != 0) {
            jgraphics_surface_destroy(surface);
            return -1;   // cancelled: nothing to say
        }
    }
    const long err = jgraphics_image_surface_writepng(surface, name, path, rendered);
    jgraphics_surface_destroy(surface);
    return err;
}

void patcherview_image_fillseams(void)
{
    g_appobject_seams.view_exportimage = [](object *view, symbol *filename, long dpi, double x, double y,
                                            double width, double height) {
        const t_rect r = {x, y, width, height};
        patcherview_doexportimage((t_patcherview *)view, filename, dpi, 0, &r);
    };
}

PLIX_EXTERN_C_END
