// Making and removing boxes and cords by message: "newobject" in both forms and the legacy creation messages
// (with the "#P"/"#B" context put back), "newpatchline", "connect", "disconnect", "sendpatchline", "remove",
// "replace" and the stacking messages. Boxes are the shared test boxes plus a probe class that records the
// context it was made in and the stacking messages it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

namespace jpatcher_make_test {

namespace {

/* ---- What the probe boxes and the listening view record ---- */

struct Seen {
    // A bare message name or "free:box" comes from a probe box; a "box:" or "line:" prefix comes
    // from a listener.
    std::string what;
    // Kept for comparing addresses only. After a free notice the box or cord may be gone, so it
    // must not be dereferenced.
    void *who;
};
// Shared by all the tests and not emptied between them, so a test that reads it clears it first,
// right before the step it watches. The order of the entries is the order of the events.
std::vector<Seen> g_seen;

struct probebox {
    // Must stay the first member: the tests cast between probebox, t_jbox and object pointers,
    // which needs them to share one address.
    t_jbox box;
    object *made_P;                 /* "#P" while it was made */
    // "#B" as found on entry, read before the constructor puts the probe itself there.
    object *made_B;
    // A pointer because the struct comes from object_alloc, which runs no C++ constructor for a
    // vector member. probe_new fills it with new and probe_free deletes it.
    std::vector<atom> *args;        /* constructor arguments after the patcher */
};
plixclass *s_probe;

// Serves both creation forms. argv[0] is the patcher. An object in argv[1] means the dictionary
// form; otherwise the atoms after the patcher are plain arguments, so "user makeprobe 7 8" leaves
// 7 and 8 in args.
void *probe_new(symbol *, long argc, atom *argv)
{
    // A "probe_fail" entry lets a test make the constructor fail on demand. The check comes before
    // the allocation, so a refused creation leaves nothing to free and records no event.
    if (argc > 1 && atom_gettype(argv + 1) == A_OBJ) {
        auto *d = (t_dictionary *)atom_getobj(argv + 1);
        if (object_classname_compare(d, gensym("dictionary")) && dictionary_hasentry(d, gensym("probe_fail")))
            return nullptr;
    }
    auto *x = (probebox *)object_alloc(s_probe);
    if (!x)
        return nullptr;
    // jbox_new gets the dictionary only when there is one. In the message form it is given the
    // patcher alone, so the plain arguments do not reach it as a dictionary.
    const bool dict = argc > 1 && atom_gettype(argv + 1) == A_OBJ;
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN, dict ? 2 : 1, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    // No separate object stands behind a probe, so it names itself here.
    x->box.b_firstin = (object *)x;
    // Both symbols must be read before "#B" is overwritten below, or made_B would only show the
    // probe itself.
    x->made_P = csym_pound_P->s_thing;
    x->made_B = csym_pound_B->s_thing;
    csym_pound_B->s_thing = (object *)x;   // as a box that makes its object does, leaving it for its maker
    // With no atoms the start offset is 0 instead of 1, so the range stays empty and valid.
    x->args = new std::vector<atom>(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Last, once the fields above are filled, because from here on the box counts as finished.
    jbox_ready(&x->box);
    return x;
}

// Records the event before it releases anything, so its place in g_seen marks the start of the
// box's destruction and can be compared with the notices about its cords.
void probe_free(probebox *x)
{
    g_seen.push_back({"free:box", x});
    delete x->args;
    jbox_free(&x->box);
}

// These four handlers record the message and move nothing themselves, so what a test sees is
// purely the order in which the patcher called the boxes.
void probe_front(probebox *x) { g_seen.push_back({"bringtofront", x}); }
void probe_forward(probebox *x) { g_seen.push_back({"bringforward", x}); }
void probe_back(probebox *x) { g_seen.push_back({"sendtoback", x}); }
void probe_backward(probebox *x) { g_seen.push_back({"sendbackward", x}); }

// Can be called from any test. The static class pointer outlives a single test, so the class is
// made and registered once per process.
void probe_setup()
{
    if (s_probe)
        return;
    s_probe = class_new("makeprobe", PLIX_METHOD(probe_new), PLIX_METHOD(probe_free), (long)sizeof(probebox), nullptr,
                        A_GIMME, 0);
    // Adds the standard box behaviour to the class; it comes before the probe's own methods and
    // before registration.
    jbox_initclass(s_probe, 0);
    // A_CANT marks methods that are called directly with C arguments, without any checking of atom
    // types.
    class_addmethod(s_probe, PLIX_METHOD(probe_front), "bringtofront", A_CANT, 0);
    class_addmethod(s_probe, PLIX_METHOD(probe_forward), "bringforward", A_CANT, 0);
    class_addmethod(s_probe, PLIX_METHOD(probe_back), "sendtoback", A_CANT, 0);
    class_addmethod(s_probe, PLIX_METHOD(probe_backward), "sendbackward", A_CANT, 0);
    // Boxes are looked up in the "box" namespace, so creation by the name "makeprobe" works only
    // after this.
    class_register(gensym("box"), s_probe);
}

/* A view and box listener stand-in: records the notices about boxes and cords. */
struct listener {
    // The object header has to come first for the pointer to work as an object.
    object ob;
};
plixclass *s_listener;

// The prefix keeps the freeing of a box ("box:free") apart from the freeing of a cord
// ("line:free"), since both notices carry the same symbol.
void listener_boxnotify(listener *, symbol *s, void *b)
{
    g_seen.push_back({std::string("box:") + s->s_name, b});
}
void listener_linenotify(listener *, symbol *s, void *l)
{
    g_seen.push_back({std::string("line:") + s->s_name, l});
}
// Accepts the notices about the patcher itself and drops them, so g_seen holds only events about
// boxes and cords.
void listener_patchernotify(listener *, symbol *, void *) {}

// Makes the class on first use and then one instance for each call. The caller owns the result and
// frees it with object_free. The class is not registered, as instances are made straight from the
// class pointer.
listener *listener_new()
{
    if (!s_listener) {
        s_listener = class_new("make_listener", nullptr, nullptr, (long)sizeof(listener), nullptr, 0);
        class_addmethod(s_listener, PLIX_METHOD(listener_boxnotify), "boxnotify", A_CANT, 0);
        class_addmethod(s_listener, PLIX_METHOD(listener_linenotify), "linenotify", A_CANT, 0);
        class_addmethod(s_listener, PLIX_METHOD(listener_patchernotify), "patchernotify", A_CANT, 0);
    }
    return (listener *)object_alloc(s_listener);
}

// Picks out the events of one name in the order they came, so comparing the result with a list
// checks the order and the number of calls as well as the boxes.
std::vector<void *> seen_named(const std::string &what)
{
    std::vector<void *> v;
    for (const Seen &s : g_seen)
        if (s.what == what)
            v.push_back(s.who);
    return v;
}

/* ---- Makers ---- */

t_dictionary *jpatcher_make_box_dict(const char *cls, double x, double y, long inlets = 1, long outlets = 1)
{
    // The caller owns the result unless it hands it to another dictionary. A null cls leaves out
    // the "plixclass" entry, which gives the failure tests a dictionary that names no class.
    t_dictionary *d = dictionary_new();
    if (cls)
        dictionary_appendsym(d, gensym("plixclass"), gensym(cls));
    // The size is fixed at 40 by 20, and the replace test relies on that width to show that the
    // size comes from the template.
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 40.);
    atom_setfloat(r + 3, 20.);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    // Port counts for the test boxes: the values 2 and 3 give a box with two inlets and three
    // outlets.
    dictionary_appendlong(d, gensym("test_inlets"), inlets);
    dictionary_appendlong(d, gensym("test_outlets"), outlets);
    return d;
}

/* {"box": inner}, taking inner. */
t_dictionary *wrapped(t_dictionary *inner)
{
    t_dictionary *d = dictionary_new();
    // Ownership passes to the outer dictionary, so the caller frees only that one.
    dictionary_appenddictionary(d, gensym("box"), (object *)inner);
    return d;
}

/* "newobject" sent by name, as scripting sends it; the answer and the box in the result atom. */
t_plixerr newobject(t_jpatcher *p, long ac, atom *av, t_jbox **out)
{
    // Preset to an integer so that a result nobody wrote can be told from a null object. An
    // untouched atom makes *out the pointer value -1, while a refused creation that stores a null
    // object makes it nullptr.
    atom rv;
    atom_setlong(&rv, 99);
    t_plixerr e = object_method_typed(p, gensym("newobject"), ac, av, &rv);
    *out = atom_gettype(&rv) == A_OBJ ? (t_jbox *)atom_getobj(&rv) : (t_jbox *)(t_ptr_int)-1;
    return e;
}

/* A message whose answer is its error code, called directly as the editing controller does. */
t_plixerr jpatcher_make_call(t_jpatcher *p, const char *sel, std::vector<atom> av)
{
    // The selector goes in twice: first to find the method, then as the symbol argument the method
    // itself receives. The answer comes back in a pointer-sized value and is narrowed to an error
    // code. An empty vector sends a count of 0.
    return (t_plixerr)(t_ptr_int)object_method(p, gensym(sel), gensym(sel), (long)av.size(), av.data());
}

atom O(void *o)
{
    atom a;
    atom_setobj(&a, o);
    return a;
}

// Names the box by its id symbol instead of its address, so the message has to look it up in the
// patcher. The id is read at the time of the call, so the box must still exist.
atom ID(t_jbox *b)
{
    atom a;
    atom_setsym(&a, b->b_id);
    return a;
}

// A patcher without a box list counts as having no boxes, so a test may ask before anything is
// made. The same holds for the cords below.
t_atom_long nboxes(t_jpatcher *p) { return p->p_boxes ? linklist_getsize(p->p_boxes) : 0; }
t_atom_long nlines(t_jpatcher *p) { return p->p_lines ? linklist_getsize(p->p_lines) : 0; }
// Has no check for a missing list, so it may be used only once the patcher has boxes. The index is
// the place in the list, which need not be the order of creation.
t_jbox *boxat(t_jpatcher *p, long i) { return (t_jbox *)linklist_getindex(p->p_boxes, i); }

// All four ends must match. Cords that differ only in one port are different cords, and a reversed
// cord does not count. With no cord list the loop does not run.
bool has_line(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i)
{
    for (t_atom_long k = 0; k < nlines(p); k++) {
        auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, (long)k);
        if (l->l_box1 == a && l->l_outletnum == o && l->l_box2 == b && l->l_inletnum == i)
            return true;
    }
    return false;
}

/* Sentinel "#P"/"#B" things, restored at the end of the scope whatever happens. */
struct Context {
    object *P = csym_pound_P->s_thing, *B = csym_pound_B->s_thing;
    // Only kept for comparison: a test checks that creation left the default path alone, and the
    // destructor does not set it back.
    short path = path_getdefault();
    // Real objects, so code that treats "#P" or "#B" as an object finds a valid one, at an address
    // that no box or patcher has.
    object *fakeP = (object *)dictionary_new();
    object *fakeB = (object *)dictionary_new();
    Context()
    {
        csym_pound_P->s_thing = fakeP;
        csym_pound_B->s_thing = fakeB;
    }
    // The old values go back before the two dictionaries are freed, so the symbols do not point at
    // freed memory in between. Being a destructor, it also runs when a failed ASSERT leaves the
    // test early.
    ~Context()
    {
        csym_pound_P->s_thing = P;
        csym_pound_B->s_thing = B;
        object_free(fakeP);
        object_free(fakeB);
    }
    // Compares addresses. The probe constructor deliberately leaves itself in "#B", so this is
    // false unless the creation code put the old value back afterwards.
    bool intact() const { return csym_pound_P->s_thing == fakeP && csym_pound_B->s_thing == fakeB; }
};

} // namespace

