/*
** Compiling an expression text: the lexer turns the text into tokens, matching pairs the brackets and turns
** names into functions and tables, and the parser writes the prefix form. The lexer's read position lives in
** a record on the caller's stack, so several threads may compile at once. The compiled list never holds more
** tokens than the lexed list.
*/
#include "objects/expr/expr_private.h"

#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The token list grows by this many entries at a time: 450 tokens, the end token included, pass
// through capacities of 200, 400 and 600.
const long LEX_STEP = 200;

/* One compilation's lexer state. */
struct Lexer {
    t_expr *x;
    // The next unread character. Name tokens keep pointers into the same text instead of copies,
    // so the text has to stay in place until ex_match has resolved them.
    const char *pos;
};

// The terminating zero is not a name character, which is what stops name_len at the end of the
// text.
bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '_';
}

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Names inside the text carry no terminator, so their length is measured again wherever a name
// token is used. For "sin(2)" it is 3.
size_t name_len(const char *s)
{
    size_t n = 0;
    while (is_name_char(s[n]))
        n++;
    return n;
}

/* A number at *pp into e, *pp moved past it: 0, or 1 after "expr: syntax error". */
int atoif(const char **pp, t_ex_ex *e)
{
    const char *start = *pp, *p = start;
    // Hexadecimal digits gather in an unsigned word, so a literal that is too long wraps. 0x1F
    // gives 1 * 16 + 15 = 31, and a bare 0x gives 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        uint64_t v = 0;
        p += 2;
        for (; is_hex(*p); p++) {
            const char c = *p;
            // The chain of tests relies on the ASCII order of digits, then capitals, then small
            // letters; 'B' and 'b' both give 11.
            const unsigned d = c <= '9' ? unsigned(c - '0') : c <= 'F' ? unsigned(c - 'A' + 10) : unsigned(c - 'a' + 10);
            v = v * 16 + d;
        }
        if (*p == '.') {
            error("expr: syntax error %s", start);
            return 1;
        }
        e->ex_type = ET_INT;
        e->ex_cont.v_int = (t_atom_long)v;
        *pp = p;
        return 0;
    }
    bool dot = false;
    uint64_t v = 0;
    // No sign is read here, because a minus is a token of its own. Digits after a dot still go
    // into v, but v is used only when no dot was seen.
    for (;; p++) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            v = v * 10 + unsigned(c - '0');
        } else if (c == '.') {
            if (dot) {
                error("expr: syntax error %s", start);
                return 1;
            }
            dot = true;
        } else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
            // The letters a to f directly after digits are an error, so 1e5 is refused. Other
            // letters merely end the number: 3g yields 3 and leaves g for the next token.
            error("expr: syntax error %s", start);
            return 1;
        } else {
            break;
        }
    }
    if (dot) {
        // The copy confines strtod to the characters scanned above; from "1.5+2" it sees "1.5".
        const std::string digits(start, size_t(p - start));
        e->ex_type = ET_FLT;
        e->ex_cont.v_flt = std::strtod(digits.c_str(), nullptr);   // "." alone reads as 0
    } else {
        e->ex_type = ET_INT;
        e->ex_cont.v_int = (t_atom_long)v;
    }
    *pp = p;
    return 0;
}

int getoken(Lexer &lx, t_ex_ex *e);

