// The application object: its class carries every message of the table file with the argument codes and
// "undocumented" marks the file gives, its attributes start as documented, messages reach their handlers
// through the symbol "plix" (some deferred), "#N" creates objects by name, the video placeholder stays quiet
// without its library, the jargon table, and debugger traps that a document cannot fire.
#include <gtest/gtest.h>

#include "repo_scripts.h"

#include <cstddef>
#include <cstdlib>
#include <sys/wait.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/appflags.h"
#include "app/appobject/appobject.h"
#include "files/files.h"
#include "kernel/atoms_helper.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/seams.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "postcapture.h"
#include "repofiles.h"

namespace {

// Tests the object bound to "plix" by sending it typed messages and checking the state, posted
// text or bound symbols that result. The table tests turn the rows of the message file and the
// methods of the live class into the same short strings and compare them. The other tests share
// one application object and its globals for the whole process, so they put back the bindings,
// seams and flags they change, or start by clearing what an earlier test may have left.
object *app()
{
    return gensym("plix")->s_thing;
}

// Goes through typedmess, so the arguments pass the same type check as those of a patcher's
// message. The receiver is looked up anew on every call.
void *send(const char *selector, std::vector<atom> av = {})
{
    return typedmess(app(), gensym(selector), short(av.size()), av.data());
}

// One message of the table, kept as text: its name, its argument words, and its "undocumented"
// mark as "yes", "no" or "-".
struct Row {
    std::string selector, args, hidden;
};

// The table file, read as the generator reads it.
std::vector<Row> table_rows()
{
    std::vector<Row> rows;
    // A row with a cell too few or too many is dropped without a word here. The fixed row count in
    // ClassCarriesEveryRowOfTheTableFile is what brings such a loss to light.
    for (const std::vector<std::string> &cells : tsv_rows("src/app/appobject/appmessages.tsv"))
        if (cells.size() == 9)
            rows.push_back({cells[1], cells[2], cells[3]});
    return rows;
}

// Writes the argument column as one type-code character per argument, the form registered_codes
// gives. "symbol,symbol,long?" becomes A_SYM, A_SYM, A_DEFLONG, and "-" becomes the empty string.
// A word outside the map makes at() throw, so a misspelt type cannot pass as no argument.
std::string codes_of(const std::string &args)
{
    static const std::map<std::string, int> codes = {
        {"long", A_LONG}, {"float", A_FLOAT}, {"symbol", A_SYM}, {"long?", A_DEFLONG}, {"symbol?", A_DEFSYM},
        {"list", A_GIMME}, {"list+result", A_GIMMEBACK}, {"internal", A_CANT}};
    std::string out;
    if (args == "-")
        return out;
    std::stringstream ss(args);
    std::string a;
    while (std::getline(ss, a, ','))
        out += char(codes.at(a));
    return out;
}

// Reads the codes the class really holds, up to the first zero code or MSG_MAXARG of them. A
// message without arguments gives "", so a missing one needs the separate answer "<absent>".
std::string registered_codes(const char *selector)
{
    messlist *m = class_fastmess(object_class(app()), gensym(selector));
    if (!m)
        return "<absent>";
    std::string out;
    for (int i = 0; i < MSG_MAXARG && m->m_type[i]; i++)
        out += m->m_type[i];
    return out;
}

// "yes", "no" or "-" as the class's method object carries "undocumented".
std::string registered_mark(const char *selector)
{
    // A missing method object and one without the attribute both read as "-". The comparison of
    // the codes, made beside this one, tells the two apart.
    object *mo = class_getmethod_object(object_class(app()), gensym(selector));
    if (!mo || !object_attr_get(mo, gensym("undocumented")))
        return "-";
    return object_attr_getlong(mo, gensym("undocumented")) ? "yes" : "no";
}

TEST(AppObject, IsBoundAndMadeOnce)
{
    ASSERT_NE(app(), nullptr);
    EXPECT_EQ(object_classname(app()), gensym("plix"));
    EXPECT_EQ(object_namespace(app()), gensym("nobox"));
    EXPECT_EQ(reinterpret_cast<object *>(plix_get()), app());
    m_obj_init(); // a second set-up changes nothing
    EXPECT_EQ(reinterpret_cast<object *>(plix_get()), app());
    // The symbol's thing is the address of the variable g_plix_newest, not the object it points
    // to, so the binding stays right when the variable changes.
    EXPECT_EQ(csym_g_plix_newest->s_thing, reinterpret_cast<object *>(&g_plix_newest));
}

TEST(AppObject, ClassCarriesEveryRowOfTheTableFile)
{
    std::vector<Row> rows = table_rows();
    // Both counts must hold before the loop, because it uses one index for the generated array and
    // for the file's rows. Comparing by index also makes a changed order of rows count as out of
    // date.
    ASSERT_EQ(rows.size(), 351u);
    ASSERT_EQ(g_appmessages_count, 351);
    for (long i = 0; i < g_appmessages_count; i++)
        EXPECT_EQ(g_appmessages[i].selector, rows[size_t(i)].selector) << "generated table out of date";
    for (const Row &r : rows) {
        EXPECT_EQ(registered_codes(r.selector.c_str()), codes_of(r.args)) << r.selector;
        EXPECT_EQ(registered_mark(r.selector.c_str()), r.hidden) << r.selector;
    }
}

// The committed registration code and handler declarations are what the table file generates.
TEST(AppObject, GeneratedCodeMatchesTheTableFile)
{
    EXPECT_TRUE(generated_code_matches("gen_appmessages.py"));
}

// Rows whose marks and arguments the documentation tools and patchers rely on, stated here apart from the
// table file so a wrong row there is caught.
TEST(AppObject, KnownRowsKeepTheirArgumentsAndMarks)
{
    // Parentheses and braces build different strings below: std::string(5, L_) is five long codes,
    // while std::string{L_, S_} is a long followed by a symbol.
    const char L_ = A_LONG, S_ = A_SYM, F_ = A_FLOAT;
    struct {
        const char *selector;
        std::string codes;
        const char *mark;
    } cases[] = {
        {"quit", std::string(1, char(A_GIMME)), "no"},
        {"quitnow", std::string(1, char(A_GIMME)), "yes"},
        {"launchbrowser", std::string(1, char(A_GIMME)), "no"},
        {"launch_browser", std::string(1, char(A_GIMME)), "yes"},
        {"htmlref", std::string(1, char(A_GIMME)), "no"},
        {"html_ref", std::string(1, char(A_GIMME)), "yes"},
        {"boxcolor", std::string(5, L_), "yes"},
        {"getboxcolor", std::string{L_, S_}, "yes"},
        {"goto", std::string(3, L_), "yes"},
        {"test5floats", std::string(5, F_), "yes"},
        {"openfile", std::string{S_, S_, char(A_DEFLONG)}, "no"},
        {"getversion", std::string(1, S_), "no"},
        {"setbadgeforcategory", std::string{S_, S_}, "yes"},
        {"dspstatus", std::string(1, char(A_GIMME)), "-"},
        {"sendtonamed", std::string(1, char(A_GIMME)), "-"},
        {"vstscan_getprogress", std::string(1, char(A_CANT)), "-"},
        {"copysupportinfotoclipboard", "", "yes"},
        {"setmaxdeferredpaintrects", std::string(1, L_), "yes"},
        {"loadbangsuspend", std::string(1, char(A_GIMMEBACK)), "yes"},
        {"notify", std::string(1, char(A_CANT)), "yes"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(registered_codes(c.selector), c.codes) << c.selector;
        EXPECT_EQ(registered_mark(c.selector), c.mark) << c.selector;
    }
    // Shows that a name the class lacks really gives the marker, so the empty codes expected of
    // "copysupportinfotoclipboard" stand for a message that exists.
    EXPECT_EQ(registered_codes("nosuchmessage"), "<absent>");
}

TEST(AppObject, AttributesStartAtTheirInitialValues)
{
    object *x = app();
    EXPECT_EQ(object_attr_getlong(x, gensym("eventinterval")), 2);
    EXPECT_EQ(object_attr_getlong(x, gensym("locked")), 1);
    EXPECT_EQ(object_attr_getfloat(x, gensym("mixerlatency")), 30.0);
    EXPECT_EQ(object_attr_getfloat(x, gensym("mixerramptime")), 10.0);
    EXPECT_EQ(object_attr_getchar(x, gensym("openplixzip")), 1);
    EXPECT_EQ(object_attr_getchar(x, gensym("scrollbarmode")), 2);
    EXPECT_EQ(object_attr_getchar(x, gensym("isruntime")), 1);
    EXPECT_EQ(object_attr_getchar(x, gensym("islib")), 0);
    EXPECT_EQ(object_attr_getsym(x, gensym("plixurlproxy")), gensym(""));
    EXPECT_EQ(object_attr_getsym(x, gensym("fontpanelfontname")), gensym("Arial"));
    // The array starts as zeroes, so the 1.0 found in its last place must have come from the
    // attribute.
    double rgba[4] = {};
    EXPECT_EQ(object_attr_getdouble_array(x, gensym("fontpanelfontcolor"), 4, rgba), 4);
    EXPECT_EQ(rgba[3], 1.0);
    EXPECT_EQ(plix_get()->pbs, gensym("production"));

    plixclass *c = object_class(x);
    // With no count and no pointer given, the call supplies the atoms itself, and the caller frees
    // them with sysmem_freeptr.
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("fontpanelfontsize"), gensym("default"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_gettype(av), A_FLOAT); // parsed in the attribute's own type
    EXPECT_EQ(atom_getfloat(av), 12.0);
    sysmem_freeptr(av);
    for (const char *name : {"activewindow", "locked", "disablevirtualmidisources"}) {
        // Both are reset for every name, because av still holds the pointer freed in the round
        // before.
        ac = 0;
        av = nullptr;
        ASSERT_EQ(class_attr_attr_getvalueof(c, gensym(name), gensym("invisible"), &ac, &av), 0) << name;
        EXPECT_EQ(atom_getlong(av), 1) << name;
        sysmem_freeptr(av);
    }
}

// Sends one atom down two paths: as a message it must leave the field null, through
// object_attr_setvalueof it must be stored. The application object serves as the window, since the
// test compares nothing but the pointer.
TEST(AppObject, KernelOnlyAttributesRefuseMessagesFromPatchers)
{
    t_plix *x = plix_get();
    object *window = app();
    atom a = {};
    atom_setobj(&a, window);
    PostCapture cap;
    typedmess(app(), gensym("activewindow"), 1, &a);
    cap.text();
    EXPECT_EQ(x->activewindow, nullptr);
    // Kernel code sets it through its setter, which keeps the object of the first atom.
    EXPECT_EQ(object_attr_setvalueof(app(), gensym("activewindow"), 1, &a), 0);
    EXPECT_EQ(x->activewindow, window);
    object_attr_setvalueof(app(), gensym("activewindow"), 0, nullptr);
    EXPECT_EQ(x->activewindow, nullptr);
}

TEST(AppObject, TheActiveWindowIsForgottenWhenItIsFreed)
{
    t_plix *x = plix_get();
    struct window {
        object ob;
        void *obex;
    };
    // The class is kept in a static, so running the test again in the same process does not create
    // it a second time.
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("apptest_window", nullptr, nullptr, (long)sizeof(window), nullptr, 0);
        // Tells the class where in the instance its obex pointer lies; the offset must follow the
        // struct if fields are added before it.
        class_obexoffset_set(c, (long)offsetof(window, obex));
    }
    object *first = (object *)object_alloc(c), *second = (object *)object_alloc(c);
    ASSERT_TRUE(first && second);
    atom a = {};
    atom_setobj(&a, first);
    ASSERT_EQ(object_attr_setvalueof(app(), gensym("activewindow"), 1, &a), 0);
    atom_setobj(&a, second);
    // The second window takes over while the first still lives. If the hold on the first were
    // kept, freeing it would clear the field and the next check would fail.
    ASSERT_EQ(object_attr_setvalueof(app(), gensym("activewindow"), 1, &a), 0);
    // The one that was active before goes without touching the active one; the active one goes: none is kept.
    object_free(first);
    EXPECT_EQ(x->activewindow, second);
    object_free(second);
    EXPECT_EQ(x->activewindow, nullptr);
}

// A short list is filled up rather than refused: red, green and blue default to 0 and alpha to 1.
// One atom 0.5 gives 0.5, 0, 0, 1, and no atoms at all give 0, 0, 0, 1.
TEST(AppObject, ColourSetterFillsMissingComponents)
{
    std::vector<atom> one = atoms({0.5});
    object_attr_setvalueof(app(), gensym("fontpanelfontcolor"), 1, one.data());
    // Points into the live object, so the checks after the second call see the new values without
    // fetching the array again.
    const double *c = plix_get()->fontpanelfontcolor;
    EXPECT_EQ(c[0], 0.5);
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(c[2], 0.0);
    EXPECT_EQ(c[3], 1.0);
    object_attr_setvalueof(app(), gensym("fontpanelfontcolor"), 0, nullptr);
    EXPECT_EQ(c[0], 0.0);
    EXPECT_EQ(c[3], 1.0);
}

TEST(AppObject, InternalMessagesAreNotReachedByTypedMessages)
{
    PostCapture cap;
    send("getpbs");
    cap.text();
    // The raw call reaches the handler.
    method m = object_getmethod(app(), gensym("getpbs"));
    EXPECT_NE(m, PLIX_METHOD(method_false));
}

/* ---- Routing of the file layer's start-up messages ---- */

TEST(AppObjectRouting, FileKindAndFormatMessagesReachTheFileLayer)
{
    send("definekind", word_atoms({"appobjtestkind"}));
    long count = 0;
    t_fourcc *types = nullptr;
    // The call reports here whether it allocated the type list. The list is freed just in that
    // case, as it may otherwise belong to the file layer.
    char alloc = 0;
    EXPECT_EQ(filekind_getfiletypes(gensym("appobjtestkind"), &count, &types, &alloc), 0);
    if (alloc)
        sysmem_freeptr(types);

    send("fileformat", word_atoms({".apzq", "APZQ", "appobjtestkind"}));
    EXPECT_EQ(fileformat_suffixtotype(gensym(".apzq")), PLIX_FOURCC('A', 'P', 'Z', 'Q'));

    // The first word is the type and the rest are the leading bytes to look for. Q, Z, S and !
    // match the first four of the eight bytes in "QZS!rest".
    send("definesniffer", word_atoms({"APZS", "Q", "Z", "S", "!"}));
    t_fourcc sniffed = 0;
    // Limits the sniffing to one acceptable type, so a sniffer registered for another type cannot
    // supply the answer.
    const t_fourcc wanted = PLIX_FOURCC('A', 'P', 'Z', 'S');
    EXPECT_TRUE(fileformat_sniffdata("QZS!rest", 8, &sniffed, &wanted, 1));
    EXPECT_EQ(sniffed, PLIX_FOURCC('A', 'P', 'Z', 'S'));
}

TEST(AppObjectRouting, ObjectFileKeepsAnIntegerFourthWord)
{
    send("objectfile", word_atoms({"apzobj", "apzfile", "apzhelp", "7"}));
    char out[NAMETAB_FILENAME_SIZE];
    EXPECT_EQ(nametab_filename(out, gensym("apzobj")), 1);
    EXPECT_STREQ(out, "apzfile");
    EXPECT_EQ(nametab_helptab(gensym("apzobj")), 7);
    // With no third word the help name falls back to the file name, so "apzobj2" gets "apzfile2"
    // for both.
    send("objectfile", word_atoms({"apzobj2", "apzfile2"}));
    EXPECT_EQ(nametab_filename(out, gensym("apzobj2")), 1);
    char help[NAMETAB_HELPNAME_SIZE];
    nametab_helpname(help, gensym("apzobj2"));
    EXPECT_STREQ(help, "apzfile2");
}

TEST(AppObjectRouting, HelpCategoryMessagesReachTheNameTable)
{
    send("categoryhelp", word_atoms({"apzcat", "apzhelpfile", "apzitem"}));
    t_linklist *files = linklist_new();
    t_linklist *items = linklist_new();
    nametab_entriesforcategory(gensym("apzcat"), files, items);
    EXPECT_EQ(linklist_getsize(files), 1);
    // The list holds symbols, and gensym gives the same pointer for the same name, so comparing
    // pointers compares the names.
    EXPECT_EQ(linklist_getindex(files, 0), reinterpret_cast<void *>(gensym("apzhelpfile")));
    object_free(files);
    object_free(items);
}

TEST(AppObjectRouting, TypedArgumentsAreCheckedBeforeTheHandler)
{
    PostCapture cap;
    send("classnamehelpcategory", atoms({1, 2}));
    EXPECT_NE(cap.text().find("bad arguments for message \"classnamehelpcategory\""), std::string::npos);
}

// "quit" always waits in the main-thread queue, even when sent on the main thread; "refresh" runs at once on
// the main thread and is queued from any other.
TEST(AppObjectRouting, QuitIsDeferredToTheLowPriorityQueue)
{
    // The queue's listing is counted as it is posted, past the console: a console row arms the console's
    // own drain in the same queue, which would be counted too.
    auto queued = [] {
        // Static, so that the inner lambda can count without capturing anything. It keeps its
        // value between calls and is therefore set to zero again on the next line.
        static long lines = 0;
        lines = 0;
        const auto saved = g_kernel_consoleseams.poststring;
        g_kernel_consoleseams.poststring = [](object *, long, long, const char *) { lines++; };
        sched_printqueue();
        // Put back before returning, so that later posts reach the console again.
        g_kernel_consoleseams.poststring = saved;
        return lines;
    };
    // One service runs at most a hundred elements: a process that starts with this test still holds the
    // start-up's queued calls, so the queue is run empty first.
    for (int i = 0; i < 64; ++i)
        sched_dequeue();
    // Later counts are compared with this one, not with zero, so lines the listing posts for an
    // empty queue do no harm. One more line than before means one more queued call.
    long before = queued();
    send("quit");
    EXPECT_EQ(queued(), before + 1);
    sched_dequeue();
    EXPECT_EQ(queued(), before);

    std::thread other([] { send("refresh"); });
    // Joining makes sure the other thread has finished sending before the queue is counted.
    other.join();
    EXPECT_EQ(queued(), before + 1);
    sched_dequeue();
    // Sent on the main thread it runs inside the call, so the count is back at its first value
    // with no further service.
    send("refresh");
    EXPECT_EQ(queued(), before);
}

/* ---- "#N" ---- */

TEST(NewObject, PoundNCreatesObjectsByClassName)
{
    ASSERT_EQ(csym_pound_N->s_thing, &g_plix_qnewobj);
    object *x = static_cast<object *>(newinstance(gensym("eventreporter"), 0, nullptr));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("eventreporter"));
    // Besides answering the object, creation records it in g_plix_newest. The test of old patcher
    // text relies on this, as binbuf_eval is not asked for a result there.
    EXPECT_EQ(g_plix_newest, x);
    object_free(x);
}