// ---------------------------------------------------------------------------------------------- newobject

TEST(JpatcherMake, NewObjectFromBoxDictionaryAndBareDictionary)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    testbox_setup();
    for (bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "{\"box\": ...}" : "bare box dictionary");
        t_dictionary *inner = jpatcher_make_box_dict("TestBox", 30, 40, 2, 3);   // class names match regardless of case
        t_dictionary *d = wrap ? wrapped(inner) : inner;
        atom a = O(d);
        t_jbox *b = nullptr;
        // The box from the first pass stays in the patcher, so the test compares with the count
        // before the message and not with 1.
        t_atom_long before = nboxes(P.p);
        EXPECT_EQ(newobject(P.p, 1, &a, &b), 0);
        ASSERT_NE(b, nullptr);
        // A value of -1 would mean that the result atom did not hold an object at all.
        ASSERT_NE(b, (t_jbox *)(t_ptr_int)-1);
        EXPECT_EQ(nboxes(P.p), before + 1);
        EXPECT_EQ(b->b_patcher, P.p);
        EXPECT_EQ(object_classname(b), gensym("testbox"));
        EXPECT_EQ(jbox_numinlets(b), 2);
        EXPECT_EQ(jbox_numoutlets(b), 3);
        EXPECT_EQ(b->b_patching_rect.x, 30);
        EXPECT_EQ(P.p->p_lastnewobject, (object *)b);
        // The dictionary still belongs to the caller after the box is made. In the wrapped form
        // this releases the inner one too.
        object_free(d);
    }
}