/* A `$` variable; lx.pos is on the `$`. */
int get_variable(Lexer &lx, t_ex_ex *e)
{
    // Reads the kind letter and the number, then checks both against what earlier tokens declared
    // for the same inlet. lx.pos moves only on success.
    t_expr *x = lx.x;
    const char *dollar = lx.pos;
    long kind;
    switch (dollar[1]) {
    case 'i': case 'I': kind = ET_II; break;
    case 'f': case 'F': kind = ET_FI; break;
    case 's': case 'S': kind = ET_SI; break;
    case '~': kind = ET_VI; break;
    default:
        object_error(&x->exp_ob, "syntax error %s", dollar);
        return 1;
    }
    const char *num = dollar + 2;
    // atoif accepts an empty run of digits and returns 0, so the first character is tested
    // beforehand. A leading dot passes this test and then fails as a float below.
    if (!((*num >= '0' && *num <= '9') || *num == '.')) {
        object_error(&x->exp_ob, "syntax error %s", dollar);
        return 1;
    }
    const char *p = num;
    t_ex_ex n = {};
    if (atoif(&p, &n)) {
        object_error(&x->exp_ob, "syntax error %s", dollar);
        return 1;
    }
    if (n.ex_type != ET_INT) {
        object_error(&x->exp_ob, "syntax error %s", num);
        return 1;
    }
    // Inlets are numbered from 1 in the text and from 0 in exp_var, so the range is checked before
    // 1 is taken off.
    if (n.ex_cont.v_int < 1 || n.ex_cont.v_int > EX_MAXVARS) {
        object_error(&x->exp_ob, "inlet out of range: %s", num);
        return 1;
    }
    const long v = long(n.ex_cont.v_int - 1);
    // A type of 0 means that the inlet is not declared yet. Its first mention fixes the kind, and
    // a later mention has to agree: $i1 + $f1 is refused, while $i1 + $f2 declares two inlets.
    if (x->exp_var[v].ex_type == 0) {
        x->exp_var[v].ex_type = kind;
        x->exp_decl[v] = char(kind);
    } else if (x->exp_var[v].ex_type != kind) {
        object_error(&x->exp_ob, "inlets can only have one type: %s", num);
        return 1;
    }
    e->ex_type = kind;
    // v_op carries the index from 0 here, not an operator: $f3 stores 2.
    e->ex_cont.v_op = v;
    lx.pos = p;
    return 0;
}

/* A quoted symbol; lx.pos is on the opening quote. */
int get_quoted(Lexer &lx, t_ex_ex *e)
{
    t_expr *x = lx.x;
    const char *quote = lx.pos;
    lx.pos++;
    while (*lx.pos == ' ' || *lx.pos == '\t')
        lx.pos++;
    if (*lx.pos == '"' || *lx.pos == 0) {
        object_error(&x->exp_ob, "empty symbol: %s", quote);
        return 1;
    }
    // The text between the quotes is read as an ordinary token, and just a name or a $s variable
    // is accepted. A quote was ruled out above, so this call cannot come back into get_quoted.
    t_ex_ex inner = {};
    if (getoken(lx, &inner))
        return 1;
    if (inner.ex_type == ET_STR) {
        // gensym needs a terminated string, and the name in the text runs straight on into the
        // closing quote, hence the copy.
        const std::string name(inner.ex_cont.v_text, name_len(inner.ex_cont.v_text));
        symbol *s = gensym(name.c_str());
        if (!s) {
            object_error(&x->exp_ob, "getoken: problms with ex_getsym");
            return 1;
        }
        e->ex_type = ET_SYM;
        e->ex_cont.v_sym = s;
    } else if (inner.ex_type == ET_SI) {
        // The symbol is not known until evaluation, so the token keeps the inlet index and ex_eval
        // looks the symbol up.
        e->ex_type = ET_VSYM;
        e->ex_cont.v_op = inner.ex_cont.v_op;
    } else {
        object_error(&x->exp_ob, "bad symbol name: %s", quote + 1);
        return 1;
    }
    // No blanks are skipped after the name, so the closing quote has to follow it directly; "foo "
    // and "foo bar" both end here.
    if (*lx.pos != '"') {
        object_error(&x->exp_ob, "missing '\"'");
        return 1;
    }
    lx.pos++;
    return 0;
}

