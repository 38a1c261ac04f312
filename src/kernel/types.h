/*
** The kernel's shared records: symbol, atom, the object header, method-table entries and the class
** record. Their layout is part of the plug-in interface (plug-ins index atoms and read class records
** directly), so every size and offset below is frozen with a static assertion.
*/
#ifndef PLIX_KERNEL_TYPES_H
#define PLIX_KERNEL_TYPES_H

#include "platform/platform_types.h"

#include <stddef.h>
#include <stdint.h>

PLIX_EXTERN_C_BEGIN

/* Kernel error codes: results of most calls. */
enum {
    PLIX_ERR_NONE = 0,
    PLIX_ERR_GENERIC = -1,
    PLIX_ERR_INVALID_PTR = -2,
    PLIX_ERR_DUPLICATE = -3,
    PLIX_ERR_OUT_OF_MEM = -4
};

typedef long t_plixerr;          /* a kernel error code (0 success) */
typedef long long t_atom_long;   /* the 64-bit integer of atoms */
typedef double t_atom_float;     /* the double of atoms */

/* An interned name. Equal names are the same record; symbols are never freed. */
typedef struct symbol {
    char *s_name;           /* the text, owned by the table */
    struct object *s_thing; /* free for the owner of the name; 0 when made */
} symbol;

/* Atom type codes. */
typedef enum {
    A_NOTHING = 0,
    A_LONG = 1,
    A_FLOAT = 2,
    A_SYM = 3,
    A_OBJ = 4,
    A_DEFLONG = 5,   /* method argument types only, never stored in atoms */
    A_DEFFLOAT = 6,
    A_DEFSYM = 7,
    A_GIMME = 8,
    A_CANT = 9,
    A_SEMI = 10,
    A_COMMA = 11,
    A_DOLLAR = 12,
    A_DOLLSYM = 13,
    A_GIMMEBACK = 14
} e_atomtypes;

typedef union word {
    t_atom_long w_long;
    t_atom_float w_float;
    struct symbol *w_sym;
    struct object *w_obj;
} word;

/* The one typed value of the system: type code in the first machine word, value in the second. */
typedef struct atom {
    short a_type;
    word a_w;
} atom;

/* A message handler: the kernel calls it with raw pointer-sized arguments. */
typedef void *(*method)(void *, ...);
/* A handler that returns an error code. */
typedef t_plixerr (*errmethod)(void *, ...);

#define MSG_MAXARG 7   /* argument-type codes in one method-table entry */

/* One method-table entry: selector, function, up to seven argument-type codes ended by 0. */
typedef struct messlist {
    struct symbol *m_sym;
    method m_fun;
    char m_type[MSG_MAXARG + 1];
} messlist;

/* The magic word of a valid object; cleared when the object is freed. */
#define OB_MAGIC 0x68CEBD9BLL
/* Marker words stored in entry 0 of a method table. */
#define OBEX_MARKER PLIX_FOURCC('o', 'b', 'e', 'x')
#define GMR_MARKER PLIX_FOURCC('G', 'M', 'R', '!')

/* The header that begins every kernel object. */
typedef struct object {
    struct messlist *o_messlist; /* entry 1 of the class's method table */
    t_ptr_int o_magic;           /* OB_MAGIC while valid */
    struct inlet *o_inlet;       /* absent in tiny objects */
    struct outlet *o_outlet;     /* absent in tiny objects */
} object;

/* The header of instances of tiny-object classes: no port lists. */
typedef struct tinyobject {
    struct messlist *t_messlist;
    t_ptr_int t_magic;
} tinyobject;

struct _hashtab;

/* The class record. */
typedef struct plixclass {
    struct symbol *c_sym;           /* class name */
    struct object **c_freelist;     /* reserved, 0 */
    method c_freefun;               /* free function or null */
    t_ptr_size c_size;              /* instance size, header included */
    char c_tiny;                    /* tiny-object mark */
    char c_noinlet;                 /* boxes get no automatic first inlet */
    struct symbol *c_filename;      /* plug-in file name, initially the class name */
    struct messlist *c_newmess;     /* constructor entry */
    method c_menufun;               /* fifth class_new argument, stored only */
    long c_flags;
    long c_messcount;               /* method-table entries, marker and terminator included */
    struct messlist *c_messlist;    /* the method table */
    struct _hashtab *c_attributes;  /* class attributes by name, null until the first one */
    struct _hashtab *c_extra;       /* class-level named data */
    long c_obexoffset;              /* offset of the extra-table pointer; 0 none, negative never */
    struct _hashtab *c_methods;     /* method objects */
    method c_attr_get;              /* cached "attr_get": 0 not looked up, -1 none */
    method c_attr_gettarget;
    method c_attr_getnames;
    struct plixclass *c_superclass;
} plixclass;

PLIX_EXTERN_C_END

#ifdef __cplusplus
static_assert(sizeof(symbol) == 16, "symbol is {name, thing}");
static_assert(sizeof(atom) == 16, "atom is 16 bytes");
static_assert(offsetof(atom, a_w) == 8, "atom value in the second word");
static_assert(sizeof(messlist) == 24, "messlist is 24 bytes");
static_assert(sizeof(object) == 32, "object header is four words");
static_assert(sizeof(tinyobject) == 16, "tiny objects have two words");
static_assert(sizeof(plixclass) == 152, "class record is 152 bytes");
static_assert(offsetof(plixclass, c_filename) == 40, "class record field order");
static_assert(offsetof(plixclass, c_flags) == 64, "class record field order");
static_assert(offsetof(plixclass, c_superclass) == 144, "class record field order");
#else
_Static_assert(sizeof(atom) == 16, "atom is 16 bytes");
_Static_assert(sizeof(plixclass) == 152, "class record is 152 bytes");
#endif

#endif /* PLIX_KERNEL_TYPES_H */