// Sends four kinds of message that cannot make a box to the same patcher. As none of them adds
// anything, the box count stays 0 and no last new object is set through the whole loop.
TEST(JpatcherMake, NewObjectFailuresAnswerAnErrorAndMakeNothing)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    testbox_setup();
    // Leaves out the class name but keeps the rest, so the missing "plixclass" entry is the only
    // reason to fail.
    t_dictionary *noclass = jpatcher_make_box_dict(nullptr, 1, 2);
    atom a1 = O(noclass);
    atom num;
    atom_setlong(&num, 5);
    atom unknownsel;
    atom_setsym(&unknownsel, gensym("nosuchcreation"));
    atom notcreation;   // a patcher message that makes no box
    atom_setsym(&notcreation, gensym("dirty"));
    struct Case {
        const char *name;
        atom *a;
    } cases[] = {{"dictionary without plixclass", &a1},
                 {"number", &num},
                 {"unknown selector", &unknownsel},
                 {"selector that makes no box", &notcreation}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PostCapture cap;
        t_jbox *b = nullptr;
        EXPECT_NE(newobject(P.p, 1, c.a, &b), 0);
        EXPECT_EQ(b, nullptr);   // the result atom holds null
        EXPECT_EQ(nboxes(P.p), 0);
        EXPECT_EQ(P.p->p_lastnewobject, nullptr);
    }
    object_free(noclass);
}

TEST(JpatcherMake, UnknownClassGetsAPlaceholderRectangleFromItsPosition)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    PostCapture cap;
    t_dictionary *d = dictionary_new();
    // No class of this name is registered, which leads creation to the placeholder.
    dictionary_appendsym(d, gensym("plixclass"), gensym("no_such_class_here"));
    // Only a position is given, with no "patching_rect". The position 30, 40 and the default size
    // 100 by 20 should give the rectangle 30, 40, 100, 20.
    atom pos[2];
    atom_setfloat(pos, 30);
    atom_setfloat(pos + 1, 40);
    dictionary_appendatoms(d, gensym("patching_position"), 2, pos);
    atom a = O(d);
    t_jbox *b = nullptr;
    t_plixerr e = newobject(P.p, 1, &a, &b);
    // The placeholder is made from the dictionary, which gets the default size at the saved position.
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("patching_rect"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getfloat(av), 30);
    EXPECT_EQ(atom_getfloat(av + 1), 40);
    EXPECT_EQ(atom_getfloat(av + 2), 100);
    EXPECT_EQ(atom_getfloat(av + 3), 20);
    // Success and the result atom agree: a box exactly when the answer is 0.
    EXPECT_EQ(e == 0, b != nullptr);
    // Either outcome of the creation is accepted above, so the box is looked at only when there is
    // one.
    if (b) {
        EXPECT_EQ(b->b_patching_rect.x, 30);
        EXPECT_EQ(b->b_patching_rect.width, 100);
    }
    object_free(d);
}

TEST(JpatcherMake, DictionaryClassSeesThePatcherOnlyWhileItIsMade)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    testbox_setup();
    // One outlet by default here. The "replaced_args" entry below asks for 4, so the outlet count
    // shows which value won.
    t_dictionary *d = jpatcher_make_box_dict("testdictbox", 10, 10);
    t_dictionary *replaced = dictionary_new();
    dictionary_appendlong(replaced, gensym("test_outlets"), 4);
    // Hands the inner dictionary over to d, so freeing d is enough.
    dictionary_appenddictionary(d, gensym("replaced_args"), (object *)replaced);
    atom a = O(d);
    t_jbox *b = nullptr;
    EXPECT_EQ(newobject(P.p, 1, &a, &b), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->b_patcher, P.p);   // found through "#P" in the dictionary
    EXPECT_EQ(jbox_numoutlets(b), 4);   // "replaced_args" replaced the entry
    EXPECT_FALSE(dictionary_hasentry(d, gensym("replaced_args")));
    EXPECT_FALSE(dictionary_hasentry(d, csym_pound_P));   // never left behind in the caller's dictionary
    object_free(d);
    EXPECT_EQ(nboxes(P.p), 1);   // the dictionary never owned the patcher
}

TEST(JpatcherMake, ContextIsRestoredAfterEveryCreation)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    probe_setup();
    testbox_setup();
    // Declared after the patcher and therefore destroyed before it, so the real "#P" and "#B" are
    // back by the time the patcher goes away.
    Context ctx;
    PostCapture cap;

    // Dictionary form, success: the box is made with the patcher as "#P".
    t_dictionary *d = jpatcher_make_box_dict("makeprobe", 5, 5);
    atom a = O(d);
    t_jbox *b = nullptr;
    EXPECT_EQ(newobject(P.p, 1, &a, &b), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(((probebox *)b)->made_P, (object *)P.p);
    EXPECT_TRUE(ctx.intact());

    // Dictionary form, failure of the constructor.
    dictionary_appendlong(d, gensym("probe_fail"), 1);
    // The same dictionary now makes the constructor return null. The answer is left unchecked
    // because this step is only about the context being restored on the failure path.
    newobject(P.p, 1, &a, &b);
    EXPECT_TRUE(ctx.intact());
    object_free(d);

    // Message form through the legacy "user" creation: the selector and the class name are consumed.
    std::vector<atom> msg = atoms({"user", "makeprobe", 7, 8});
    EXPECT_EQ(newobject(P.p, (long)msg.size(), msg.data(), &b), 0);
    ASSERT_NE(b, nullptr);
    // Valid because the t_jbox is the first member of probebox.
    auto *pb = (probebox *)b;
    EXPECT_EQ(pb->made_P, (object *)P.p);
    // An ASSERT, since the lines below index into the vector. Two arguments remain of the four
    // atoms sent.
    ASSERT_EQ(pb->args->size(), 2u);
    EXPECT_EQ(atom_getlong(&(*pb->args)[0]), 7);
    EXPECT_EQ(atom_getlong(&(*pb->args)[1]), 8);
    EXPECT_EQ(P.p->p_lastnewobject, (object *)b);
    EXPECT_TRUE(ctx.intact());

    // A legacy creation of a class that does not exist.
    std::vector<atom> none = atoms({"toggle", 1, 2});
    // Only the state left behind matters here, so the answer and the box are not checked.
    newobject(P.p, (long)none.size(), none.data(), &b);
    EXPECT_TRUE(ctx.intact());
    // Looking for a class may change the default path, and it must be the same afterwards as when
    // the context was set up.
    EXPECT_EQ(path_getdefault(), ctx.path);
}

