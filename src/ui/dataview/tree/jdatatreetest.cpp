/*
** The data tree's test box (see jdatatreetest.h).
*/
#include "ui/dataview/tree/jdatatreetest.h"

#include "files/files.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/tree/DataTreeComponent.h"
#include "ui/dataview/tree/jdatatree.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace {

// Shows a folder's contents as a data tree and posts what the tree calls back. When a view
// appears, jdatatreetest_newpatcherview binds the tree to it; the tree then calls
// jdatatreetest_populate, which walks the disk and makes an item with a record per entry. The box
// listens to the items below the root and frees their records as they go. Because that needs a
// living box, jdatatreetest_free empties the components in shown before it frees the tree and the
// box.
typedef struct _jdatatreetest {
    t_jbox b;
    t_jdatatree *tree;
    t_outlet *outlet;
    // Part of the box, not allocated: the root items of all its views point here, so it must never
    // go to sysmem_freeptr.
    t_jdatatreetest_record root;
    // every component made for a view, so that the items still shown go before the box that hears of them
    std::vector<juce::Component::SafePointer<DataTreeComponent>> *shown;
} t_jdatatreetest;

plixclass *s_jdatatreetest_class;

// Gives an empty text rather than null, so the callers can print and measure it directly.
const char *nameof(t_jdatatreeitem *item)
{
    return item && item->d_name ? item->d_name->s_name : "";
}

t_jdatatreetest_record *recordof(t_jdatatreeitem *item)
{
    return item ? (t_jdatatreetest_record *)item->d_data : nullptr;
}

/* Whether the folder lists at least one entry not beginning with ".". */
bool folder_has_entries(short path)
{
    t_pathfolder *f = path_openfolder(path);
    if (!f)
        return false;
    t_fourcc type = 0;
    char name[MAX_FILENAME_CHARS];
    bool any = false;
    // Stops at the first visible name: a folder with ".a" and "b" gives true after two reads at
    // most, one with ".a" alone gives false at the end.
    while (!any && path_foldernextfile(f, &type, name, 0))
        any = name[0] != '.';
    path_closefolder(f);
    return any;
}

/* ---- callbacks ---- */

void cb_openclose(t_jdatatree *, t_jdatatreeitem *item, unsigned char open)
{
    post("jdatatreetest: openclose callback for %s (%d)", nameof(item), (int)open);
}

void cb_click(t_jdatatree *, t_jdatatreeitem *item, int x, int y)
{
    post("jdatatreetest: click callback for %s (%d %d)", nameof(item), x, y);
}

void cb_dblclick(t_jdatatree *, t_jdatatreeitem *item, int x, int y)
{
    post("jdatatreetest: dblclick callback for %s (%d %d)", nameof(item), x, y);
}

void cb_select(t_jdatatree *, t_jdatatreeitem *item, unsigned char selected)
{
    post("jdatatreetest: select callback for %s (%d)", nameof(item), (int)selected);
}

void cb_gettext(t_jdatatree *, t_jdatatreeitem *, char **, long *)
{
    // No text: the item shows its name.
}

/* Sample colours and styles for a few names, so that a look at the tree shows the callbacks at work. */
void cb_gettextstyle(t_jdatatree *, t_jdatatreeitem *item, DATATREEITEM_STYLE *style, DATATREEITEM_ALIGN *align)
{
    const t_jdatatreetest_record *r = recordof(item);
    // A later match overrides: a folder named "x.json" ends italic, not bold. With no match *style
    // keeps what the caller put there.
    if (r && r->r_folder)
        *style = 1;  // bold
    const char *n = nameof(item);
    const size_t len = std::strlen(n);
    // The length test keeps n + len - 5 inside the name and leaves out a name that is just
    // ".json".
    if (len > 5 && std::strcmp(n + len - 5, ".json") == 0)
        *style = 2;  // italic
    *align = 1 | 32; // left, vertically centred
}

