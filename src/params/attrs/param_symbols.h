/*
** The parameter layer's symbol table: every name the parameter system compares against or sends (attributes,
** messages, notices, labels) in one record of 148 slots, filled once at start-up before any parameter-enabled
** class registers. Invariant: once parameter_symbol_init has run, no slot is null (an unnamed slot holds the
** empty symbol); the labels are the translated texts of the language the application started in.
*/
#ifndef PLIX_PARAMS_ATTRS_PARAM_SYMBOLS_H
#define PLIX_PARAMS_ATTRS_PARAM_SYMBOLS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#include "params/attrs/param_symbols_fields.h"

extern t_param_symbols_table s_ps;
extern const char *const param_symbols_names[PARAM_SYMBOLS_COUNT];
extern const unsigned char param_symbols_translated[PARAM_SYMBOLS_COUNT];

/* Fills s_ps; once (later calls do nothing). 0. */
long parameter_symbol_init(void);

PLIX_EXTERN_C_END

#endif