/* One token from the text: 0, or 1 after posting why. */
int getoken(Lexer &lx, t_ex_ex *e)
{
    t_expr *x = lx.x;
    if (!lx.pos) {
        object_error(&x->exp_ob, "getoken: expression string not set\n");
        return 1;
    }
    while (*lx.pos == ' ' || *lx.pos == '\t')
        lx.pos++;
    const char *p = lx.pos;
    const char c = *p;
    // Operators are the common case, so the type is preset; the branches that return early with
    // another kind of token overwrite it.
    e->ex_type = ET_OP;
    t_ptr_int op = 0;
    size_t len = 1;
    switch (c) {
    // The position stays on the terminator, so a further call would return the end token again.
    case 0:
        e->ex_type = ET_END;
        e->ex_cont.v_int = 0;
        return 0;
    // The comma expression sets len along with the operator, so the longer spelling wins: "<<"
    // gives OP_SL and moves two characters, "<" gives OP_LT and moves one.
    case '!': op = p[1] == '=' ? (len = 2, OP_NE) : OP_LNOT; break;
    case '&': op = p[1] == '&' ? (len = 2, OP_LAND) : OP_AND; break;
    case '|': op = p[1] == '|' ? (len = 2, OP_LOR) : OP_OR; break;
    case '<': op = p[1] == '=' ? (len = 2, OP_LE) : p[1] == '<' ? (len = 2, OP_SL) : OP_LT; break;
    case '>': op = p[1] == '=' ? (len = 2, OP_GE) : p[1] == '>' ? (len = 2, OP_SR) : OP_GT; break;
    case '=':
        if (p[1] != '=') {
            object_error(&x->exp_ob, " =");
            return 1;
        }
        op = OP_EQ;
        len = 2;
        break;
    case ';':
        object_error(&x->exp_ob, "expr: ';' not implemented\n");
        return 1;
    case '%': op = OP_MOD; break;
    case '(': op = OP_LP; break;
    case ')': op = OP_RP; break;
    case '*': op = OP_MUL; break;
    case '+': op = OP_ADD; break;
    case ',': op = OP_COMMA; break;
    // A minus is lexed as subtraction in every place; ex_match sees the neighbours and turns it
    // into OP_NEG where it is a sign.
    case '-': op = OP_SUB; break;
    case '/': op = OP_DIV; break;
    case '[': op = OP_LB; break;
    case ']': op = OP_RB; break;
    case '^': op = OP_XOR; break;
    case '~': op = OP_NOT; break;
    case '$': return get_variable(lx, e);
    case '"': return get_quoted(lx, e);
    default:
        if ((c >= '0' && c <= '9') || c == '.') {
            if (atoif(&lx.pos, e))
                return 1;
            return 0;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#' || c == '_') {
            e->ex_type = ET_STR;
            e->ex_cont.v_text = p;
            lx.pos = p + name_len(p);
            return 0;
        }
        object_error(&x->exp_ob, "syntax error %s", p);
        return 1;
    }
    e->ex_cont.v_op = op;
    lx.pos = p + len;
    return 0;
}

/* The whole text into a growing list ended by an end token; null after posting why. */
t_ex_ex *ex_lex(t_expr *x, const char *text, long *count)
{
    Lexer lx = {x, text};
    long cap = LEX_STEP, n = 0;
    auto *list = (t_ex_ex *)sysmem_newptr(t_ptr_size(sizeof(t_ex_ex)) * t_ptr_size(cap));
    if (!list) {
        object_error(&x->exp_ob, "out of memory");
        return nullptr;
    }
    for (;;) {
        // Room is checked before each token, the end token included, so that one has a place too.
        if (n == cap) {
            cap += LEX_STEP;
            auto *grown = (t_ex_ex *)sysmem_resizeptr(list, t_ptr_size(sizeof(t_ex_ex)) * t_ptr_size(cap));
            if (!grown) {
                object_error(&x->exp_ob, "out of memory");
                sysmem_freeptr(list);
                return nullptr;
            }
            list = grown;
        }
        // The address is taken afresh on each round, since growing may have moved the list.
        t_ex_ex *e = list + n;
        *e = t_ex_ex{};
        if (getoken(lx, e)) {
            sysmem_freeptr(list);
            return nullptr;
        }
        // The count includes the end token; ex_new relies on that for the size of the compiled
        // list.
        n++;
        if (e->ex_type == ET_END)
            break;
    }
    *count = n;
    return list;
}

// The type has to be tested as well, because v_op also holds inlet indexes in variable tokens.
bool is_op(const t_ex_ex *e, t_ptr_int op)
{
    return e->ex_type == ET_OP && e->ex_cont.v_op == op;
}