void cb_gettextcolor(t_jdatatree *, t_jdatatreeitem *item, t_jrgba *colour)
{
    const char *n = nameof(item);
    const size_t len = std::strlen(n);
    if (len > 4 && std::strcmp(n + len - 4, ".txt") == 0)
        *colour = t_jrgba{0.1, 0.3, 0.7, 1};
    else if (len > 5 && std::strcmp(n + len - 5, ".json") == 0)
        *colour = t_jrgba{0.6, 0.2, 0.1, 1};
}

void cb_subitems(t_jdatatree *, t_jdatatreeitem *item, unsigned char *has)
{
    // The folder is read afresh at each call, so the answer follows the disk and not the items
    // made earlier. A file, or an item without a record, has none.
    const t_jdatatreetest_record *r = recordof(item);
    post("jdatatreetest: subitem callback for %s", nameof(item));
    *has = r && r->r_folder && folder_has_entries(r->r_path) ? 1 : 0;
}

/* ---- the hierarchy ---- */

t_jdatatreeitem *make_item(t_jdatatreetest *x, char folder, short path, const char *name)
{
    // The record lives as long as its item: it is freed here if no item can be made, otherwise by
    // jdatatreetest_notify when the item goes.
    auto *r = (t_jdatatreetest_record *)sysmem_newptrclear((t_ptr_size)sizeof(t_jdatatreetest_record));
    if (!r)
        return nullptr;
    r->r_folder = folder;
    r->r_path = path;
    r->r_name = gensym(name);
    t_jdatatreeitem *item = jdatatreeitem_new(r->r_name, r);
    if (!item) {
        sysmem_freeptr(r);
        return nullptr;
    }
    // Told when the item goes, to free its record.
    object_attach_byptr_register(x, item, csym_nobox);
    return item;
}

// Depth first. The root folder is read at depth 0 and its subfolders at 1; a folder that would be
// read at JDATATREETEST_MAXDEPTH keeps its item but gets no sub-items. A folder stays open while
// those under it are read.
void dopopulate(t_jdatatreetest *x, t_jdatatreeitem *parent, short path, int depth)
{
    if (depth >= JDATATREETEST_MAXDEPTH)
        return;
    t_pathfolder *f = path_openfolder(path);
    if (!f)
        return;
    t_fourcc type = 0;
    char name[MAX_FILENAME_CHARS];
    while (path_foldernextfile(f, &type, name, 0)) {
        if (name[0] == '.')
            continue;
        short sub = 0;
        // Both tests must hold for a folder. A folder's record then carries its own path sub, a
        // file's the path of the folder it lies in.
        const bool folder = path_getpath(path, name, &sub) == 0 && sub != 0;
        t_jdatatreeitem *item = make_item(x, folder ? 1 : 0, folder ? sub : path, name);
        if (!item)
            continue;
        jdatatreeitem_addsubitem(parent, item);
        if (folder)
            dopopulate(x, item, sub, depth + 1);
    }
    path_closefolder(f);
}

void *jdatatreetest_notify(t_jdatatreetest *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // Items are known by class name, as the box keeps no list of them.
    if (msg == csym_free && sender && object_classname((object *)sender) == gensym("jdatatreeitem")) {
        auto *item = (t_jdatatreeitem *)sender;
        post("jdatatreetest: free called for %s", nameof(item));
        if (t_jdatatreetest_record *r = recordof(item); r && r != &x->root)
            sysmem_freeptr(r);
        // Cleared so that nothing reads the freed record through an item on its way out.
        item->d_data = nullptr;
        return nullptr;
    }
    return jbox_notify(&x->b, s, msg, sender, data);
}

/* ---- the box ---- */

