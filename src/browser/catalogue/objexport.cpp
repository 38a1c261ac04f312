/*
** The object list export ("exportobjects", objdata.h): the file database's objects as comma-separated
** lines. Invariants: every line has exactly five fields whatever the texts hold (a field with a comma,
** semicolon, double quote or line break is quoted and its quotes doubled); the SQL carries no outside text.
*/
#include "browser/catalogue/objdata.h"

#include "browser/db/db.h"
#include "browser/db/plixdb.h"
#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstring>
#include <string>

namespace {

// Appends one field, quoting it when needed. The text a "b", c becomes "a ""b"", c", while plain
// text goes in unchanged and null adds nothing.
void append_field(std::string &line, const char *text)
{
    text = text ? text : "";
    if (!std::strpbrk(text, ",;\"\r\n")) {
        line += text;
        return;
    }
    line += '"';
    for (const char *p = text; *p; p++) {
        if (*p == '"')
            line += '"';
        line += *p;
    }
    line += '"';
}

// Answers empty text for a missing dictionary, key or symbol, so an object without class
// information still gets its full row.
const char *info_text(t_dictionary *info, const char *key)
{
    symbol *s = nullptr;
    return info && dictionary_getsym(info, gensym(key), &s) == PLIX_ERR_NONE && s ? s->s_name : "";
}

} // namespace

std::string objdata_exportline(const char *const fields[5])
{
    std::string line;
    for (int i = 0; i < 5; i++) {
        // A comma goes before each field but the first, so five empty fields give four commas and
        // a line end.
        if (i)
            line += ',';
        append_field(line, fields[i]);
    }
    line += '\n';
    return line;
}

PLIX_EXTERN_C_BEGIN

void objdata_exportobjects(symbol *filename)
{
    assert(systhread_ismainthread());
    t_database *db = plixdb_getdb();
    if (!db)
        return;
    const bool tofile = filename && filename->s_name[0];
    t_filehandle fh = nullptr;
    // The file is created before the query runs, so a name that cannot be used ends the export
    // without reading the database. For a posted export fh stays null.
    if (tofile && path_createsysfile(filename->s_name, path_getdefault(), PLIX_FOURCC('T', 'E', 'X', 'T'), &fh) != 0) {
        error("exportobjects: cannot create %s", filename->s_name);
        return;
    }
    t_db_result *result = nullptr;
    const long err = db_query_bound(db, &result,
                                    "SELECT _name, _package, _tags FROM _things WHERE _kind = 'object' AND "
                                    "(_type IS NULL OR _type = 'iLaX') AND _status = '' ORDER BY _name",
                                    0, nullptr);
    bool failed = err != 0;
    const long rows = result ? db_result_numrecords(result) : 0;
    // The first failed write ends the loop; lines already written stay in the file.
    for (long r = 0; !failed && r < rows; r++) {
        const char *name = db_result_string(result, r, 0);
        t_dictionary *info = name && name[0] ? refpage_classinfo_get(csym_box, gensym(name)) : nullptr;
        // These pointers are borrowed from the query result and from symbols, which is why the
        // result is not freed until the loop is over.
        const char *fields[5] = {name, info_text(info, "reffile"), info_text(info, "digest"),
                                 db_result_string(result, r, 1), db_result_string(result, r, 2)};
        const std::string line = objdata_exportline(fields);
        if (!tofile) {
            // The line end is dropped because each row is posted by a call of its own.
            std::string shown(line, 0, line.size() - 1);
            // Passed as an argument and not as the format, so a percent sign in a digest is
            // printed as it is.
            post("%s", shown.c_str());
            continue;
        }
        // n goes in as the length wanted and comes back as the length written, so a short write
        // counts as a failure too.
        t_ptr_size n = (t_ptr_size)line.size();
        failed = sysfile_write(fh, &n, line.data()) != 0 || n != (t_ptr_size)line.size();
    }
    if (result)
        object_free(result);
    // The file is closed even after a failed write, and an error on closing also counts, since
    // data may still be written out at that point.
    if (fh && sysfile_close(fh) != 0)
        failed = true;
    if (failed)
        error("exportobjects: the object list could not be %s", tofile ? "written" : "read");
}

PLIX_EXTERN_C_END