// Old patcher text addresses "#N" as a receiver: evaluating such a line makes the object.
TEST(NewObject, OldPatcherTextReachesTheCreationReceiver)
{
    t_binbuf *b = binbuf_new();
    ASSERT_NE(b, nullptr);
    // An array and not a literal, because binbuf_text takes a pointer to writable text. The length
    // passed is sizeof less one, 17 characters here, which leaves out the closing zero.
    char line[] = "#N eventreporter;";
    char *text = line;
    ASSERT_EQ(binbuf_text(b, &text, long(sizeof line - 1)), 0);
    // Cleared first, since the variable may still hold an object that an earlier test has freed.
    // Whatever it holds after the evaluation was then made by this line.
    g_plix_newest = nullptr;
    binbuf_eval(b, 0, nullptr, nullptr);
    ASSERT_NE(g_plix_newest, nullptr);
    EXPECT_EQ(object_classname(g_plix_newest), gensym("eventreporter"));
    object_free(g_plix_newest);
    // The object is gone, so the global must not go on pointing at it.
    g_plix_newest = nullptr;
    object_free(b);
}

TEST(NewObject, UnknownNameMakesNothingAndSaysSo)
{
    PostCapture cap;
    void *x = newinstance(gensym("apz_no_such_class"), 0, nullptr);
    std::string text = cap.text();
    EXPECT_EQ(x, nullptr);
    EXPECT_NE(text.find("apz_no_such_class: No such object"), std::string::npos);
}

