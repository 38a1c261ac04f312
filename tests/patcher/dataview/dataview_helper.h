// Shared helpers of the data view tests: a view that records every notification and call the model makes
// of it (made through the model's component seam), a client class that records every message with its
// arguments and answers from tables the test fills (and a bare client class with none of the optional
// methods), and a fixture that puts the seams back and resets the column ids and the sort record.
#pragma once

#include "patcher/dataview/jdataview.h"
#include "kernel/symbols/symbol.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

/* One notification as a view received it; desc is a copy of the cell description when the symbol carries
   one. */
struct DvNotice {
    std::string name;
    void *data = nullptr;
    bool hasdesc = false;
    t_celldesc desc{};
};

class DvFakeView : public JDataViewView
{
public:
    explicit DvFakeView(t_jdataview *m) : model(m) {}
    t_jdataview *model;
    object *patcherview = nullptr;
    bool attached = false;
    std::vector<DvNotice> notices;
    std::vector<std::string> calls;       // the view-wide calls besides notify, in order
    std::vector<void *> selection;        // selected row ids in selection order
    t_atom_long sortcolumnid = 0;
    std::vector<t_atom_long> headerids;   // column ids by header position; empty: none reported
    long hbar = -1, vbar = -1;            // scroll bar visibility as last set; -1 never set

    void attach(object *pv) override;
    void detach(object *pv) override;
    object *getpatcherview() override { return patcherview; }
    void *getcomponent() override { return this; }
    void obscuring(object *, bool) override { calls.push_back("obscuring"); }
    void repaint() override { calls.push_back("repaint"); }
    void notify(t_jdv_notifier *n) override;
    void **getselectedrows() override;
    t_atom_long getselectedrowcount() override { return (t_atom_long)selection.size(); }
    void deselectall() override;
    void selectrow(t_jdataview_section *section, t_atom_long position, bool deselectothers) override;
    t_atom_long getsortcolumnid() override { return sortcolumnid; }
    t_atom_long getcolumnidat(t_atom_long n) override;
    void savecolumnwidths(struct _dictionary *d) override;
    void **getsectionrows(t_jdataview_section *section, t_atom_long *count) override;
    void scrollrowintoview(t_jdataview_section *section, t_atom_long position) override;
    void scrollcolumnintoview(t_atom_long columnid) override;
    void scrolltosection(t_jdataview_section *section) override;
    long getscrollvalues(long, double *, double *, double *, double *) override { return -1; }
    void setscrollvalues(long horizontal, double start, double size) override;
    void setscrollbarsvisible(long horizontal, long vertical) override;
    char iscelltextselected(long) override { return 0; }
    void cellcut() override { calls.push_back("cut"); }
    void cellcopy() override { calls.push_back("copy"); }
    void cellpaste() override { calls.push_back("paste"); }

    /* The names of the notifications received, in order. */
    std::vector<std::string> names() const;
    long count(const char *name) const;
};

/* What a recording client logs and answers. */
struct RecClientState {
    std::vector<std::string> log;              // "<message> <arguments...>", row ids as numbers
    std::map<t_ptr_int, std::string> texts;    // getcelltext answers by row id
    std::map<t_ptr_int, double> values;        // getcellvalue answers by row id
    long menuitems = 0;                        // items getcellmenu offers (it writes at most the capacity)
    long editable = 0;                         // getcelleditable's answer
    long indentlevel = 0;
    long componentkind = 0;
    const char *clueheadline = nullptr, *cluetext = nullptr;
    long cluemessage = 0, clueusertext = 0;
    t_jdataview *sortinside = nullptr;         // the custom comparison sorts this model again when set
    t_jdataview *changeinside = nullptr;       // the custom comparison adds row 999 and deletes row 1 when set
    t_jdataview_sortrec *sortrec = nullptr;    // the record "sortdata" was given
};

/* A client object: class "dvtest.client" answers every message a model sends, "dvtest.bare" only
   "getcelltext" and "getcellvalue". The state belongs to the caller and must outlive the object. */
object *recclient_new(RecClientState *state);
object *bareclient_new(RecClientState *state);
/* The full class also carries the custom comparison "dvtest_cmp" (called directly with two row ids): by the
   values of the last full client made, ascending. How many log lines begin with the prefix: */
long recclient_lastlog_count(const RecClientState &s, const std::string &prefix);

inline void *dvr(t_ptr_int id)
{
    return reinterpret_cast<void *>(id);
}
inline t_ptr_int dvi(void *row)
{
    return reinterpret_cast<t_ptr_int>(row);
}
inline symbol *dvs(const char *s)
{
    return gensym(s);
}

/* Puts a recording view behind jdataview_patchervis for the test and the defaults back after it; new
   column ids start at 1 and the sort record is empty. */
class DataViewTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    /* A new model freed at the end of the test. */
    t_jdataview *model();
    /* A view made for the model through jdataview_patchervis with a fresh patcher-view object. */
    DvFakeView *addview(t_jdataview *m);
    /* The rows of a section in displayed order. */
    static std::vector<t_ptr_int> rows(t_jdataview_section *s);
    std::vector<object *> owned_;
    RecClientState pvstate_;
};

/* Every view the seam made during the current test, in the order made. */
std::vector<DvFakeView *> &dvfakeviews();