/* Matches from e up to the end, or up to the closer (OP_RP / OP_RB; 0 at the top). Returns the closing token
** (or the end token at the top); null after posting why. */
t_ex_ex *ex_match(t_expr *x, t_ex_ex *e, t_ptr_int closer)
{
    // first and prev exist to tell a sign from a subtraction. prev is the token before e at this
    // nesting level, or the closer of a group just skipped.
    bool first = true;
    const t_ex_ex *prev = nullptr;
    for (;; e++) {
        switch (e->ex_type) {
        case ET_END:
            if (closer) {
                object_error(&x->exp_ob, "open %s not matched", closer == OP_RP ? "parenthesis" : "bracket");
                return nullptr;
            }
            return e;
        case ET_OP: {
            const t_ptr_int op = e->ex_cont.v_op;
            if (op == OP_RP || op == OP_RB) {
                // At the top closer is 0, so a stray closer fails here just as a wrong one does,
                // as in "(1]".
                if (op != closer) {
                    object_error(&x->exp_ob, "parenthesis or brackets not matched");
                    return nullptr;
                }
                return e;
            }
            if (op == OP_LP || op == OP_LB) {
                // The recursion handles one nesting level per call. The opener then changes its
                // type and points to its closer, which lets item_end step over the whole group at
                // once; the loop goes on after the closer.
                t_ex_ex *close = ex_match(x, e + 1, op == OP_LP ? OP_RP : OP_RB);
                if (!close)
                    return nullptr;
                e->ex_type = op == OP_LP ? ET_LP : ET_LB;
                e->ex_cont.v_ptr = close;
                prev = close;
                first = false;
                e = close;
                continue;
            }
            // A minus is a sign at the start of a run or after an operator that is not a closer.
            // In "2 * -3" it becomes OP_NEG, in "(1) - 2" it stays OP_SUB, and in "1 - -2" the
            // second one alone changes.
            if (op == OP_SUB && (first || (prev && prev->ex_type == ET_OP && !is_op(prev, OP_RP) && !is_op(prev, OP_RB))))
                e->ex_cont.v_op = OP_NEG;
            break;
        }
        case ET_STR: {
            const size_t len = name_len(e->ex_cont.v_text);
            const std::string name(e->ex_cont.v_text, len);
            // Looking one token ahead is possible because the list ends with an end token. The
            // bracket there has not been matched yet, so it is still an ET_OP and not an ET_LP.
            if (is_op(e + 1, OP_LP)) {
                const t_ex_func *f = find_func(e->ex_cont.v_text, len);
                if (!f) {
                    object_error(&x->exp_ob, "function %s not found", name.c_str());
                    return nullptr;
                }
                e->ex_type = ET_FUNC;
                e->ex_cont.v_func = f;
            } else if (is_op(e + 1, OP_LB)) {
                // Only the name is bound here. Whether a table of that name exists is asked at
                // evaluation, so it may be created after compiling.
                symbol *s = gensym(name.c_str());
                if (!s) {
                    object_error(&x->exp_ob, "problems with ex_getsym");
                    return nullptr;
                }
                e->ex_type = ET_TBL;
                e->ex_cont.v_sym = s;
            } else {
                object_error(&x->exp_ob, "bad string \"%s\"", name.c_str());
                return nullptr;
            }
            break;
        }
        case ET_INT: case ET_FLT: case ET_SYM: case ET_VSYM: case ET_II: case ET_FI: case ET_SI: case ET_VI:
            break;
        // These types are made by this pass and not by the lexer, so meeting one means that the
        // list has been matched before.
        case ET_TBL: case ET_FUNC: case ET_LP: case ET_LB:
            object_error(&x->exp_ob, "ex_match: unexpected type, %ld", (long)e->ex_type);
            return nullptr;
        default:
            object_error(&x->exp_ob, "ex_match: bad type\n");
            return nullptr;
        }
        prev = e;
        first = false;
    }
}

/* Parsing: the run [b, end token) into the compiled list at *out. */
struct Parser {
    t_expr *x;
    // The next free slot; emit moves it on, and the recursive calls share it through the same
    // Parser.
    t_ex_ex *out;
    t_ex_ex *limit;
};