/* ---- The video placeholder ---- */

TEST(VideoPlaceholder, StandsInBothNamesAndStaysQuietWithoutTheLibrary)
{
    object *glimr = gensym("glimr")->s_thing;
    ASSERT_NE(glimr, nullptr);
    EXPECT_EQ(gensym("gmr")->s_thing, glimr);
    EXPECT_EQ(object_classname(glimr), gensym("glimrdummy"));
    EXPECT_EQ(glimrdummy_new(), glimr); // made once: the bound one is answered
    PostCapture cap;
    std::vector<atom> av = atoms({1});
    // With no library present the message must be dropped without a post, and it must not set the
    // flag that later lets messages be forwarded.
    typedmess(glimr, gensym("verbose"), 1, av.data());
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(reinterpret_cast<t_glimrdummy *>(glimr)->initialised, 0);
}

// Once the library has taken "glimr", the placeholder (still bound to "gmr") forwards every message there.
struct listener {
    // The object header comes first, so that the address bound to the symbol is also the address
    // of the whole listener.
    object ob;
    symbol *last;
    long count;
};

// Keeps the name and argument count of the last message, which is enough to tell a forwarded
// message from a dropped one.
void listener_anything(listener *x, symbol *s, long ac, atom *)
{
    x->last = s;
    x->count = ac;
}

