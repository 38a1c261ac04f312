/*
** The data tree: a hierarchy of items shown inside a box, in every patcher view where the box shows, on the
** GUI library's tree. The tree object ("jdatatree") holds its owner's callbacks, which supply each item's
** text, colour, style and openability and hear clicks, double-clicks, selection and opening; the item object
** ("jdatatreeitem") holds a name and the owner's data. Each view gets its own component (DataTreeComponent)
** and a fresh item hierarchy the owner hands in through its populate callback.
** Ownership: a component owns its root on-screen item, a parent on-screen item its sub-items, and each
** on-screen item its kernel item (freed with it). The tree object listens to its root item and forgets it
** when it goes; it owns neither the root nor the component. Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_JDATATREE_H
#define PLIX_UI_DATAVIEW_TREE_JDATATREE_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class DataTreeComponent;
class DataTreeItemComponent;

/* Font style flags (0 plain, 1 bold, 2 italic, 4 underlined) and justification flags (1 left, 2 right,
   4 horizontally centred, 8 top, 16 bottom, 32 vertically centred), as the GUI library numbers them. */
typedef int32_t DATATREEITEM_STYLE;
typedef int32_t DATATREEITEM_ALIGN;

typedef struct _jdatatreeitem {
    object d_ob;
    symbol *d_name;                    /* the default text */
    void *d_data;                      /* the owner's */
    DataTreeItemComponent *d_onscreen; /* made with it; owns it; null once it has gone */
} t_jdatatreeitem;

struct _jdatatree;
typedef void (*t_datatree_openclose_cb)(struct _jdatatree *, t_jdatatreeitem *, unsigned char open);
typedef void (*t_datatree_click_cb)(struct _jdatatree *, t_jdatatreeitem *, int x, int y);
typedef void (*t_datatree_select_cb)(struct _jdatatree *, t_jdatatreeitem *, unsigned char selected);
/* text: a block from sysmem_newptr that the item frees after drawing (null: the item's name) */
typedef void (*t_datatree_gettext_cb)(struct _jdatatree *, t_jdatatreeitem *, char **text, long *length);
typedef void (*t_datatree_gettextstyle_cb)(struct _jdatatree *, t_jdatatreeitem *, DATATREEITEM_STYLE *,
                                           DATATREEITEM_ALIGN *);
typedef void (*t_datatree_gettextcolor_cb)(struct _jdatatree *, t_jdatatreeitem *, t_jrgba *);
typedef void (*t_datatree_subitems_cb)(struct _jdatatree *, t_jdatatreeitem *, unsigned char *has);
typedef void (*t_datatree_reserved_cb)(void);
/* The owner's item hierarchy for a new view: a new root item, or null for none. */
typedef t_jdatatreeitem *(*t_datatree_populate_cb)(struct _jdatatree *);

/* The callbacks, in the order they are copied into a component. */
typedef struct _jdatatree_callbacks {
    t_datatree_openclose_cb onopenclose;
    t_datatree_click_cb onclick;
    t_datatree_click_cb ondblclick;
    t_datatree_select_cb onselect;
    t_datatree_reserved_cb reserved;  /* always null; copied, never called */
    t_datatree_gettext_cb ongettext;
    t_datatree_gettextstyle_cb ongettextstyle;
    t_datatree_gettextcolor_cb ongettextcolor;
    t_datatree_subitems_cb onsubitems;
} t_jdatatree_callbacks;

typedef struct _jdatatree {
    object d_ob;
    object *d_owner;             /* the box that owns the tree (set by the owner) */
    t_jdatatreeitem *d_root;     /* listened to; not owned */
    t_jdatatree_callbacks d_cb;
    t_datatree_populate_cb d_populate;
    /* the component of the most recent view, forgotten by itself when the view deletes it */
    juce::Component::SafePointer<juce::Component> *d_component;
} t_jdatatree;

PLIX_EXTERN_C_BEGIN

/* Registers "jdatatreeitem", "jdatatree" (nobox) and the box class "jdatatreetest". Once; main thread. */
void jdatatree_initclass(void);

/* A new item with that name and data and its on-screen item (lines drawn to its sub-items). Put it in a
   hierarchy with jdatatreeitem_addsubitem; the on-screen item then owns it. */
t_jdatatreeitem *jdatatreeitem_new(symbol *name, void *data);
/* Adds child's on-screen item at the end of parent's. -1 when either has no on-screen item. */
t_plixerr jdatatreeitem_addsubitem(t_jdatatreeitem *parent, t_jdatatreeitem *child);

t_jdatatree *jdatatree_new(void);
/* Stores a callback set (copied into the component when one exists). */
void jdatatree_setcallbacks(t_jdatatree *x, const t_jdatatree_callbacks *cb);
/* Binds the tree to a new patcher view: a component handed to the view inside the owner box, the owner's
   fresh hierarchy as its root, the callbacks copied. Nothing without an owner box or when the view does not
   take the component. */
void jdatatree_patchervis(t_jdatatree *x, object *view);
/* The component's root := the item's on-screen item; without a component nothing, without an item (or its
   on-screen item) no root. A different root the component showed before is deleted with its hierarchy. */
void jdatatree_setrootitem(t_jdatatree *x, t_jdatatreeitem *item);
/* The view of the most recent component goes: stops listening to the root, forgets root and component. */
void jdatatree_forgetview(t_jdatatree *x);
/* The component of the most recent view, or null once it has gone. */
DataTreeComponent *jdatatree_getcomponent(t_jdatatree *x);

PLIX_EXTERN_C_END

#endif