TEST(JpatcherMake, HideNewBoxesHidesBoxesMadeWithAResult)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    testbox_setup();
    // Set directly in the patcher before the message, as the flag is consulted while the box is
    // made.
    P.p->p_hidenewboxes = 1;
    t_dictionary *d = jpatcher_make_box_dict("testbox", 0, 0);
    atom a = O(d);
    t_jbox *b = nullptr;
    EXPECT_EQ(newobject(P.p, 1, &a, &b), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->b_hidden, 1);
    object_free(d);
}

TEST(JpatcherMake, ClassNamespaceChoosesWhereClassesAreFound)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    testbox_setup();
    PostCapture cap;
    t_dictionary *d = jpatcher_make_box_dict("testbox", 0, 0);
    atom a = O(d);
    t_jbox *b = nullptr;
    atom ns;
    atom_setsym(&ns, gensym("make_empty_namespace"));
    // The namespace is first changed by message and later set back by the direct function, so both
    // ways are exercised.
    object_method_typed(P.p, gensym("setclassnamespace"), 1, &ns, nullptr);
    EXPECT_EQ(P.p->p_classnamespace, gensym("make_empty_namespace"));
    // The answer is ignored because two outcomes are allowed: no box, or a placeholder marked as
    // bogus.
    newobject(P.p, 1, &a, &b);
    EXPECT_TRUE(b == nullptr || jbox_get_bogus(b));   // not found there: never a test box
    jpatcher_setclassnamespace(P.p, gensym("box"));
    // The same dictionary works again, so the earlier miss was due to the namespace and left the
    // dictionary usable.
    EXPECT_EQ(newobject(P.p, 1, &a, &b), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b), gensym("testbox"));
    object_free(d);
}

// ---------------------------------------------------------------------------------------------- newpatchline

TEST(JpatcherMake, NewPatchlineFromDictionary)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 0, 1, 1);
    t_jbox *b = box_at(P.p, 100, 1, 1);
    ASSERT_TRUE(a && b);
    t_dictionary *pl = dictionary_new();
    // Used for both ends. Only the symbol is replaced for the second entry, and the port in the
    // second atom stays 0, so the cord runs from outlet 0 to inlet 0.
    atom ends[2];
    atom_setsym(ends, a->b_id);
    atom_setlong(ends + 1, 0);
    dictionary_appendatoms(pl, gensym("source"), 2, ends);
    atom_setsym(ends, b->b_id);
    dictionary_appendatoms(pl, gensym("destination"), 2, ends);
    t_dictionary *d = dictionary_new();
    // Takes over the inner dictionary, so freeing d at the end releases both.
    dictionary_appenddictionary(d, gensym("patchline"), (object *)pl);
    atom arg = O(d), rv;
    EXPECT_EQ(object_method_typed(P.p, gensym("newpatchline"), 1, &arg, &rv), 0);
    // Checked first, because reading an object out of an atom of another type would tell nothing.
    ASSERT_EQ(atom_gettype(&rv), A_OBJ);
    EXPECT_NE(atom_getobj(&rv), nullptr);
    EXPECT_TRUE(has_line(P.p, a, 0, b, 0));

    // Without a "patchline" entry: no cord, still 0.
    t_dictionary *empty = dictionary_new();
    arg = O(empty);
    EXPECT_EQ(object_method_typed(P.p, gensym("newpatchline"), 1, &arg, &rv), 0);
    EXPECT_EQ(atom_getobj(&rv), nullptr);
    // The cord from the first message is still the only one.
    EXPECT_EQ(nlines(P.p), 1);
    object_free(d);
    object_free(empty);
}

// ---------------------------------------------------------------------------------------------- connect

TEST(JpatcherMake, ConnectByIndexObjectAndId)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // The first box has two outlets and the second two inlets, so a cord from outlet 1 to inlet 1
    // is possible as well as one between the 0 ports.
    t_jbox *a = box_at(P.p, 0, 1, 2);
    t_jbox *b = box_at(P.p, 100, 2, 1);
    ASSERT_TRUE(a && b);
    // Integers in "connect" are places in the box list. The test reads the list instead of
    // assuming that it follows the order of creation, then works out which box is the source for 0
    // 0 1 0.
    t_jbox *first = boxat(P.p, 0), *second = boxat(P.p, 1);
    t_jbox *src = first == a ? a : b;   // outlet 0 exists on both, inlet 0 on both
    t_jbox *dst = first == a ? b : a;
    ASSERT_EQ(second, dst);
    EXPECT_EQ(jpatcher_make_call(P.p, "connect", atoms({0, 0, 1, 0})), 0);
    EXPECT_TRUE(has_line(P.p, src, 0, dst, 0));
    // The first cord made is both the one at index 0 and the one remembered as the last.
    EXPECT_EQ(P.p->p_lastline, (t_jpatchline *)linklist_getindex(P.p->p_lines, 0));

    EXPECT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(1), O(b), L(1)}), 0);
    EXPECT_TRUE(has_line(P.p, a, 1, b, 1));
    // Same boxes and outlet, another inlet: a different cord, so it is made.
    EXPECT_EQ(jpatcher_make_call(P.p, "connect", {ID(a), L(1), ID(b), L(0)}), 0);
    EXPECT_TRUE(has_line(P.p, a, 1, b, 0));
    EXPECT_EQ(nlines(P.p), 3);
}

TEST(JpatcherMake, ConnectRefusals)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 0, 1, 1);
    t_jbox *b = box_at(P.p, 100, 1, 1);
    ASSERT_TRUE(a && b);
    // This cord makes the "duplicate" case a duplicate, and it is the one that must still be there
    // after every refusal.
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(b), L(0)}), 0);
    struct Case {
        const char *name;
        std::vector<atom> av;
        // Badly formed messages are reported in the console. A well-formed message whose cord
        // cannot be made, such as index 5 with two boxes, fails silently with the same -1.
        bool posts;
    } cases[] = {
        {"three atoms", {O(a), L(0), O(b)}, true},
        {"outlet not an integer", {O(a), S("x"), O(b), L(0)}, true},
        {"fifth atom not an integer", {O(a), L(0), O(b), L(0), S("red")}, true},
        {"duplicate", {O(a), L(0), O(b), L(0)}, false},
        {"outlet out of range", {O(a), L(3), O(b), L(0)}, false},
        {"index past the list", {L(0), L(0), L(5), L(0)}, false},
        {"unknown id", {S("obj-999"), L(0), O(b), L(0)}, false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        PostCapture cap;
        EXPECT_EQ(jpatcher_make_call(P.p, "connect", c.av), -1);
        std::string text = cap.text();
        // Compares two truth values, so it fails both when an expected report is missing and when
        // a silent case posts one.
        EXPECT_EQ(text.find("patcher: connect: invalid arguments") != std::string::npos, c.posts) << text;
        EXPECT_EQ(nlines(P.p), 1);
    }
}