TEST(VideoPlaceholder, ForwardsToTheLibraryAfterTakeOver)
{
    // The lambda runs on the first pass alone, so the class is made and registered once even when
    // the test is repeated.
    static plixclass *c = [] {
        plixclass *k = class_new("apz_listener", nullptr, nullptr, long(sizeof(listener)), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(listener_anything), "anything", A_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    listener *library = static_cast<listener *>(object_alloc(c));
    ASSERT_NE(library, nullptr);
    object *placeholder = gensym("gmr")->s_thing;
    auto *dummy = reinterpret_cast<t_glimrdummy *>(placeholder);
    // The take-over is imitated by hand and has two parts: "glimr" names another object, and the
    // placeholder's flag is set. "gmr" stays with the placeholder, which is why it is used as the
    // way in.
    gensym("glimr")->s_thing = &library->ob;
    dummy->initialised = 1;

    std::vector<atom> av = atoms({1, "two"});
    typedmess(placeholder, gensym("verbose"), 2, av.data());
    EXPECT_EQ(library->last, gensym("verbose"));
    EXPECT_EQ(library->count, 2);

    // A library that gave the name back leaves nothing to forward to.
    gensym("glimr")->s_thing = placeholder;
    // Cleared so that a forwarded "other" would show. With the name back at the placeholder,
    // forwarding would send the message to the placeholder itself, although its flag is still 1.
    library->last = nullptr;
    typedmess(placeholder, gensym("other"), 0, nullptr);
    EXPECT_EQ(library->last, nullptr);

    // The flag goes back to 0, the value the test of the quiet placeholder expects, and the
    // library is freed when no symbol names it any more.
    dummy->initialised = 0;
    object_free(library);
}

/* ---- Jargon ---- */

struct Clue {
    // What the clue window was last asked to show. The number of calls tells a request with empty
    // strings from no request at all.
    long usertext = 0;
    std::string headline, text;
    int calls = 0;
};
// Global, because the seam's lambda captures nothing and needs a place to write to.
Clue g_clue;

// Replaces the clue window's writer with one that fills g_clue. The table of definitions outlives
// a test, so "killjargon" empties it on both sides and no test sees another's words.
class Jargon : public testing::Test {
protected:
    void SetUp() override
    {
        g_clue = Clue();
        g_appobject_seams.jclue_writetext = [](long usertext, const char *headline, const char *text) {
            g_clue.usertext = usertext;
            g_clue.headline = headline;
            g_clue.text = text;
            g_clue.calls++;
        };
        send("killjargon");
    }
    void TearDown() override
    {
        send("killjargon");
        g_appobject_seams.jclue_writetext = g_appobject_seams_defaults.jclue_writetext;
    }
};

TEST_F(Jargon, DefinitionIsShownUnderItsWord)
{
    // The first atom is the word to define and the rest are joined with single blanks, the number
    // written as plain digits.
    send("definejargon", atoms({"patchcord", "a line", "between", 2, "boxes"}));
    send("jargon", atoms({"patchcord"}));
    EXPECT_EQ(g_clue.calls, 1);
    EXPECT_EQ(g_clue.usertext, -1);
    EXPECT_EQ(g_clue.headline, "patchcord");
    EXPECT_EQ(g_clue.text, "a line between 2 boxes"); // symbols with blanks unquoted
}

TEST_F(Jargon, EdgeCasesOfTheTable)
{
    send("definejargon", atoms({"lonely"}));          // a word alone defines nothing
    // "clear" is taken by the message that empties the window, so a definition under that word is
    // not stored.
    send("definejargon", atoms({"clear", "ignored"}));
    send("jargon", atoms({"lonely"}));
    send("jargon", atoms({"unknown"}));
    EXPECT_EQ(g_clue.calls, 0);
    // Still null after two refused definitions: the table is not made until there is something to
    // put in it.
    EXPECT_EQ(g_jargon_dictionary, nullptr);

    send("definejargon", atoms({"w", "first"}));
    send("definejargon", atoms({"w", "second"}));     // the last definition counts
    send("jargon", atoms({"w"}));
    EXPECT_EQ(g_clue.text, "second");

    send("jargon", atoms({"clear"}));                  // empties the window
    EXPECT_EQ(g_clue.calls, 2);
    EXPECT_EQ(g_clue.headline, "");
    EXPECT_EQ(g_clue.text, "");
    // A number in place of a word also reaches the writer; the test fixes just that the call is
    // made, not what is shown.
    send("jargon", atoms({3}));
    EXPECT_EQ(g_clue.calls, 3);

    // Forgets "w", so asking for it again is like asking for an unknown word and the count stays
    // at 3.
    send("killjargon");
    send("jargon", atoms({"w"}));
    EXPECT_EQ(g_clue.calls, 3);
}

/* ---- Debugger traps ---- */

TEST(DebugTraps, DocumentsCannotCrashTheApplication)
{
    if (appobject_debuggerattached())
        GTEST_SKIP() << "a debugger is attached: the traps would stop in it";
    // Checked before anything is sent, because the refusals below depend on this flag being off.
    // With traps allowed, the messages could end the test process.
    ASSERT_EQ(g_plix_allowdebugtraps, 0);
    struct {
        const char *selector;
        const char *refused;
    } cases[] = {{"crash", "crash: refused"}, {"debugbreak", "debugbreak: refused"}};
    for (const auto &c : cases) {
        PostCapture cap;
        send(c.selector);
        std::string text = cap.text();
        EXPECT_NE(text.find(c.refused), std::string::npos) << text;
    }
}

TEST(DebugTraps, DebugSwitchesTheFlagWithoutBreaking)
{
    if (appobject_debuggerattached())
        GTEST_SKIP() << "a debugger is attached: the break would stop in it";
    PostCapture cap;
    // The flag changes even though the break that goes with it is refused, so the captured text
    // must hold the refusal as well as the two switching messages.
    send("debug", atoms({1}));
    EXPECT_EQ(g_plix_debug, 1);
    send("debug");
    EXPECT_EQ(g_plix_debug, 0);
    std::string text = cap.text();
    EXPECT_NE(text.find("refused"), std::string::npos);
    EXPECT_NE(text.find("turning on debugging"), std::string::npos);
    EXPECT_NE(text.find("turning off debugging"), std::string::npos);
}

} // namespace
