/*
** The expression language's private records: tokens (a value word and a kind word, 16 bytes), the expression
** object that holds a compiled list, nine variables and the last result, and the function rows. Compiled
** lists are in prefix order and end with an end token; the kind numbers are fixed (messages print them).
*/
#ifndef PLIX_OBJECTS_EXPR_PRIVATE_H
#define PLIX_OBJECTS_EXPR_PRIVATE_H

#include "kernel/types.h"

struct outlet;

enum {
    ET_END = 0,    /* end of list */
    ET_INT = 1,    /* integer constant */
    ET_FLT = 2,    /* float constant */
    ET_OP = 3,     /* operator: priority * 65536 + number */
    ET_STR = 4,    /* name: only between lexing and matching; the value points into the text */
    ET_TBL = 5,    /* table reference: symbol */
    ET_FUNC = 6,   /* function: row */
    ET_SYM = 7,    /* symbol constant */
    ET_VSYM = 8,   /* quoted $s variable: index */
    ET_LP = 9,     /* parenthesised group while compiling: its closing token */
    ET_LB = 16,    /* bracketed group while compiling: its closing token */
    ET_II = 17,    /* $i variable: index */
    ET_FI = 18,    /* $f variable: index */
    ET_SI = 19,    /* $s table variable: index */
    ET_VI = 20     /* $~ signal variable: index */
};

#define EX_OP(prio, num) ((t_ptr_int)(prio) * 65536 + (num))
enum {
    OP_SEMI = EX_OP(1, 1), OP_COMMA = EX_OP(2, 2), OP_LOR = EX_OP(3, 3), OP_LAND = EX_OP(4, 4),
    OP_OR = EX_OP(5, 5), OP_XOR = EX_OP(6, 6), OP_AND = EX_OP(7, 7), OP_NE = EX_OP(8, 8), OP_EQ = EX_OP(8, 9),
    OP_GE = EX_OP(9, 10), OP_GT = EX_OP(9, 11), OP_LE = EX_OP(9, 12), OP_LT = EX_OP(9, 13),
    OP_SR = EX_OP(10, 14), OP_SL = EX_OP(10, 15), OP_SUB = EX_OP(11, 16), OP_ADD = EX_OP(11, 17),
    OP_MOD = EX_OP(12, 18), OP_DIV = EX_OP(12, 19), OP_MUL = EX_OP(12, 20), OP_NEG = EX_OP(13, 21),
    OP_NOT = EX_OP(13, 22), OP_LNOT = EX_OP(13, 23), OP_RB = EX_OP(14, 24), OP_LB = EX_OP(14, 25),
    OP_RP = EX_OP(14, 26), OP_LP = EX_OP(14, 27)
};
#define EX_PRIO(op) ((op) >> 16)

struct ex_func;
struct _expr;

typedef struct ex_ex {
    union {
        t_atom_long v_int;
        double v_flt;
        symbol *v_sym;
        const struct ex_func *v_func;
        const char *v_text;        /* ET_STR */
        struct ex_ex *v_ptr;       /* ET_LP, ET_LB */
        t_ptr_int v_op;            /* ET_OP; variable index for the variable kinds */
    } ex_cont;
    t_atom_long ex_type;
} t_ex_ex;

#define EX_MAXVARS 9
#define EX_MAXARGS 10          /* function arguments evaluated at once */
#define EX_MAXTEXT 255         /* characters of an object's expression text */

typedef void (*ex_funcfn)(long argc, t_ex_ex *argv, t_ex_ex *result, struct _expr *x);

typedef struct ex_func {
    const char *f_name;
    ex_funcfn f_func;
    t_atom_long f_argc;
} t_ex_func;

typedef struct _expr {
    object exp_ob;
    void *exp_obex;
    struct outlet *exp_outlet;       /* none on objects made through expr_new */
    t_ex_ex *exp_stack;              /* the compiled list; null until compiled */
    t_ex_ex exp_var[EX_MAXVARS];     /* value word and kind (0 until mentioned) */
    char exp_decl[EX_MAXVARS];       /* the kind compilation gave each variable; never changes */
    t_ex_ex exp_res;
} t_expr;

/* Compiling (expr_compile.cpp): 0, or 1 after posting why. Safe on several threads at once. */
int ex_new(t_expr *x, const char *text);
void ex_print(const t_ex_ex *pos);
const t_ex_func *find_func(const char *name, size_t len);

/* Evaluating (expr_eval.cpp): the position after the sub-expression, or null on failure. Allocates nothing. */
t_ex_ex *ex_eval(t_expr *x, t_ex_ex *pos, t_ex_ex *result);
void run_err(t_expr *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* A number record as an integer (floats saturate) or a double; a symbol counts as the integer 1. */
t_atom_long ex_toint(const t_ex_ex *e);
double ex_todouble(const t_ex_ex *e);

/* Functions and tables (expr_funcs.cpp). */
extern const t_ex_func g_ex_funcs[];
int plix_ex_tab(t_expr *x, symbol *name, const t_ex_ex *index, t_ex_ex *result);

/* The whole compiled list into x->exp_res: 1, or 0 after posting why. */
int expr_evaluate(t_expr *x);

/* A result record set to an integer or a double. */
namespace expr_private {

inline void set_int(t_ex_ex *r, t_atom_long v)
{
    r->ex_type = ET_INT;
    r->ex_cont.v_int = v;
}

inline void set_flt(t_ex_ex *r, double v)
{
    r->ex_type = ET_FLT;
    r->ex_cont.v_flt = v;
}

} // namespace expr_private

#endif