/* The token after the item at e. */
t_ex_ex *item_end(t_ex_ex *e)
{
    // Relies on the links set by ex_match. In "sin(1) + 2" the item at sin is the name with its
    // group, and the next item is the plus.
    if (e->ex_type == ET_LP || e->ex_type == ET_LB)
        return e->ex_cont.v_ptr + 1;
    if (e->ex_type == ET_FUNC && e[1].ex_type == ET_LP)
        return e[1].ex_cont.v_ptr + 1;
    if ((e->ex_type == ET_TBL || e->ex_type == ET_SI) && e[1].ex_type == ET_LB)
        return e[1].ex_cont.v_ptr + 1;
    return e + 1;
}

int ex_parse(Parser &ps, t_ex_ex *b, bool arglist, long *commas);

void emit(Parser &ps, const t_ex_ex *e)
{
    // A lexed token is emitted at most once, while brackets and commas are not emitted at all.
    assert(ps.out < ps.limit && "the compiled list never outgrows the lexed list");
    *ps.out++ = *e;
}

/* The contents of the group at g (an ET_LP or ET_LB token), its closer temporarily made the end. */
int parse_group(Parser &ps, t_ex_ex *g, bool arglist, long *commas)
{
    t_ex_ex *close = g->ex_cont.v_ptr;
    const t_ex_ex saved = *close;
    close->ex_type = ET_END;
    const int r = ex_parse(ps, g + 1, arglist, commas);
    *close = saved;
    return r;
}

/* The run [b, e) alone: e is made the end for the time. */
int parse_part(Parser &ps, t_ex_ex *b, t_ex_ex *e, bool arglist, long *commas)
{
    const t_ex_ex saved = *e;
    e->ex_type = ET_END;
    const int r = ex_parse(ps, b, arglist, commas);
    *e = saved;
    return r;
}

// Since ex_print stops at an end token, an end put there for the time limits the printout to the
// run being parsed. Returning 1 lets callers fail in one statement.
int fail_print(t_expr *x, const t_ex_ex *b, const char *msg)
{
    object_error(&x->exp_ob, "%s", msg);
    ex_print(b);
    return 1;
}

