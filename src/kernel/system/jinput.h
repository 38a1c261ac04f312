/*
** Mouse, displays and keyboard as plug-ins see them: the kernel's modifier bits, negative key codes for the
** special keys, cursor kinds by number, and the jmouse_/jmonitor_/jkeyboard_ calls. The kernel owns the
** encodings and the calls; the user interface answers them through the input seam, filled at its start-up.
** Rectangles are four doubles (x, y, width, height); an out rectangle is always cleared before it is filled,
** and a display index out of range is refused (all-zero rectangle, scale 1, an error naming the index).
*/
#ifndef PLIX_KERNEL_SYSTEM_JINPUT_H
#define PLIX_KERNEL_SYSTEM_JINPUT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Modifier bits. */
enum {
    PLIX_MOD_COMMAND = 1,       /* Ctrl on Linux */
    PLIX_MOD_SHIFT = 2,
    PLIX_MOD_CONTROL = 4,       /* never set by a key on Linux: Ctrl is the command key */
    PLIX_MOD_OPTION = 8,        /* Alt */
    PLIX_MOD_LEFTBUTTON = 16,
    PLIX_MOD_RIGHTBUTTON = 32,
    PLIX_MOD_MIDDLEBUTTON = 64,
    PLIX_MOD_POPUPMENU = 128,   /* the contextual click: the right button on Linux */
    PLIX_MOD_LIBRARYFLAG = 256, /* the GUI library's modifier flag 128, carried through one way */
    PLIX_MOD_ADDED = 512        /* added when the caller asks for it; never converted back */
};

/* Key codes of the special keys (letters travel as 'a' to 'z', other printable characters as themselves). */
enum {
    PLIX_KEY_SPACE = -2,
    PLIX_KEY_ESCAPE = -3,
    PLIX_KEY_RETURN = -4,
    PLIX_KEY_TAB = -5,
    PLIX_KEY_DELETE = -6,       /* forward delete */
    PLIX_KEY_BACKSPACE = -7,
    PLIX_KEY_INSERT = -8,
    PLIX_KEY_UPARROW = -9,
    PLIX_KEY_DOWNARROW = -10,
    PLIX_KEY_LEFTARROW = -11,
    PLIX_KEY_RIGHTARROW = -12,
    PLIX_KEY_PAGEUP = -13,
    PLIX_KEY_PAGEDOWN = -14,
    PLIX_KEY_HOME = -15,
    PLIX_KEY_END = -16,
    PLIX_KEY_F1 = -17,          /* F1 to F16 are -17 to -32 */
    PLIX_KEY_F12 = -28,
    PLIX_KEY_F16 = -32,
    PLIX_KEY_NUMPAD0 = -33,     /* number pad 0 to 9 are -33 to -42 */
    PLIX_KEY_NUMPAD9 = -42,
    PLIX_KEY_NUMPADADD = -43,
    PLIX_KEY_NUMPADSUBTRACT = -44,
    PLIX_KEY_NUMPADMULTIPLY = -45,
    PLIX_KEY_NUMPADDIVIDE = -46,
    PLIX_KEY_NUMPADSEPARATOR = -47,
    PLIX_KEY_NUMPADDECIMALPOINT = -48,
    PLIX_KEY_NUMPADEQUALS = -49,
    PLIX_KEY_NUMPADDELETE = -50,
    PLIX_KEY_PLAY = -51,
    PLIX_KEY_STOP = -52,
    PLIX_KEY_FASTFORWARD = -53,
    PLIX_KEY_REWIND = -54
};

/* The characters navigation keys give. */
enum {
    PLIX_CHAR_HOME = 1,
    PLIX_CHAR_END = 4,
    PLIX_CHAR_PAGEUP = 11,
    PLIX_CHAR_PAGEDOWN = 12,
    PLIX_CHAR_FUNCTIONKEY = 16, /* F1 to F12 */
    PLIX_CHAR_LEFTARROW = 28,
    PLIX_CHAR_RIGHTARROW = 29,
    PLIX_CHAR_UPARROW = 30,
    PLIX_CHAR_DOWNARROW = 31,
    PLIX_CHAR_DELETE = 127
};

