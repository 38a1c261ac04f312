/*
** The browser's searches, until the file database is built: every search says so and stores nothing.
*/
#include "browser/search/unibrowser_search.h"

#include "kernel/services/post.h"

long unibrowser_search_dosearch(const char *text, t_dictionary *result)
{
    (void)text;
    (void)result;
    post("search: not available yet");
    return -1;
}