int ex_parse(Parser &ps, t_ex_ex *b, bool arglist, long *commas)
{
    t_expr *x = ps.x;
    if (!b) {
        object_error(&x->exp_ob, "ex_parse: input is null, iptr = 0x%lx", 0L);
        return 1;
    }
    // Scan the items, remembering the loosest operator (the rightmost among equals).
    long items = 0;
    t_ex_ex *lowest = nullptr;
    t_ex_ex *firstitem = b;
    // Stepping by items hides operators inside brackets from this scan; they are handled when
    // their group is parsed.
    for (t_ex_ex *e = b; e->ex_type != ET_END; e = item_end(e)) {
        const t_ex_ex *next = item_end(e);
        if (e->ex_type == ET_OP) {
            // A comma needs an argument list and something on both sides. In "f(1,,2)" the split
            // at the second comma leaves "1," as a run, and the scan of that run refuses it.
            if (e->ex_cont.v_op == OP_COMMA) {
                if (!arglist || items == 0 || next->ex_type == ET_END)
                    return fail_print(x, b, "illegal comma");
            } else if (next->ex_type == ET_END) {
                return fail_print(x, b, "missing operand");
            }
            // Taking the rightmost among equals makes operators group to the left: "8-3-2" splits
            // at the second minus into - - 8 3 2, which is (8-3)-2 = 3.
            if (!lowest || EX_PRIO(e->ex_cont.v_op) <= EX_PRIO(lowest->ex_cont.v_op))
                lowest = e;
        }
        items++;
    }
    // Groups are checked for contents before they are parsed, and a split leaves items on both
    // sides, so an empty run means an empty text.
    if (items == 0)
        return 1;   // an empty text: the caller says so
    if (items == 1) {
        t_ex_ex *e = firstitem;
        switch (e->ex_type) {
        case ET_INT: case ET_FLT: case ET_II: case ET_FI: case ET_VI:
            emit(ps, e);
            return 0;
        case ET_SYM: case ET_VSYM:
            // arglist is passed on through operators but not into brackets, so a symbol comparison
            // may stand as an argument, while a symbol in parentheses of its own is refused.
            if (!arglist)
                return fail_print(x, b, "symbols allowed for functions only");
            emit(ps, e);
            return 0;
        case ET_LP: case ET_LB:
            // A closer right after the opener means an empty group. Brackets leave no token
            // behind, since the prefix order already carries the grouping.
            if (e->ex_cont.v_ptr == e + 1)
                return fail_print(x, b, e->ex_type == ET_LP ? "empty \"()\"" : "empty \"[]\"");
            return parse_group(ps, e, false, nullptr);
        case ET_FUNC: {
            if (e[1].ex_type != ET_LP) {
                object_error(&x->exp_ob, "ex_parse: no parenthesis\n");
                return 1;
            }
            if (e[1].ex_cont.v_ptr == e + 2)
                return fail_print(x, b, "missing argument");
            emit(ps, e);
            // Each function call counts its commas in its own variable, so nested calls do not
            // disturb it. atan2(1,2) has one comma and hence two arguments.
            long n = 0;
            if (parse_group(ps, e + 1, true, &n))
                return 1;
            if (n + 1 != e->ex_cont.v_func->f_argc) {
                object_error(&x->exp_ob, "function \"%s\" needs %ld arguments", e->ex_cont.v_func->f_name,
                             (long)e->ex_cont.v_func->f_argc);
                return 1;
            }
            return 0;
        }
        case ET_TBL: case ET_SI:
            if (e[1].ex_type != ET_LB)
                return fail_print(x, b, "tables need left bracket");
            if (e[1].ex_cont.v_ptr == e + 2)
                return fail_print(x, b, "empty \"[]\"");
            // The table token comes first and its index expression follows: t[1+2] becomes t + 1
            // 2.
            emit(ps, e);
            return parse_group(ps, e + 1, false, nullptr);
        default: {
            object_error(&x->exp_ob, "ex_parse: type = 0x%lx\n", (unsigned long)e->ex_type);
            ex_print(b);
            return 1;
        }
        }
    }
    // Several items with no operator among them, such as "1 2".
    if (!lowest)
        return fail_print(x, b, "missing operation");
    if (items == 2) {
        if (lowest != firstitem) {
            object_error(&x->exp_ob, "ex_parse: unary operator should be first");
            return 1;
        }
        // Two items have to be a unary operator and its operand: "-5" becomes OP_NEG 5, while "*5"
        // is refused.
        const t_ptr_int op = lowest->ex_cont.v_op;
        if (op != OP_NEG && op != OP_NOT && op != OP_LNOT)
            return fail_print(x, b, "not a uniary operator");
        emit(ps, lowest);
        return ex_parse(ps, lowest + 1, arglist, commas);
    }
    if (lowest == firstitem)
        return fail_print(x, b, "missing operand");
    // Commas are counted but not emitted; arguments simply follow the function one after another.
    // "f(1,2,3)" splits at the second comma, and its left part "1,2" counts the first.
    if (lowest->ex_cont.v_op == OP_COMMA) {
        if (commas)
            (*commas)++;
    } else {
        emit(ps, lowest);
    }
    // The operator is already out, so the left part followed by the right gives prefix order;
    // ex_eval depends on this order to tell the operands apart.
    if (parse_part(ps, b, lowest, arglist, commas))
        return 1;
    return ex_parse(ps, lowest + 1, arglist, commas);
}

const char *op_text(t_ptr_int op)
{
    switch (op) {
    case OP_SEMI: return ";";
    case OP_COMMA: return ",";
    case OP_LOR: return "||";
    case OP_LAND: return "&&";
    case OP_OR: return "|";
    case OP_XOR: return "^";
    case OP_AND: return "&";
    case OP_NE: return "!=";
    case OP_EQ: return "==";
    case OP_GE: return ">=";
    case OP_GT: return ">";
    case OP_LE: return "<=";
    case OP_LT: return "<";
    case OP_SR: return ">>";
    case OP_SL: return "<<";
    case OP_SUB: return "-";
    case OP_ADD: return "+";
    case OP_MOD: return "%";
    case OP_DIV: return "/";
    case OP_MUL: return "*";
    case OP_NEG: return "-";
    case OP_NOT: return "~";
    case OP_LNOT: return "!";
    case OP_RB: return "] ";
    case OP_LB: return "[";
    case OP_RP: return ") ";
    case OP_LP: return "(";
    default: return nullptr;
    }
}

} // namespace

