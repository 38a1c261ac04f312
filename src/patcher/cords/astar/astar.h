/*
** A* search on an unbounded integer grid ("astar", nobox): the owner object may supply the step cost
** ("movementcost") and the heuristic ("heuristiccost"); without them the standard costs are used. Cells are
** found by a 64-bit key made of both 32-bit coordinates, so two cells never share a key; a cell outside the
** 32-bit range is never entered. A search stops when it reaches the goal, when its time limit passes or when it
** has closed as many cells as its cell budget allows. A searcher serves one search and owns its nodes.
*/
#ifndef PLIX_PATCHER_ASTAR_H
#define PLIX_PATCHER_ASTAR_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* One visited cell. Its address stays valid until the searcher is freed. */
typedef struct _astarnode {
    struct _astarnode *n_parent;    /* the cell this one was reached from; null for the start */
    t_atom_long n_direction;        /* neighbour index 0..7 of the step that reached it; 0 for the start */
    t_atom_long n_x;
    t_atom_long n_y;
    t_atom_long n_f;                /* g + h */
    t_atom_long n_g;                /* cost from the start */
    t_atom_long n_h;                /* estimate to the goal */
} t_astarnode;

typedef struct _astar {
    object a_ob;
    object *a_owner;                /* asked for "movementcost" and "heuristiccost"; may be null */
    void *a_search;                 /* owned: open and closed sets and the nodes */
    t_atom_long a_startx;
    t_atom_long a_starty;
    t_atom_long a_goalx;
    t_atom_long a_goaly;
    t_atom_long a_orthogonal;       /* non-zero: only the four orthogonal neighbours are tried */
    t_atom_long a_timelimit;        /* milliseconds */
    /* Ours, after the published fields: */
    t_atom_long a_cellbudget;       /* the most cells one search closes; 0: no budget */
    t_atom_long a_closedcount;      /* cells closed by the last search */
} t_astar;

/* Neighbour index d: (dx, dy) = 0 (-1,-1), 1 (0,-1), 2 (1,-1), 3 (1,0), 4 (1,1), 5 (0,1), 6 (-1,1), 7 (-1,0). */
void astarnode_neighborcoords(long d, t_atom_long x, t_atom_long y, t_atom_long *nx, t_atom_long *ny);

/* The owner's step cost: (owner, searcher, parent node, x, y, direction); and its heuristic: (owner,
** searcher, x, y). Owners register them as "internal" messages. */
typedef t_atom_long (*t_astar_movementcost)(object *owner, t_astar *s, t_astarnode *parent, t_atom_long x,
                                            t_atom_long y, t_atom_long direction);
typedef t_atom_long (*t_astar_heuristiccost)(object *owner, t_astar *s, t_atom_long x, t_atom_long y);

long astar_initclass(void);                              /* "astar" and "astarnode"; once */
t_astar *astar_new(object *owner, t_atom_long timelimit); /* null when out of memory */
void astar_free(t_astar *x);                             /* the class's free function */
/* 0 when the goal was reached; -1 when the open list ran empty, the time limit passed, the cell budget ran
** out, or start or goal lies outside the 32-bit range. */
t_plixerr astar_process(t_astar *x, t_atom_long startx, t_atom_long starty, t_atom_long goalx, t_atom_long goaly);
/* The path from start to goal as (x, y) pairs in a new block the caller frees with sysmem_freeptr; count 0 and
** no block when the goal was not reached. */
void astar_getpath(t_astar *x, t_atom_long *count, t_atom_long **path);
/* The standard costs: 14 per diagonal step, 10 per orthogonal cell; 10 per cell of Manhattan distance. */
t_atom_long astar_movementcost(t_astar *x, t_astarnode *parent, t_atom_long cx, t_atom_long cy);
t_atom_long astar_heuristiccost(t_astar *x, t_atom_long cx, t_atom_long cy);

PLIX_EXTERN_C_END

#endif
