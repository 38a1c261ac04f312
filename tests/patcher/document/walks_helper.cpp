// Stand-ins for the walk and bang tests (see walks_helper.h).
#include "patcher/patcher_document.h"
#include "walks_helper.h"

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <map>
#include <set>

std::vector<std::string> g_walklog;

namespace {

// walkholder_new counts nsubs up without setting it first, so it relies on object_alloc returning
// zeroed memory.
struct walkobj {
    object ob;
    symbol *tag;
    t_jpatcher *subs[4];
    long nsubs;
    long nowned;    /* the first nowned of subs are freed with the holder */
};

// The box must stay the first member: pointers to it and to the whole struct are exchanged freely
// here.
struct walkbox {
    t_jbox box;
    symbol *tag;
};

std::set<void *> s_objs, s_boxes;   /* live stand-ins, so a tag is read only from one */

void log_obj(walkobj *x, const char *what)
{
    g_walklog.push_back(std::string(x->tag->s_name) + ":" + what);
}

void obj_loadbang(walkobj *x) { log_obj(x, "loadbang"); }
void obj_closebang(walkobj *x) { log_obj(x, "closebang"); }
void obj_freebang(walkobj *x) { log_obj(x, "freebang"); }
void obj_after(walkobj *x) { log_obj(x, "aftersnapshotrestore"); }
void obj_dump(walkobj *x) { log_obj(x, "dump"); }

// Borrowed patchers stand behind the owned ones in subs, so stopping at nowned leaves them alone.
void obj_free(walkobj *x)
{
    s_objs.erase(x);
    for (long i = 0; i < x->nowned; i++)
        object_free(x->subs[i]);
}

void *holder_direct(walkobj *x, long index, void *)
{
    return index >= 0 && index < x->nsubs ? x->subs[index] : nullptr;
}

// A missing argument means index 0. An index out of range still returns 0 and puts a null object
// in rv.
t_plixerr holder_typed(walkobj *x, symbol *, long ac, atom *av, atom *rv)
{
    long index = ac > 0 ? (long)atom_getlong(av) : 0;
    atom_setobj(rv, holder_direct(x, index, nullptr));
    return 0;
}

// The holder kind is part of the key because both kinds share a name: "wt.holder#1" answers
// subpatcher by a direct call, "wt.holder#2" through atoms.
plixclass *obj_class(const char *name, int holder)
{
    static std::map<std::string, plixclass *> made;
    std::string key = std::string(name) + "#" + std::to_string(holder);
    if (plixclass *c = made[key])
        return c;
    plixclass *c = class_new(name, nullptr, PLIX_METHOD(obj_free), (long)sizeof(walkobj), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(obj_loadbang), "loadbang", 0);
    class_addmethod(c, PLIX_METHOD(obj_closebang), "closebang", 0);
    class_addmethod(c, PLIX_METHOD(obj_freebang), "freebang", 0);
    class_addmethod(c, PLIX_METHOD(obj_after), "aftersnapshotrestore", 0);
    class_addmethod(c, PLIX_METHOD(obj_dump), "dump", 0);
    if (holder == 1)
        class_addmethod(c, PLIX_METHOD(holder_direct), "subpatcher", A_CANT, 0);
    if (holder == 2)
        class_addmethod(c, PLIX_METHOD(holder_typed), "subpatcher", A_GIMMEBACK, 0);
    made[key] = c;
    return c;
}

void box_log(walkbox *b, const char *what)
{
    g_walklog.push_back(std::string("box:") + b->tag->s_name + ":" + what);
}

void box_dump(walkbox *b) { box_log(b, "dump"); }
void box_loadbang(walkbox *b, walkbox *arg) { box_log(b, arg == b ? "loadbang(self)" : "loadbang(other)"); }
void box_after(walkbox *b) { box_log(b, "aftersnapshotrestore"); }

void box_free(walkbox *b)
{
    s_boxes.erase(b);
    // Read before the box is unlinked and freed after. A box that is its own object is skipped, or
    // it would be freed from within its own free.
    object *o = b->box.b_firstin;
    jpatcher_unlinkbox(b->box.b_patcher, &b->box);
    if (o && o != (object *)b)
        object_free(o);
}

plixclass *box_class(bool ownbang)
{
    static plixclass *c[2];
    if (c[ownbang])
        return c[ownbang];
    plixclass *k = class_new(ownbang ? "wt.ownbox" : "wt.box", nullptr, PLIX_METHOD(box_free),
                             (long)sizeof(walkbox), nullptr, 0);
    // The offset within t_jbox holds for walkbox as well, because the box is its first member.
    class_obexoffset_set(k, (long)offsetof(t_jbox, b_obex));
    class_addmethod(k, PLIX_METHOD(box_dump), "dump", 0);
    if (ownbang) {
        class_addmethod(k, PLIX_METHOD(box_loadbang), "loadbang", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(box_after), "aftersnapshotrestore", 0);
    }
    c[ownbang] = k;
    return k;
}

} // namespace

object *walkobj_new(const char *tag, const char *cls)
{
    auto *x = (walkobj *)object_alloc(obj_class(cls ? cls : "wt.obj", 0));
    x->tag = gensym(tag);
    s_objs.insert(x);
    return (object *)x;
}

object *walkholder_new(const char *tag, std::vector<t_jpatcher *> subs, bool typed)
{
    auto *x = (walkobj *)object_alloc(obj_class("wt.holder", typed ? 2 : 1));
    x->tag = gensym(tag);
    s_objs.insert(x);
    // Patchers beyond the fourth are dropped, and so are not owned either.
    for (t_jpatcher *s : subs)
        if (x->nsubs < 4)
            x->subs[x->nsubs++] = s;
    x->nowned = x->nsubs;
    return (object *)x;
}

t_jbox *walkbox_new(t_jpatcher *p, const char *tag, object *o, bool ownbang)
{
    auto *b = (walkbox *)object_alloc(box_class(ownbang));
    b->tag = gensym(tag);
    s_boxes.insert(b);
    // These fields are filled before jpatcher_linkbox, so the patcher never holds a box without an
    // id.
    b->box.b_patcher = p;
    b->box.b_id = jpatcher_newobjid(p);
    b->box.b_varname = gensym("");
    b->box.b_firstin = o;
    jpatcher_linkbox(p, &b->box);
    return &b->box;
}

// Looks the address up before casting, so a freed or foreign pointer gives an empty string and is
// not read.
std::string walk_tag(void *item)
{
    if (s_boxes.count(item))
        return ((walkbox *)item)->tag->s_name;
    if (s_objs.count(item))
        return ((walkobj *)item)->tag->s_name;
    return "";
}

// Raises nsubs but not nowned, so the holder does not free this patcher. A full holder ignores the
// call.
void walkholder_borrow(object *h, t_jpatcher *p)
{
    auto *x = (walkobj *)h;
    if (s_objs.count(x) && x->nsubs < 4)
        x->subs[x->nsubs++] = p;
}