TEST(JpatcherMake, ConnectFifthAtomAndHiddenNewCords)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // Three ports on each side give enough pairs for each "connect" below to make a new cord
    // instead of being refused as a duplicate.
    t_jbox *a = box_at(P.p, 0, 3, 3);
    t_jbox *b = box_at(P.p, 100, 3, 3);
    ASSERT_TRUE(a && b);
    // A fifth atom of -1 makes the cord hidden, and 0 makes it visible with no colour of its own.
    EXPECT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(b), L(0), L(-1)}), 0);
    EXPECT_EQ(jpatchline_get_hidden(P.p->p_lastline), 1);
    EXPECT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(1), O(b), L(1), L(0)}), 0);
    EXPECT_EQ(jpatchline_get_hidden(P.p->p_lastline), 0);
    EXPECT_EQ(P.p->p_lastline->l_customcolor, 0);
    // Only the low 16 bits count: 0x10000 reads as 0, a cord of the default colour.
    EXPECT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(2), O(b), L(2), L(0x10000)}), 0);
    EXPECT_EQ(jpatchline_get_hidden(P.p->p_lastline), 0);

    // From here on a four-atom "connect" makes a hidden cord, while an explicit fifth atom of 0
    // still makes a visible one.
    P.p->p_hidenewboxes = 1;
    EXPECT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(b), L(1)}), 0);
    EXPECT_EQ(jpatchline_get_hidden(P.p->p_lastline), 1);
    EXPECT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(b), L(2), L(0)}), 0);   // the fifth atom decides
    EXPECT_EQ(jpatchline_get_hidden(P.p->p_lastline), 0);
}

// ---------------------------------------------------------------------------------------------- disconnect

TEST(JpatcherMake, DisconnectByObjectAndIdComparesEveryEnd)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 0, 1, 1);
    // Two inlets allow two cords that differ only in the inlet, so a search that stopped at the
    // first cord between the same boxes would remove the wrong one.
    t_jbox *b = box_at(P.p, 100, 2, 1);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(b), L(0)}), 0);
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(b), L(1)}), 0);

    // The cord to inlet 1 goes; the one to inlet 0, found first in the list, stays.
    EXPECT_EQ(jpatcher_make_call(P.p, "disconnect", {O(a), L(0), O(b), L(1)}), 0);
    EXPECT_FALSE(has_line(P.p, a, 0, b, 1));
    EXPECT_TRUE(has_line(P.p, a, 0, b, 0));
    EXPECT_EQ(P.p->p_lastline, nullptr);   // never left naming a freed cord

    // Four messages that match no cord. Each answers -1 and leaves the remaining cord in place,
    // which the count after each one confirms.
    for (auto &av : std::vector<std::vector<atom>>{{O(a), L(0), O(b), L(1)},     // gone already
                                                   {O(b), L(0), O(a), L(0)},     // reversed
                                                   {O(a), L(0), O(b)},           // too few
                                                   {S("obj-77"), L(0), O(b), L(0)}}) {
        EXPECT_EQ(jpatcher_make_call(P.p, "disconnect", av), -1);
        EXPECT_EQ(nlines(P.p), 1);
    }
    // The last cord is removed by the ids of its boxes, which shows that the refused messages did
    // not damage it.
    EXPECT_EQ(jpatcher_make_call(P.p, "disconnect", {ID(a), L(0), ID(b), L(0)}), 0);
    EXPECT_EQ(nlines(P.p), 0);
}

TEST(JpatcherMake, DisconnectAndRemoveRefusedInATraceLoop)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 0, 1, 1);
    t_jbox *b = box_at(P.p, 100, 1, 1);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(b), L(0)}), 0);
    // A process-wide flag. The checks while it is set are EXPECT and not ASSERT, so a failure
    // cannot leave the test before the flag is cleared and affect later tests.
    g_msg_debug_intraceloop = 1;
    EXPECT_EQ(jpatcher_make_call(P.p, "disconnect", {O(a), L(0), O(b), L(0)}), -1);
    EXPECT_EQ(jpatcher_make_call(P.p, "remove", {O(a)}), -1);
    g_msg_debug_intraceloop = 0;
    // Both messages were refused before changing anything: the cord and the two boxes are still
    // there.
    EXPECT_EQ(nlines(P.p), 1);
    EXPECT_EQ(nboxes(P.p), 2);
}

TEST(JpatcherMake, SendPatchlineReachesOnlyTheNamedCord)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 0, 1, 1);
    t_jbox *b = box_at(P.p, 100, 2, 1);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(b), L(0)}), 0);
    // Has to be saved now, since the next "connect" makes p_lastline name the new cord.
    t_jpatchline *l0 = P.p->p_lastline;
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(b), L(1)}), 0);
    t_jpatchline *l1 = P.p->p_lastline;
    // The first four atoms name the cord, and the rest is the message for it: here the selector
    // "hidden" with the argument 1.
    EXPECT_EQ(jpatcher_make_call(P.p, "sendpatchline", {O(a), L(0), O(b), L(1), S("hidden"), L(1)}), 0);
    EXPECT_EQ(jpatchline_get_hidden(l1), 1);
    EXPECT_EQ(jpatchline_get_hidden(l0), 0);
    // The ends are reversed, and no cord runs that way, so nothing receives the message.
    EXPECT_EQ(jpatcher_make_call(P.p, "sendpatchline", {O(b), L(0), O(a), L(0), S("hidden"), L(1)}), -1);
    EXPECT_EQ(jpatcher_make_call(P.p, "sendpatchline", {O(a), L(0), O(b), L(0)}), -1);   // no selector
}

// ---------------------------------------------------------------------------------------------- remove

