/*
** The snapshot list ("snapshotlist", "nobox"): the ordered snapshots of one owner (every patcher keeps one), the
** current one and whether the owner's values still match it; taking snapshots from the owner and restoring them
** into it, its part of the owner's saved dictionary, the messages it installs on its owner, and its file
** snapshots kept in step with their files.
** Invariants: every container is a dictionary {"ID": unique symbol, "snapshot": snapshot dictionary} the list
** owns; current is -1 or an index the list held when it was set; every non-empty file identity of a container
** is a key of the identities (its value null outside an update); all of it runs on the main thread.
*/
#ifndef PLIX_PARAMS_SNAPSHOTS_SNAPSHOTLIST_H
#define PLIX_PARAMS_SNAPSHOTS_SNAPSHOTLIST_H

#include "kernel/types.h"

#ifdef __cplusplus
#include <vector>
#endif

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _hashtab;
struct _clock;
struct _binbuf;
struct _snapshotwriter;
struct _snapshotreader;

typedef struct _snapshotlist {
    object ob;
    object *owner;
    symbol *name;                        /* "snapshotlist" */
    symbol *ownerclass;                  /* "jpatcher" for a patcher */
#ifdef __cplusplus
    std::vector<struct _dictionary *> *containers;
#else
    void *containers;
#endif
    struct _hashtab *identities;         /* file identity -> declared name, the duplicate marker, or null */
    int64_t current;
    int64_t typecount;
    symbol **types;                      /* without "list" */
    char momentary_valid;
    struct _dictionary *momentary;
    char snapshot_valid;
    char autosave;
    char restoring;
    object *dblistener;
    char filesnapshots_current;
    struct _clock *devalidation_clock;
    char devalidation_set;
    char busy;
} t_snapshotlist;

/* The class, its list messages and the seams the patcher calls through; at start-up, once. 0. */
long snapshotlist_initclass(void);

/* ---- Made by the owner */
t_snapshotlist *snapshotlist_setup(object *owner, symbol *name, symbol *classname, long typecount, symbol **types,
                                   struct _dictionary *saved, char autosave);
void snapshotlist_appendtodictionary(t_snapshotlist *x, struct _dictionary *d);
/* 1 when it restored the current snapshot. */
long snapshotlist_initial_restore(t_snapshotlist *x);
long snapshotlist_will_restore(t_snapshotlist *x);
void snapshotlist_devalidate_snapshot(t_snapshotlist *x);
void snapshotlist_deleteallsnapshots(t_snapshotlist *x);
/* A new dictionary of the owner's values as they are now (cached while they do not change). 0, or -1. */
t_plixerr snapshotlist_momentary_snapshot(t_snapshotlist *x, struct _dictionary **out);
t_plixerr snapshotlist_getvalueof(t_snapshotlist *x, long *ac, atom **av);
t_plixerr snapshotlist_setvalueof(t_snapshotlist *x, long ac, atom *av);

/* ---- The list itself */
long snapshotlist_count(t_snapshotlist *x);
/* The snapshot dictionary at a position (the list's own), or null. */
struct _dictionary *snapshotlist_snapshotat(t_snapshotlist *x, long position);
long snapshotlist_hassnapshot(t_snapshotlist *x);
/* The position the reader's snapshots went to (the new current for a list); -1 when nothing changed. */
long snapshotlist_parsereader(t_snapshotlist *x, struct _snapshotreader *r, long position, struct _dictionary **momentary);
/* Restores a position; 0 when a payload was applied. */
t_plixerr snapshotlist_restoreat(t_snapshotlist *x, long position);
/* The payload at a position (a new dictionary), from its file when the dictionary holds none; null when none. */
struct _dictionary *snapshotlist_getpayloadat(t_snapshotlist *x, long position);
/* Takes a snapshot into the list. 0, or -1 when the owner cannot snapshot. */
t_plixerr snapshotlist_takesnapshot(t_snapshotlist *x, long position, symbol *name, long replace, char embed,
                                    symbol *filepath);
t_plixerr snapshotlist_deletesnapshotat(t_snapshotlist *x, long position, long newcurrent, long undoable);
long snapshotlist_findfileid(t_snapshotlist *x, symbol *fileid);
void snapshotlist_changed(t_snapshotlist *x);
/* Whether an edit of the list is recorded for undo now (the owner's own edit context is open). */
long snapshotlist_undoable(t_snapshotlist *x);

/* The list's container messages (the editing controller undoes with them). Containers handed in become the
** list's. */
void snapshotlist_insertcontainer(t_snapshotlist *x, struct _dictionary *container, long position, long replay);
void snapshotlist_appendcontainer(t_snapshotlist *x, struct _dictionary *container, long notice);
void snapshotlist_deletecontainerandfile(t_snapshotlist *x, symbol *id);
void snapshotlist_movecontainer(t_snapshotlist *x, symbol *id, long position);
void snapshotlist_namecontainer(t_snapshotlist *x, symbol *id, symbol *name);
void snapshotlist_replacecontainer(t_snapshotlist *x, symbol *id, struct _dictionary *container);
struct _dictionary *snapshotlist_getcontainerbyid(t_snapshotlist *x, symbol *id);
symbol *snapshotlist_getcontainerid(t_snapshotlist *x, struct _dictionary *container);
long snapshotlist_getcontainerposition(t_snapshotlist *x, symbol *id);
/* A new container (a new ID) around the snapshot, which it takes over. */
struct _dictionary *snapshotlist_newcontainer(struct _dictionary *snapshot);

/* ---- The owner's messages (snapshotlist_client.cpp) */
void snapshotlist_addmethods(t_snapshotlist *x);
/* Reads a snapshot file into the list at *position (-1: where its identity is, else at the end). 0, or -1. */
t_plixerr snapshotlist_readfrom_userpath(t_snapshotlist *x, symbol *name, long *position, long import);
symbol *snapshotlist_clientproposename(t_snapshotlist *x, long index);
void snapshotlist_applysnapshot(t_snapshotlist *x, struct _dictionary *d);

/* ---- File snapshots (snapshotlist_files.cpp) */
void snapshotlist_updatefilesnapshots(t_snapshotlist *x);   /* deferred to the main thread */
void snapshotlist_updatefilesnapshots_def(t_snapshotlist *x, symbol *s, short ac, atom *av);
void snapshotlist_forceupdatefilesnapshots(t_snapshotlist *x);
void *snapshotlist_notify(t_snapshotlist *x, symbol *s, symbol *msg, void *sender, void *data);
void snapshotlist_rewriteorigin(t_snapshotlist *x, symbol *origin);
long snapshotlist_fileusage(t_snapshotlist *x, void *usage);
long snapshotlist_clientfitssnapshot(t_snapshotlist *x, struct _dictionary *snapshot);
void snapshotlist_cleanup(t_snapshotlist *x);
void snapshotlist_devalidatefilesnapshots_tick(t_snapshotlist *x);

PLIX_EXTERN_C_END

#endif
