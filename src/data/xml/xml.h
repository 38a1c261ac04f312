/*
** The XML document tree and its reader and writer. Six "nobox" classes make the nodes: a document,
** elements, attribute nodes, text, comments and CDATA sections. Every node begins with t_xmltree_node;
** a parent owns its child list and attribute list, and freeing a node frees its whole subtree. Text in the
** tree is always UTF-8: the parser is the one place where a file's declared encoding is decoded.
*/
#ifndef PLIX_DATA_XML_XML_H
#define PLIX_DATA_XML_XML_H

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;
struct _charset_converter;

/* Forms of a node's value. */
enum { XMLTREE_VALUE_NONE = 0, XMLTREE_VALUE_ATOMS = 1, XMLTREE_VALUE_TEXT = 2 };

/* The record every node class begins with, directly after the object header. */
typedef struct _xmltree_node {
    object n_ob;
    symbol *nodename;                  /* tag, attribute name, "text"/"comment"/"cdata", or empty */
    atom *nodevalue_atoms;             /* owned; the value when held as atoms */
    t_atom_long nodevalue_count;
    char *nodevalue_text;              /* owned, NUL-terminated; the value when held as text */
    symbol *nodetype;                  /* "document", "element", "attribute", "text", "comment", "cdata" */
    struct _xmltree_node *parentnode;
    struct _linklist *childnodes;      /* made on first insertion; owns the children */
    struct _xmltree_node *firstchild;
    struct _xmltree_node *lastchild;
    struct _xmltree_node *previoussibling;
    struct _xmltree_node *nextsibling;
    struct _linklist *attributes;      /* made on first use; owns the attribute nodes */
    struct _xmltree_node *ownerdocument; /* null for a document */
    uint8_t nodevalue_form;            /* XMLTREE_VALUE_... */
} t_xmltree_node;

typedef t_xmltree_node t_xmltree_element;

typedef struct _xmltree_attribute {
    t_xmltree_node a_node;
    t_atom_long specified;             /* 1 for attributes read from XML text */
    struct _xmltree_node *a_owner;     /* the element whose list holds it, or null */
} t_xmltree_attribute;

/* Text, comment and CDATA nodes. */
typedef struct _xmltree_charnode {
    t_xmltree_node c_node;
    t_atom_long length;                /* bytes of data without the NUL */
    char *data;                        /* owned UTF-8, NUL-terminated; null until first set */
    t_atom_long c_capacity;            /* bytes allocated for data (appends grow it geometrically) */
} t_xmltree_charnode;

typedef t_xmltree_charnode t_xmltree_text;
typedef t_xmltree_charnode t_xmltree_comment;
typedef t_xmltree_charnode t_xmltree_cdata;

typedef struct _xmltree_document {
    t_xmltree_node d_node;
    symbol *filename;                  /* the last file read or written */
    short path;
    t_xmltree_node *parsecursor;       /* only while parsing */
    t_atom_long parsedepth;
    char header;                       /* write the XML declaration */
    symbol *encoding;                  /* "utf-8", "utf-16", "iso-8859-1" or "us-ascii" */
    char pi;                           /* write the processing instruction */
    symbol *pitarget;
    symbol *pidata;
    struct _charset_converter *converter; /* only during one write */
} t_xmltree_document;

/* State of xml_textslurp: a caller's buffer of size bytes, used bytes so far (the NUL not counted). */
typedef struct _xml_textslurp_state {
    char *buffer;
    long size;
    long used;
} t_xml_textslurp_state;

/* Seams into the files layer, filled by it at start-up. Empty: nothing is found (-1), dialogs cancel. */
typedef struct xmltree_fileseams {
    short (*locatefile_extended)(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                 short count);
    long (*open_dialog)(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count);
    short (*saveasdialog_extended)(char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                   short count);
} xmltree_fileseams;
extern xmltree_fileseams g_xmltree_fileseams;

/* ---- Start-up: makes and registers the six classes (once). 0. */
long xmltree_init(void);

/* ---- Construction. Constructors ignore their arguments; free functions free the node and its subtree. */
t_xmltree_document *xmltree_document_new(symbol *s, long ac, atom *av);
void xmltree_document_free(t_xmltree_document *x);
t_xmltree_element *xmltree_element_new(symbol *s, long ac, atom *av);
void xmltree_element_free(t_xmltree_element *x);
t_xmltree_attribute *xmltree_attribute_new(symbol *s, long ac, atom *av);
void xmltree_attribute_free(t_xmltree_attribute *x);
t_xmltree_text *xmltree_text_new(symbol *s, long ac, atom *av);
void xmltree_text_free(t_xmltree_text *x);
t_xmltree_comment *xmltree_comment_new(symbol *s, long ac, atom *av);
void xmltree_comment_free(t_xmltree_comment *x);
t_xmltree_cdata *xmltree_cdata_new(symbol *s, long ac, atom *av);
void xmltree_cdata_free(t_xmltree_cdata *x);