TEST(JpatcherMake, RemoveFreesTheCordsBeforeTheBox)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    probe_setup();
    testbox_setup();
    // The box to be removed is a probe because its free method writes to g_seen, which is how the
    // test learns when the box itself goes.
    t_dictionary *d = jpatcher_make_box_dict("makeprobe", 50, 50);
    atom arg = O(d);
    t_jbox *mid = nullptr;
    ASSERT_EQ(newobject(P.p, 1, &arg, &mid), 0);
    object_free(d);
    t_jbox *a = box_at(P.p, 0, 1, 1);
    t_jbox *c = box_at(P.p, 100, 1, 1);
    ASSERT_TRUE(mid && a && c);
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(mid), L(0)}), 0);
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(c), L(0)}), 0);
    // This cord runs past the probe box, so it must survive the removal.
    t_jpatchline *keep = P.p->p_lastline;

    listener *view = listener_new();
    listener *watcher = listener_new();
    // One listener is linked as a view and the other put among the box listeners, so notices sent
    // to either group end up in the same record and can be ordered.
    jpatcher_linkview(P.p, (object *)view);
    P.p->p_boxlisteners = linklist_new();
    // The list only refers to its members and does not free them, so the test still owns the
    // watcher.
    linklist_flags(P.p->p_boxlisteners, OBJ_FLAG_REF);
    linklist_append(P.p->p_boxlisteners, watcher);
    // Drops the events from making the boxes and linking the listeners, so the positions below
    // belong to the removal.
    g_seen.clear();

    EXPECT_EQ(jpatcher_make_call(P.p, "remove", {ID(mid), S("obj-4040")}), 0);   // an unknown id is skipped
    EXPECT_EQ(nboxes(P.p), 2);
    ASSERT_EQ(nlines(P.p), 1);
    // Compares the address, so a cord that was freed and made again would not pass.
    EXPECT_EQ(linklist_getindex(P.p->p_lines, 0), keep);
    // Order: the listeners hear of the box, its cord goes, then the box.
    std::vector<std::string> order;
    for (const Seen &s : g_seen)
        order.push_back(s.what);
    // Gives the index of the first event of that name, or -1 if it did not happen.
    auto pos = [&](const std::string &w) {
        for (size_t i = 0; i < order.size(); i++)
            if (order[i] == w)
                return (long)i;
        return -1L;
    };
    // These come before the order is compared, because a missing event has position -1 and would
    // count as earlier than anything. With the order box:free, line:free, free:box the positions
    // rise as the two checks below demand.
    ASSERT_GE(pos("line:free"), 0);
    ASSERT_GE(pos("free:box"), 0);
    ASSERT_GE(pos("box:free"), 0);
    EXPECT_LT(pos("line:free"), pos("free:box"));
    EXPECT_LT(pos("box:free"), pos("line:free"));

    EXPECT_EQ(jpatcher_make_call(P.p, "remove", {}), -1);
    // Removing the source box also takes away its cord to the third box.
    EXPECT_EQ(jpatcher_make_call(P.p, "remove", {O(a)}), 0);
    EXPECT_EQ(nlines(P.p), 0);
    // The direct function, used here instead of the message, removes the last box.
    jpatcher_deleteobj(P.p, c);
    EXPECT_EQ(nboxes(P.p), 0);
    // The view is unlinked before it is freed, so the patcher does not keep a pointer to freed
    // memory.
    jpatcher_unlinkview(P.p, (object *)view);
    object_free(view);
    object_free(watcher);
}

// Frees the cord through its box and the box by a plain object_free, and checks after each that
// the patcher's remembered pointer is null instead of dangling.
TEST(JpatcherMake, TheLastBoxAndCordMadeAreForgottenWhenFreed)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 0, 1, 1);
    t_dictionary *d = jpatcher_make_box_dict("testbox", 100, 0);
    atom arg = O(d);
    t_jbox *c = nullptr;
    ASSERT_EQ(newobject(P.p, 1, &arg, &c), 0);
    // The remembered object is the box and not the dictionary, so freeing the dictionary changes
    // nothing in the checks below.
    object_free(d);
    ASSERT_TRUE(a && c);
    ASSERT_EQ(P.p->p_lastnewobject, (object *)c);
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(c), L(0)}), 0);
    ASSERT_NE(P.p->p_lastline, nullptr);
    EXPECT_EQ(jpatcher_make_call(P.p, "remove", {O(a)}), 0);   // its cord goes with it
    EXPECT_EQ(P.p->p_lastline, nullptr);
    object_free(c);   // a box freed other than by "remove"
    EXPECT_EQ(P.p->p_lastnewobject, nullptr);
}

// Passes one patcher the address of a box that lives in another. The message still answers 0, as
// it does for an unknown id, and the box count of the owner shows that nothing was removed.
TEST(JpatcherMake, RemoveIgnoresBoxesOfAnotherPatcher)
{
    Patcher P, Q;
    ASSERT_TRUE(P.p && Q.p) << "the test patcher could not be made";
    t_jbox *theirs = box_at(Q.p, 0, 1, 1);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(jpatcher_make_call(P.p, "remove", {O(theirs)}), 0);
    jpatcher_deleteobj(P.p, theirs);
    EXPECT_EQ(nboxes(Q.p), 1);
}

// ---------------------------------------------------------------------------------------------- replace

namespace {

/* A clipboard fragment whose template box is inner. */
t_dictionary *fragment(t_dictionary *inner)
{
    // Builds {"boxes": [{"box": inner}]}. The tests free the fragment alone and not the template
    // inside it.
    t_dictionary *d = dictionary_new();
    atom a = O(wrapped(inner));
    dictionary_appendatoms(d, gensym("boxes"), 1, &a);
    return d;
}

} // namespace

