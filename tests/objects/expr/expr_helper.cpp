// The expression tests' runner and their table class ("tabledata", answering "gettabhandle" and "getsize").
#include "expr_helper.h"

#include "objects/objects.h"
#include "postcapture.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/symbol.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// Turns an expression's compilation, evaluation and console output into strings, and keeps the
// tables that the texts name. expr_run clears a bare expression object, compiles with ex_new,
// fills the variables, evaluates, and sorts the captured lines into errors and the rest. tab_set
// makes a table and a second object of the same class attached to it as a listener, then binds the
// table to its symbol. s_tables holds both until tab_free takes them apart.
typedef struct _testtab {
    object t_ob;
    void *t_obex;
    t_atom_long *t_data;
    t_atom_long t_size;
    long t_modified;      /* clients only: modified notices heard */
} t_testtab;

plixclass *s_tab_class;
std::map<std::string, std::pair<t_testtab *, t_testtab *>> s_tables;   // table, its listening client

void *tab_new(symbol *, long, atom *)
{
    auto *x = (t_testtab *)object_alloc(s_tab_class);
    x->t_data = nullptr;
    x->t_size = 0;
    x->t_modified = 0;
    return x;
}

// Runs for listeners too, whose t_data stays null from tab_new.
void tab_freefn(t_testtab *x)
{
    sysmem_freeptr(x->t_data);
}

// Hands out the address of the field itself, so a write through the handle changes what tab_values
// reads.
void tab_gethandle(t_testtab *x, t_atom_long ***h) { *h = &x->t_data; }
void tab_getsize(t_testtab *x, t_atom_long *n) { *n = x->t_size; }
void tab_notify(t_testtab *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("modified"))
        x->t_modified++;
}

void tab_setup()
{
    if (s_tab_class)
        return;
    plixclass *c = class_new("tabledata", PLIX_METHOD(tab_new), PLIX_METHOD(tab_freefn), (long)sizeof(t_testtab),
                             nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_testtab, t_obex));
    class_addmethod(c, PLIX_METHOD(tab_gethandle), "gettabhandle", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tab_getsize), "getsize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tab_notify), "notify", A_CANT, 0);
    class_register(gensym("nobox"), c);
    s_tab_class = c;
}

// %.10g prints a whole number without a point, so 2 becomes 2.0 here; text with a point or an
// exponent, inf and nan stay as they are.
std::string number(double f)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", f);
    std::string s = buf;
    if (s.find_first_of(".eni") == std::string::npos)
        s += ".0";
    return s;
}

// Keeps one sort of line. Blank lines are dropped only from the non-error sort, so an error a, a
// blank line and a plain b give "a" for errors and "b" otherwise.
std::string joined(const std::string &posted, bool errors)
{
    std::istringstream in(posted);
    std::string line, out;
    while (std::getline(in, line)) {
        const bool err = line.rfind("error: ", 0) == 0;
        if (err != errors || (!errors && line.empty()))
            continue;
        out += (out.empty() ? "" : " | ") + (err ? line.substr(7) : line);
    }
    return out;
}

} // namespace

ExprOutcome expr_run(const std::string &text, const std::vector<std::string> &vars)
{
    ExprOutcome o;
    auto *x = (t_expr *)object_alloc(expr_getclass());
    if (!x) {
        o.result = "noalloc";
        return o;
    }
    // The object comes from object_alloc alone, so its variables are cleared by hand; one the
    // caller leaves out then reads as zero.
    for (int i = 0; i < EX_MAXVARS; i++) {
        x->exp_var[i] = t_ex_ex{};
        x->exp_decl[i] = 0;
    }
    x->exp_stack = nullptr;
    PostCapture cap;
    if (ex_new(x, text.c_str())) {
        o.result = "nocompile";
    } else {
        // Only the value word is written and the kind stays as compiled, so the letter must agree
        // with the text: "i 3" for a $f variable would be read as the bits of a double.
        for (size_t i = 0; i < vars.size() && i < EX_MAXVARS; i++) {
            const std::string &v = vars[i];
            t_ex_ex &var = x->exp_var[i];
            if (v[0] == 'i')
                var.ex_cont.v_int = std::stoll(v.substr(2));
            else if (v[0] == 'f')
                var.ex_cont.v_flt = std::stod(v.substr(2));
            else
                var.ex_cont.v_sym = gensym(v.substr(2).c_str());
        }
        if (!expr_evaluate(x)) {
            o.result = "noeval";
        } else {
            const t_ex_ex &r = x->exp_res;
            if (r.ex_type == ET_INT)
                o.result = "int " + std::to_string(r.ex_cont.v_int);
            else if (r.ex_type == ET_FLT)
                o.result = "float " + number(r.ex_cont.v_flt);
            else if (r.ex_type == ET_SYM)
                o.result = std::string("symbol ") + r.ex_cont.v_sym->s_name;
            else
                o.result = "kind " + std::to_string(r.ex_type);
        }
    }
    object_free(x);
    // Read after the free, so anything posted while freeing counts too.
    const std::string posted = cap.text();
    o.errors = joined(posted, true);
    o.others = joined(posted, false);
    return o;
}

void tab_set(const char *name, const std::vector<t_atom_long> &values)
{
    tab_setup();
    // The old pair must go first, as the assignment to s_tables below would lose its pointers.
    tab_free(name);
    auto *t = (t_testtab *)tab_new(nullptr, 0, nullptr);
    auto *client = (t_testtab *)tab_new(nullptr, 0, nullptr);
    t->t_size = (t_atom_long)values.size();
    // One element more than the size, so an empty table still asks for a block.
    t->t_data = (t_atom_long *)sysmem_newptrclear(sizeof(t_atom_long) * (values.size() + 1));
    if (!values.empty())
        std::memcpy(t->t_data, values.data(), sizeof(t_atom_long) * values.size());
    object_attach_byptr_register(client, t, gensym("nobox"));
    gensym(name)->s_thing = &t->t_ob;
    s_tables[name] = {t, client};
}

std::vector<t_atom_long> tab_values(const char *name)
{
    auto it = s_tables.find(name);
    if (it == s_tables.end())
        return {};
    t_testtab *t = it->second.first;
    return std::vector<t_atom_long>(t->t_data, t->t_data + t->t_size);
}

long tab_modified_count(const char *name)
{
    auto it = s_tables.find(name);
    // -1 tells an unknown name from a table whose listener heard nothing.
    return it == s_tables.end() ? -1 : it->second.second->t_modified;
}

void tab_free(const char *name)
{
    auto it = s_tables.find(name);
    if (it == s_tables.end())
        return;
    // Cleared first so that no expression finds a table being freed. The listener is detached
    // while both objects exist, and the entry goes last because it holds both pointers.
    gensym(name)->s_thing = nullptr;
    object_detach_byptr(it->second.second, it->second.first);
    object_free(it->second.second);
    object_free(it->second.first);
    s_tables.erase(it);
}