/* Cursor kinds of jmouse_setcursor; any other value is the arrow. */
typedef enum {
    PLIX_CURSOR_NONE = 0,
    PLIX_CURSOR_ARROW = 1,
    PLIX_CURSOR_WAIT = 2,
    PLIX_CURSOR_IBEAM = 3,
    PLIX_CURSOR_CROSSHAIR = 4,
    PLIX_CURSOR_COPYING = 5,
    PLIX_CURSOR_POINTINGHAND = 6,
    PLIX_CURSOR_DRAGGINGHAND = 7,
    PLIX_CURSOR_RESIZE_LEFTRIGHT = 8,
    PLIX_CURSOR_RESIZE_UPDOWN = 9,
    PLIX_CURSOR_RESIZE_FOURWAY = 10,
    PLIX_CURSOR_RESIZE_TOPEDGE = 11,
    PLIX_CURSOR_RESIZE_BOTTOMEDGE = 12,
    PLIX_CURSOR_RESIZE_LEFTEDGE = 13,
    PLIX_CURSOR_RESIZE_RIGHTEDGE = 14,
    PLIX_CURSOR_RESIZE_TOPLEFTCORNER = 15,
    PLIX_CURSOR_RESIZE_TOPRIGHTCORNER = 16,
    PLIX_CURSOR_RESIZE_BOTTOMLEFTCORNER = 17,
    PLIX_CURSOR_RESIZE_BOTTOMRIGHTCORNER = 18
} t_jmouse_cursortype;

/* The bytes of an out rectangle (the drawing layer's t_rect, four doubles; it asserts the same size). */
#define PLIX_RECT_BYTES (4 * sizeof(double))

struct _rect;
struct _jsurface;

/* The keyboard and buttons held now, as modifier bits (never PLIX_MOD_ADDED). */
long jkeyboard_getcurrentmodifiers(void);

/* The mouse pointer, in whole screen pixels; either out pointer may be null. */
void jmouse_getposition_global(int *x, int *y);
void jmouse_setposition_global(int x, int y);
/* A point on the view's canvas, or relative to the box's rectangle in the view; nothing for a null view. */
void jmouse_setposition_view(struct object *patcherview, double cx, double cy);
void jmouse_setposition_box(struct object *patcherview, struct object *box, double bx, double by);
/* The cursor of the box's component in the view (every view of its patcher when view is null), or of the
   view's content when box is null; nothing when both are null. */
void jmouse_setcursor(struct object *patcherview, struct object *box, t_jmouse_cursortype type);
void jmouse_setcursor_surface(struct object *patcherview, struct object *box, struct _jsurface *surface,
                              int xhotspot, int yhotspot);

/* Displays: those with a non-empty user area, in the GUI library's order. userarea non-zero: the area
   without panels and docks. */
long jmonitor_getnumdisplays(void);
void jmonitor_getdisplayrect(long userarea, long displayindex, struct _rect *rect);
void jmonitor_getdisplayrect_forpoint(long userarea, struct _rect *rect, double x, double y);
void jmonitor_getdisplayrect_foralldisplays(long userarea, struct _rect *rect);
double jmonitor_getdisplayscalefactor(long displayindex);
double jmonitor_getdisplayscalefactor_forpoint(double x, double y);

/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct input_seams {
    /* the modifier bits of the keys and buttons held now. Empty: none. */
    long (*getcurrentmodifiers)(void);
    /* the pointer on the screen (both out pointers valid). Empty: 0, 0. */
    void (*getmouseposition)(int *x, int *y);
    /* moves the pointer to the screen point. Empty: nothing. */
    void (*setmouseposition)(int x, int y);
    /* moves the pointer to the point of the view's canvas (view not null). Empty: nothing. */
    void (*setmouseposition_view)(struct object *view, double cx, double cy);
    /* moves the pointer to the point relative to the box's rectangle in the view (view not null). Empty: nothing. */
    void (*setmouseposition_box)(struct object *view, struct object *box, double bx, double by);
    /* the cursor kind for the box's or the view's component (one of them not null). Empty: nothing. */
    void (*setcursor)(struct object *view, struct object *box, long kind);
    /* a cursor made from the surface's image (one of view and box not null). Empty: nothing. */
    void (*setcursor_surface)(struct object *view, struct object *box, struct _jsurface *surface, int hx, int hy);
    /* the displays with a non-empty user area. Empty: none. */
    long (*numdisplays)(void);
    /* the rectangle of display index (in range; rect cleared). Empty: left clear. */
    void (*displayrect)(long userarea, long index, struct _rect *rect);
    /* the rectangle of the display holding the point, or the nearest (rect cleared). Empty: left clear. */
    void (*displayrect_forpoint)(long userarea, struct _rect *rect, double x, double y);
    /* the bounds of all displays (rect cleared). Empty: left clear. */
    void (*displayrect_all)(long userarea, struct _rect *rect);
    /* the scale factor of display index (in range). Empty: 1. */
    double (*scalefactor)(long index);
    /* the scale factor of the display holding the point, or the nearest. Empty: 1. */
    double (*scalefactor_forpoint)(double x, double y);
} input_seams;
extern const input_seams g_input_seams_defaults;
extern input_seams g_input_seams;

PLIX_EXTERN_C_END

#endif