// Sets up four cords around the old box. Two can be made again on the new box, one loses its
// outlet and one does not touch the box at all, so three remain.
TEST(JpatcherMake, ReplaceKeepsIdPositionAndTheCordsWhosePortsExist)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 0, 1, 1);
    t_jbox *old = box_at(P.p, 200, 2, 2);
    t_jbox *c = box_at(P.p, 400, 2, 1);
    ASSERT_TRUE(a && old && c);
    // A value of its own for y, so that a position taken from anywhere else would show.
    old->b_patching_rect.y = 77;
    // The replaced box is freed, so its id has to be saved before the message. The symbol itself
    // stays valid.
    symbol *oldid = old->b_id;
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(old), L(0)}), 0);
    t_jpatchline *in = P.p->p_lastline;
    // The colour and the hidden state are set on the cord so that the test can tell a cord remade
    // with its look from a plain new one.
    t_jrgba red = {1, 0, 0, 1};
    jpatchline_setcolor(in, &red);
    jpatchline_set_hidden(in, 1);
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(old), L(0), O(c), L(0)}), 0);
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(old), L(1), O(c), L(1)}), 0);   // outlet 1 will be gone
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(c), L(1)}), 0);      // not the replaced box's

    // The position 999, 999 must be ignored while the width of 40 is taken over. With a single
    // outlet, the old cord from outlet 1 has nowhere to go.
    t_dictionary *templ = jpatcher_make_box_dict("testbox", 999, 999, 1, 1);   // one inlet, one outlet
    t_dictionary *frag = fragment(templ);
    PostCapture cap;
    EXPECT_EQ(jpatcher_make_call(P.p, "replace", {O(frag), ID(old)}), 0);

    // Looks the box up by the old id, since the pointer to the replaced box is no longer valid.
    t_jbox *nb = jpatcher_getboxfromid(P.p, oldid);
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(jbox_numoutlets(nb), 1);
    // The new box takes the place of the old one instead of being added next to it.
    EXPECT_EQ(nboxes(P.p), 3);
    EXPECT_EQ(nb->b_patching_rect.x, 200);   // the old position with the template's size
    EXPECT_EQ(nb->b_patching_rect.y, 77);
    EXPECT_EQ(nb->b_patching_rect.width, 40);
    EXPECT_EQ(nlines(P.p), 3);
    EXPECT_TRUE(has_line(P.p, a, 0, nb, 0));
    EXPECT_TRUE(has_line(P.p, nb, 0, c, 0));
    EXPECT_FALSE(has_line(P.p, nb, 1, c, 1));
    EXPECT_TRUE(has_line(P.p, a, 0, c, 1));
    // The cord is found again by its ends, because the pointer saved earlier belonged to the
    // replaced box's cord.
    t_jpatchline *again = jpatcher_findpatchline(P.p, a, 0, nb, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->l_hidden, 1);   // the cord's look came along
    EXPECT_EQ(again->l_customcolor, 1);
    EXPECT_EQ(again->l_color.red, 1);
    EXPECT_EQ(again->l_color.green, 0);
    // The template in the caller's fragment is left as it was.
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(templ, gensym("patching_rect"), &ac, &av), 0);
    EXPECT_EQ(atom_getfloat(av), 999);
    // The old id must not be written into the caller's template.
    EXPECT_FALSE(dictionary_hasentry(templ, gensym("id")));
    object_free(frag);
}

TEST(JpatcherMake, ReplaceFlagCarriesTheOldBoxState)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // The integer between the fragment and the box decides whether the old box's state is carried
    // over. The hidden state serves as the sample: with 0 the new box is visible, with 1 it is
    // hidden like the old one.
    for (long flag : {0L, 1L}) {
        SCOPED_TRACE(flag);
        t_jbox *old = box_at(P.p, 10, 1, 1);
        ASSERT_TRUE(old);
        jbox_set_hidden(old, 1);
        symbol *id = old->b_id;
        t_dictionary *frag = fragment(jpatcher_make_box_dict("testbox", 0, 0));
        EXPECT_EQ(jpatcher_make_call(P.p, "replace", {O(frag), L(flag), ID(old)}), 0);
        t_jbox *nb = jpatcher_getboxfromid(P.p, id);
        ASSERT_NE(nb, nullptr);
        EXPECT_EQ(nb->b_hidden, flag ? 1 : 0);
        object_free(frag);
        // Clears the patcher, so the next pass starts without the box from this one.
        jpatcher_deleteobj(P.p, nb);
    }
}

TEST(JpatcherMake, ReplaceKeepsTheScriptingName)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *old = box_at(P.p, 10, 1, 1);
    ASSERT_TRUE(old);
    // Setting the name on the old box first makes the clash possible: if the new box were named
    // while the old one still held "gain", it would need another name.
    jbox_setname(old, gensym("gain"));
    ASSERT_EQ(jpatcher_getnamedbox(P.p, gensym("gain")), old);
    // Saved before the old box is freed by the replacement.
    symbol *id = old->b_id;
    t_dictionary *frag = fragment(jpatcher_make_box_dict("testbox", 0, 0));
    EXPECT_EQ(jpatcher_make_call(P.p, "replace", {O(frag), ID(old)}), 0);
    t_jbox *nb = jpatcher_getboxfromid(P.p, id);
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(nb->b_varname, gensym("gain"));   // not a "gain[1]" beside the box it replaced
    EXPECT_EQ(jpatcher_getnamedbox(P.p, gensym("gain")), nb);
    EXPECT_EQ(jpatcher_getnamedbox(P.p, gensym("gain[1]")), nullptr);
    object_free(frag);
}

// Goes through the return values. No box to replace counts as success, a first argument that is
// not a dictionary gives -1, and a fragment that yields no box gives some nonzero error.
TEST(JpatcherMake, ReplaceAnswers)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 0, 1, 1);
    t_jbox *old = box_at(P.p, 100, 1, 1);
    ASSERT_TRUE(a && old);
    ASSERT_EQ(jpatcher_make_call(P.p, "connect", {O(a), L(0), O(old), L(0)}), 0);
    t_dictionary *frag = fragment(jpatcher_make_box_dict("testbox", 0, 0));
    t_dictionary *noboxes = dictionary_new();
    // Has a proper "boxes" entry, but its template names no class, so the failure comes only when
    // the new box is to be made.
    t_dictionary *noclass = fragment(jpatcher_make_box_dict(nullptr, 0, 0));
    PostCapture cap;
    EXPECT_EQ(jpatcher_make_call(P.p, "replace", {O(frag)}), 0);           // nothing to replace
    EXPECT_EQ(jpatcher_make_call(P.p, "replace", {O(frag), L(1)}), 0);
    EXPECT_EQ(jpatcher_make_call(P.p, "replace", {S("x"), ID(old)}), -1);   // not a dictionary
    EXPECT_EQ(jpatcher_make_call(P.p, "replace", {}), -1);
    EXPECT_NE(jpatcher_make_call(P.p, "replace", {O(noboxes), ID(old)}), 0);
    // A template that cannot be made leaves the old box, its id and its cords.
    symbol *id = old->b_id;
    EXPECT_NE(jpatcher_make_call(P.p, "replace", {O(noclass), ID(old)}), 0);
    // The same address under the same id means that the old box was not removed before the new one
    // could be made.
    EXPECT_EQ(jpatcher_getboxfromid(P.p, id), old);
    EXPECT_TRUE(has_line(P.p, a, 0, old, 0));
    EXPECT_EQ(nboxes(P.p), 2);
    object_free(frag);
    object_free(noboxes);
    object_free(noclass);
}

// ---------------------------------------------------------------------------------------------- stacking

