/*
** Parameter banks: numbered groups of up to eight parameters with a name, which a host sequencer shows as
** pages of device controls. Only the hub of a host-sequencer device has a bank list; it is made on first use
** from the saved "parameterbanks" or from the parameters' mapping indexes, edited through hub messages,
** saved in the hub's "parameters", and every change is announced to the device after the event.
** Invariants: the list is sorted by index and has no gaps (the bank at position i has index i, bank 0 always
** exists once the list is made); every place holds a long name of a number or enumeration parameter of the
** hub, or "-"; a failed insert or edit leaves the list as it was.
*/
#ifndef PLIX_PARAMS_BANKS_PARAM_BANKS_H
#define PLIX_PARAMS_BANKS_PARAM_BANKS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _param_hub;

#define PARAM_BANK_PLACES 8

typedef struct _param_bank {
    long index;
    symbol *name;                       /* the empty symbol for an unnamed bank */
    symbol *params[PARAM_BANK_PLACES];  /* long names; "-" marks an empty place */
    char placeholder;                   /* made only to fill a gap in the numbering */
} t_param_bank;

/* The hub messages "newbank", "editbank", "deletebank", "showbankswindow", "getbankcount", "getbankname",
** "getbankparameters", "getbankparamnames" and the attribute "parameterbanks_state"; at the hub's class
** set-up. */
void param_banks_addmethods(plixclass *c);

/* The hub's bank list, made when missing; null for a hub outside a host-sequencer device. */
void *param_banks_getbanks(struct _param_hub *x);
/* Frees the list with the hub. */
void param_banks_free(struct _param_hub *x);
/* The banks window went away. */
void param_banks_window_gone(struct _param_hub *x);

/* The banks as a new dictionary the caller frees (empty without banks). */
struct _dictionary *param_banks_todictionary(struct _param_hub *x);
/* What a saved patcher holds: the banks of a device's hub, null for any other hub. */
struct _dictionary *param_banks_todictionary_forsave(struct _param_hub *x);

/* The messages, as calls. poster: the object messages are posted for (may be null). 0, or -1 on failure. */
long param_banks_newbank(struct _param_hub *x, object *poster, long index, symbol *name, long ac, atom *av);
long param_banks_editbank(struct _param_hub *x, object *poster, long index, symbol *name, long ac, atom *av);
long param_banks_deletebank(struct _param_hub *x, object *poster, long index);
/* Overwrites the bank of the record's index or adds it (the "bankschanged" notice of the banks window). */
long param_banks_directedit(struct _param_hub *x, object *poster, const t_param_bank *bank);
long param_banks_getbankcount(struct _param_hub *x);
symbol *param_banks_getbankname(struct _param_hub *x, long index);
long param_banks_getbankparameters(struct _param_hub *x, long index, long count, int32_t *indexes);
long param_banks_getbankparamnames(struct _param_hub *x, long index, long count, atom *names);
/* The bank at a position, or null (the list's own record). */
const t_param_bank *param_banks_getbank(struct _param_hub *x, long index);

PLIX_EXTERN_C_END

#endif