void *jdatatreetest_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_jdatatreetest *)object_alloc(s_jdatatreetest_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_GROWBOTH | JBOX_NODRAWBOX | JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->tree = jdatatree_new();
    if (x->tree) {
        // jdatatree_patchervis does nothing without an owner, and jdatatreetest_populate finds the
        // box through it.
        x->tree->d_owner = (object *)x;
        x->tree->d_populate = jdatatreetest_populate;
        // Filled by position, so the order must match t_jdatatree_callbacks; the null is the
        // reserved slot.
        const t_jdatatree_callbacks cb = {cb_openclose, cb_click,        cb_dblclick,     cb_select,  nullptr,
                                          cb_gettext,   cb_gettextstyle, cb_gettextcolor, cb_subitems};
        jdatatree_setcallbacks(x->tree, &cb);
    }
    x->outlet = outlet_new(x, nullptr);
    x->shown = new std::vector<juce::Component::SafePointer<DataTreeComponent>>();
    // The default folder is taken once, at creation; a later change of it does not move the root.
    const short def = path_getdefault();
    char name[MAX_PATH_CHARS] = "";
    short parent = 0;
    path_getname(def, name, &parent);
    x->root.r_folder = 1;
    x->root.r_path = def;
    x->root.r_name = gensym(name);
    if (t_jpatcher *p = jbox_get_patcher(&x->b))
        jpatcher_addboxlistener(p, (object *)x);
    if (void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void jdatatreetest_free(t_jdatatreetest *x)
{
    if (t_jpatcher *p = jbox_get_patcher(&x->b))
        jpatcher_removeboxlistener(p, (object *)x);
    if (x->shown) {
        // The component lets go of the tree before its items are deleted. Their freeing then
        // reaches jdatatreetest_notify while the box is whole, and the records go with them.
        // Components already deleted read as null and are skipped.
        for (auto &c : *x->shown)
            if (c != nullptr) {
                c->forgetTreeObject();
                c->replaceRootItem(nullptr);
            }
        delete x->shown;
        x->shown = nullptr;
    }
    if (x->tree)
        object_free(x->tree);
    x->tree = nullptr;
    jbox_free(&x->b);
}

void jdatatreetest_paint(t_jdatatreetest *, object *)
{
    // The tree component draws everything.
}

void jdatatreetest_newpatcherview(t_jdatatreetest *x, object *view)
{
    jdatatree_patchervis(x->tree, view);
    DataTreeComponent *c = jdatatree_getcomponent(x->tree);
    if (c && x->shown) {
        // Views come and go: the list keeps only components still there.
        x->shown->erase(std::remove(x->shown->begin(), x->shown->end(), nullptr), x->shown->end());
        // When the view takes no component, jdatatree_getcomponent still gives the one of an
        // earlier view if it is there, which is already in the list.
        if (std::find(x->shown->begin(), x->shown->end(), c) == x->shown->end()) {
            x->shown->emplace_back();
            x->shown->back() = c;  // assigned: the pointer-taking constructor trips -Wshadow on the kernel's object
        }
    }
}

void jdatatreetest_freepatcherview(t_jdatatreetest *x, object *)
{
    // The entry in shown stays: it turns null when the component is deleted, and the next new view
    // sweeps it out.
    jdatatree_forgetview(x->tree);
}

void jdatatreetest_showroot(t_jdatatreetest *x, long flag)
{
    // Reaches the latest view's component alone; other views keep their setting.
    if (DataTreeComponent *c = jdatatree_getcomponent(x->tree))
        c->setRootItemVisible(flag != 0);
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_jdatatreeitem *jdatatreetest_populate(t_jdatatree *tree)
{
    auto *x = tree ? (t_jdatatreetest *)tree->d_owner : nullptr;
    if (!x)
        return nullptr;
    t_jdatatreeitem *root = jdatatreeitem_new(x->root.r_name, &x->root);
    if (!root)
        return nullptr;
    // The root's record is the box's own: only the items below it are listened to.
    dopopulate(x, root, x->root.r_path, 0);
    return root;
}

void jdatatreetest_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_jdatatreetest_class)
        return;
    plixclass *c = class_new("jdatatreetest", PLIX_METHOD(jdatatreetest_new), PLIX_METHOD(jdatatreetest_free),
                             (long)sizeof(t_jdatatreetest), nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    class_addmethod(c, PLIX_METHOD(jdatatreetest_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatreetest_showroot), "showroot", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jdatatreetest_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatreetest_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatreetest_freepatcherview), "freepatcherview", A_CANT, 0);
    class_register(csym_box, c);
    s_jdatatreetest_class = c;
}

PLIX_EXTERN_C_END