// Comparing the length too keeps "log" and "log10" apart. The search runs at compile time and the
// token keeps the entry found, so evaluation needs no lookup.
const t_ex_func *find_func(const char *name, size_t len)
{
    for (const t_ex_func *f = g_ex_funcs; f->f_name; f++)
        if (std::strlen(f->f_name) == len && std::strncmp(f->f_name, name, len) == 0)
            return f;
    return nullptr;
}

// Works on a lexed, matched or compiled list, which share the token format and the end token. A
// null list prints no tokens.
void ex_print(const t_ex_ex *pos)
{
    for (const t_ex_ex *e = pos; e && e->ex_type != ET_END; e++) {
        const long v = (long)e->ex_cont.v_op;
        switch (e->ex_type) {
        case ET_INT: post("%ld ", (long)e->ex_cont.v_int); break;
        case ET_FLT: post("%f ", e->ex_cont.v_flt); break;
        case ET_STR: post("%.*s ", (int)name_len(e->ex_cont.v_text), e->ex_cont.v_text); break;
        case ET_TBL: post("%s ", e->ex_cont.v_sym->s_name); break;
        case ET_FUNC: post("%s ", e->ex_cont.v_func->f_name); break;
        case ET_SYM: post("\"%s\" ", e->ex_cont.v_sym->s_name); break;
        case ET_VSYM: post("\"$s%ld\" ", v); break;
        case ET_II: post("$i%ld ", v); break;
        case ET_FI: post("$f%ld ", v); break;
        case ET_SI: post("$s%ld ", v); break;
        case ET_VI: post("$~%ld ", v); break;
        case ET_LP: post("("); break;
        case ET_LB: post("["); break;
        case ET_OP: {
            const char *t = op_text(e->ex_cont.v_op);
            if (t)
                post("%s", t);
            else
                error("ex_print: bad op 0x%lx", (unsigned long)e->ex_cont.v_op);
            break;
        }
        default: error("ex_print: bad type 0x%lx", (unsigned long)e->ex_type); break;
        }
    }
    post("%s", "");
}

int ex_new(t_expr *x, const char *text)
{
    // A compiled list must not be replaced here; exp_stack has to be null on entry and stays null
    // when compiling fails.
    assert(x && !x->exp_stack);
    long n = 0;
    t_ex_ex *lexed = ex_lex(x, text, &n);
    if (!lexed)
        return 1;
    auto *compiled = (t_ex_ex *)sysmem_newptrclear(t_ptr_size(sizeof(t_ex_ex)) * t_ptr_size(n));
    if (!compiled) {
        object_error(&x->exp_ob, "out of memory");
        sysmem_freeptr(lexed);
        return 1;
    }
    Parser ps = {x, compiled, compiled + n};
    // Matching has to come first, because the parser depends on the bracket links, the resolved
    // names and the OP_NEG tokens.
    int r = ex_match(x, lexed, 0) ? 0 : 1;
    if (!r)
        r = ex_parse(ps, lexed, false, nullptr);
    // The compiled tokens are copies. Names were resolved by ex_match and bracket tokens are not
    // emitted, so nothing in the compiled list points into the lexed list or the text.
    sysmem_freeptr(lexed);
    if (r) {
        sysmem_freeptr(compiled);
        return 1;
    }
    assert(ps.out < ps.limit);
    // There is room for this token because n counted the lexed end token, which the parser does
    // not emit.
    ps.out->ex_type = ET_END;
    ps.out->ex_cont.v_int = 0;
    // The object takes ownership of the list only once it is complete.
    x->exp_stack = compiled;
    return 0;
}