/* For node classes of plug-ins: set-up of the class, then the common fields in constructor and free. */
void xmltree_node_addinterface(plixclass *c);
void xmltree_charnode_addinterface(plixclass *c);
void xmltree_node_new(t_xmltree_node *x, symbol *nodetype);
void xmltree_node_free(t_xmltree_node *x);
void xmltree_charnode_new(t_xmltree_charnode *x, symbol *nodetype);
void xmltree_charnode_free(t_xmltree_charnode *x);

/* ---- Create operations: a new node owned by the caller until inserted (its ownerdocument doc, which may
** be null); a null name gives null. */
t_xmltree_element *xmltree_document_createelement(t_xmltree_document *doc, symbol *tag);
t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *doc, const char *text);
t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *doc, const char *text);
t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *doc, const char *text);
t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *doc, symbol *name);
/* Declaration on with one of the four encodings; any other symbol turns it off and sets "utf-8". */
void xmltree_document_createheader(t_xmltree_document *doc, symbol *encoding);
void xmltree_document_createprocessinginstruction(t_xmltree_document *doc, symbol *target, symbol *data);
t_plixerr xmltree_document_filename(t_xmltree_document *doc, void *attr, long ac, atom *av);
struct _linklist *xmltree_document_getelementsbytagname(t_xmltree_document *doc, symbol *tag);

/* ---- Child lists. The four changing calls run inside the global critical region. */
t_plixerr xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *refchild);
t_plixerr xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *newchild, t_xmltree_node *oldchild);
t_plixerr xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child);  /* frees the child */
t_plixerr xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child);
long xmltree_node_haschildnodes(t_xmltree_node *x);
t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *x);                      /* null: nothing is copied */
t_plixerr xmltree_node_removeallchildren(t_xmltree_node *x);
/* Sorts with a less-or-equal comparison of two nodes, then relinks siblings; -1 without a child list. */
t_plixerr xmltree_node_sortchildlist(t_xmltree_node *x, long (*cmp)(void *a, void *b));

/* ---- Node values. Getters: a caller's array (non-zero count and pointer) is filled and the count
** lowered to what was filled; otherwise one is allocated (sysmem_newptr) for the caller. A node without a
** value leaves count and pointer untouched. */
t_plixerr xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *text);
t_plixerr xmltree_node_getnodevalasstring(t_xmltree_node *x, long *size, char **text);
t_plixerr xmltree_node_nodevalue(t_xmltree_node *x, void *ignored, long ac, atom *av);
t_plixerr xmltree_node_getnodevalue(t_xmltree_node *x, void *ignored, long *ac, atom **av);

/* ---- Element attributes */
t_plixerr xmltree_element_getattribute(t_xmltree_element *x, symbol *name, long *ac, atom **av); /* -1 absent */
t_plixerr xmltree_element_setattribute(t_xmltree_element *x, symbol *name, long ac, atom *av);
t_plixerr xmltree_element_removeattribute(t_xmltree_element *x, symbol *name);                 /* -1 absent */
t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, symbol *name);
/* Replaces (and frees) an attribute of the same name; the new one goes to the end of the list (taken out
** of another element's list first). */
t_plixerr xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
t_plixerr xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
/* Depth first from the node itself; null when nothing matches. Free the list with linklist_chuck. */
struct _linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, symbol *tag);
long xmltree_attr_symcompare(t_xmltree_attribute *a, symbol *name);
long xmltree_element_symcompare(t_xmltree_element *e, symbol *name);

/* ---- Character data (offsets and counts in bytes) */
char *xmltree_charnode_substringdata(t_xmltree_charnode *x, long offset, long count); /* sysmem_freeptr */
t_plixerr xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *text);
t_plixerr xmltree_charnode_insertdata(t_xmltree_charnode *x, long offset, const char *text);
t_plixerr xmltree_charnode_deletedata(t_xmltree_charnode *x, long offset, long count);
t_plixerr xmltree_charnode_replacedata(t_xmltree_charnode *x, long offset, long count, const char *text);
t_plixerr xmltree_text_splittext(t_xmltree_text *x, long offset);   /* changes nothing */
t_plixerr xmltree_cdata_splittext(t_xmltree_cdata *x, long offset); /* changes nothing */