TEST(JpatcherMake, StackingWalksKeepTheRelativeOrder)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    probe_setup();
    std::vector<t_jbox *> made;
    for (int i = 0; i < 4; i++) {
        t_dictionary *d = jpatcher_make_box_dict("makeprobe", i * 10, 0);
        atom a = O(d);
        t_jbox *b = nullptr;
        ASSERT_EQ(newobject(P.p, 1, &a, &b), 0);
        made.push_back(b);
        object_free(d);
    }
    // The places are read from the box list. The two middle boxes are the ones named in the
    // messages, so there is a box behind and one in front of them.
    t_jbox *back = boxat(P.p, 0), *b1 = boxat(P.p, 1), *b2 = boxat(P.p, 2), *front = boxat(P.p, 3);
    (void)back;
    (void)front;
    // Moving to the front in list order keeps the pair as it was: from back, b1, b2, front, moving
    // b1 gives back, b2, front, b1, and then b2 gives back, front, b1, b2. Moving to the back
    // needs the opposite walk: b2 first, then b1, gives b1, b2, back, front.
    struct Case {
        const char *msg;
        std::vector<t_jbox *> expect;   // the order in which the named boxes b2, b1 hear it
    } cases[] = {{"bringtofront", {b1, b2}},
                 {"bringforward", {b1, b2}},
                 {"sendtoback", {b2, b1}},
                 {"sendbackward", {b2, b1}}};
    for (Case &c : cases) {
        SCOPED_TRACE(c.msg);
        // Each case must see only its own messages.
        g_seen.clear();
        // named in the other order, and one twice: the walk decides, and each box moves once
        EXPECT_EQ(jpatcher_make_call(P.p, c.msg, {ID(b2), O(b1), ID(b2), S("obj-999")}), 0);
        // Equality of the whole list also shows that the box named twice was called once and that
        // the unknown id was skipped.
        EXPECT_EQ(seen_named(c.msg), std::vector<void *>(c.expect.begin(), c.expect.end()));
    }
    EXPECT_EQ(jpatcher_make_call(P.p, "includebg", {ID(b1)}), 0);
    EXPECT_EQ(jpatcher_make_call(P.p, "excludebg", {ID(b1)}), 0);
}

// ---------------------------------------------------------------------------------------------- small messages

TEST(JpatcherMake, MoveAndSizeBoxes)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 10, 1, 1);
    ASSERT_TRUE(a);
    // A copy, as the rectangle in the box changes with the messages.
    t_rect before = a->b_patching_rect;
    // The atoms are the name of the rectangle, the two offsets and then the boxes. The unknown id
    // at the end is skipped and does not spoil the answer.
    EXPECT_EQ(jpatcher_make_call(P.p, "moveboxes", {S("patching_rect"), F(5), F(-3), ID(a), S("obj-555")}), 0);
    EXPECT_EQ(a->b_patching_rect.x, before.x + 5);
    EXPECT_EQ(a->b_patching_rect.y, before.y - 3);
    EXPECT_EQ(a->b_patching_rect.width, before.width);
    // Here the two numbers are added to the width and the height, so 4 and 2 enlarge the box by
    // that much.
    EXPECT_EQ(jpatcher_make_call(P.p, "sizeboxes", {S("patching_rect"), F(4), F(2), O(a)}), 0);
    EXPECT_EQ(a->b_patching_rect.width, before.width + 4);
    EXPECT_EQ(a->b_patching_rect.height, before.height + 2);
    // Without any box after the numbers the message is refused, and so is the next one, which
    // lacks the second number.
    EXPECT_EQ(jpatcher_make_call(P.p, "moveboxes", {S("patching_rect"), F(5), F(-3)}), -1);
    EXPECT_EQ(jpatcher_make_call(P.p, "sizeboxes", {S("patching_rect"), F(5)}), -1);
}

TEST(JpatcherMake, GrabFocusTellsTheBoxListeners)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 10, 1, 1);
    ASSERT_TRUE(a);
    listener *watcher = listener_new();
    P.p->p_boxlisteners = linklist_new();
    linklist_flags(P.p->p_boxlisteners, OBJ_FLAG_REF);
    linklist_append(P.p->p_boxlisteners, watcher);
    // Leaves out the events from before, so the list below holds exactly one entry if the notice
    // is sent once.
    g_seen.clear();
    EXPECT_EQ(jpatcher_make_call(P.p, "grabfocus", {O(a)}), 0);
    EXPECT_EQ(seen_named("box:grabfocus"), std::vector<void *>{a});
    EXPECT_EQ(jpatcher_make_call(P.p, "grabfocus", {}), -1);
    object_free(watcher);
}

// Each component is limited to 0 to 255 and divided by 255, so 51 becomes 0.2, 400 becomes 1 and
// -5 becomes 0. Components left out count as 0, and alpha is 1 in each case.
TEST(JpatcherMake, BrgbSetsTheLockedBackgroundFromBytes)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    PostCapture cap;
    struct Case {
        std::vector<atom> av;
        double r, g, b;
    } cases[] = {{{L(255), L(0), L(51)}, 1, 0, 0.2}, {{L(255)}, 1, 0, 0}, {{L(400), L(-5), L(255)}, 1, 0, 1}};
    for (Case &c : cases) {
        // Sent to the same patcher each time, so the case with a single number also shows that
        // green and blue are set to 0 and not kept from the case before.
        object_method_typed(P.p, gensym("brgb"), (long)c.av.size(), c.av.data(), nullptr);
        EXPECT_DOUBLE_EQ(P.p->p_locked_bgcolor.red, c.r);
        EXPECT_DOUBLE_EQ(P.p->p_locked_bgcolor.green, c.g);
        EXPECT_DOUBLE_EQ(P.p->p_locked_bgcolor.blue, c.b);
        EXPECT_DOUBLE_EQ(P.p->p_locked_bgcolor.alpha, 1);
    }
}

TEST(JpatcherMake, LegacyCreationOfADictionaryClassFindsItsPatcher)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    testbox_setup();
    Context ctx;
    // The selector is passed apart from the atoms, so the count of 3 covers the class name and two
    // numbers. The temporary vector lives until the end of the whole statement, which keeps data()
    // valid during the call. The name in capitals still finds the class.
    t_jbox *b = jpatcher_newinstance(P.p, gensym("user"), 3, atoms({"TESTDICTBOX", 3, 4}).data());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b), gensym("testdictbox"));
    EXPECT_EQ(b->b_patcher, P.p);
    EXPECT_EQ(P.p->p_lastnewobject, (object *)b);
    EXPECT_TRUE(ctx.intact());
    // "user" without a class name makes nothing
    EXPECT_EQ(jpatcher_newinstance(P.p, gensym("user"), 1, atoms({5}).data()), nullptr);
    // The failed call added nothing to the box made above.
    EXPECT_EQ(nboxes(P.p), 1);
}

} // namespace jpatcher_make_test
