/*
** The general handlers of the application object's list messages whose features are not built yet: each
** posts "<message>: not available yet" (the selector it is given) as the application object's error, so no
** such message passes for done; the answering form fails. Rows marked "pending" in appmessages.tsv register
** them, and other pending rows get a generated handler of their own; whoever builds a feature gives its rows
** their own handler there.
*/
#include "app/appobject/appobject.h"

#include "kernel/services/post.h"

#include <cassert>

extern "C" {

void plix_notavailable(t_plix *x, symbol *s, long, atom *)
{
    assert(s && "the kernel hands a list handler its selector");
    object_notavailable(x, s ? s->s_name : "");
}

t_plixerr plix_notavailable_result(t_plix *x, symbol *s, long, atom *, atom *)
{
    assert(s && "the kernel hands a list handler its selector");
    object_notavailable(x, s ? s->s_name : "");
    return PLIX_ERR_GENERIC;
}

} // extern "C"