/* ---- Typed accessors. Getters answer the default for a null node or name or a missing value; array
** getters copy at most limit entries and answer the full count. Setters answer -1 for null arguments. */
symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x);
t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x);
float xmltree_node_getnodevalue_float(t_xmltree_node *x);
long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, long limit, symbol **arr);
long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, long limit, t_atom_long *arr);
long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, long limit, float *arr);
t_plixerr xmltree_node_nodevalue_sym(t_xmltree_node *x, symbol *value);
t_plixerr xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long value);
t_plixerr xmltree_node_nodevalue_float(t_xmltree_node *x, float value);
t_plixerr xmltree_node_nodevalue_sym_array(t_xmltree_node *x, long count, symbol **arr);
t_plixerr xmltree_node_nodevalue_long_array(t_xmltree_node *x, long count, t_atom_long *arr);
t_plixerr xmltree_node_nodevalue_float_array(t_xmltree_node *x, long count, float *arr);
symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, symbol *name);
t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, symbol *name);
float xmltree_element_getattribute_float(t_xmltree_element *x, symbol *name);
long xmltree_element_getattribute_sym_array(t_xmltree_element *x, symbol *name, long limit, symbol **arr);
long xmltree_element_getattribute_long_array(t_xmltree_element *x, symbol *name, long limit, t_atom_long *arr);
long xmltree_element_getattribute_float_array(t_xmltree_element *x, symbol *name, long limit, float *arr);
t_plixerr xmltree_element_setattribute_sym(t_xmltree_element *x, symbol *name, symbol *value);
t_plixerr xmltree_element_setattribute_long(t_xmltree_element *x, symbol *name, t_atom_long value);
t_plixerr xmltree_element_setattribute_float(t_xmltree_element *x, symbol *name, float value);
t_plixerr xmltree_element_setattribute_sym_array(t_xmltree_element *x, symbol *name, long count, symbol **arr);
t_plixerr xmltree_element_setattribute_long_array(t_xmltree_element *x, symbol *name, long count,
                                                  t_atom_long *arr);
t_plixerr xmltree_element_setattribute_float_array(t_xmltree_element *x, symbol *name, long count, float *arr);

/* ---- Reading. 0; -1 not found, cancelled, unreadable or malformed (posted, partial tree kept); -4 no parser. */
t_plixerr xmltree_document_read(t_xmltree_document *x, symbol *s, long ac, atom *av);
/* *doc null: a new document is made for the caller. A file replaces the tree; a buffer adds to it. */
t_plixerr xmltree_document_readfile(const char *name, short path, t_xmltree_document **doc);
t_plixerr xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, long len);
t_plixerr xmltree_document_parse(t_xmltree_document *x, const char *text, long len, const char *filename);

/* expat's handlers, the document as their user data. */
void xmltree_document_xmlparse_xmldecl(void *doc, const char *version, const char *encoding, int standalone);
void xmltree_document_xmlparse_element_start(void *doc, const char *name, const char **attrs);
void xmltree_document_xmlparse_element_end(void *doc, const char *name);
void xmltree_document_xmlparse_characterdata(void *doc, const char *s, int len);
void xmltree_document_xmlparse_comment(void *doc, const char *data);
void xmltree_document_xmlparse_cdata_start(void *doc);
void xmltree_document_xmlparse_cdata_end(void *doc);
void xmltree_document_xmlparse_processinginstruction(void *doc, const char *target, const char *data);
void xmltree_document_xmlparse_doctype_start(void *doc, const char *name, const char *sysid, const char *pubid,
                                             int has_internal_subset);
void xmltree_document_xmlparse_doctype_end(void *doc);
void xmltree_document_xmlparse_default(void *doc, const char *s, int len);

/* ---- Writing. Files are written to a temporary file that replaces the old one when complete; a text that
** cannot be brought to the document's encoding writes nothing (posted, -1). */
t_plixerr xmltree_document_write(t_xmltree_document *x, symbol *s, long ac, atom *av); /* 0 also on cancel */
t_plixerr xmltree_document_writefile(t_xmltree_document *x, const char *name, short path, long flags);
void xmltree_node_write(t_xmltree_node *x, t_filehandle fh, long depth);
/* The whole document as XML text in memory, in the document's encoding: a new block (sysmem_freeptr) of
** *len bytes plus a NUL, or null when the text cannot be encoded. */
char *xmltree_document_totext(t_xmltree_document *x, long *len);
void xmltree_document_print(t_xmltree_document *x);
/* Null when nothing needs converting; else a new text (sysmem_freeptr) and *len updated. */
char *xmltree_convert_entities(const char *text, long *len);
void xml_textslurp(t_xmltree_node *x, t_xml_textslurp_state *state);

PLIX_EXTERN_C_END

#endif
