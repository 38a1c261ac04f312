/*
** Folder-change notices: a subscription to a folder calls its function (message 1, "the folder changed")
** on the notice thread whenever an entry of the folder, or the folder itself, is changed, made, removed or
** renamed. One inotify instance and one reader thread serve every subscription. After unsubscribe returns
** the function is not running and is never called again for that subscription.
*/
#ifndef PLIX_PLATFORM_FILEWATCH_H
#define PLIX_PLATFORM_FILEWATCH_H

#ifdef __cplusplus
extern "C" {
#endif

enum { PLATFORM_FILEWATCH_CHANGED = 1 };

typedef struct platform_filewatch platform_filewatch;
/* Called on the notice thread; must not subscribe or unsubscribe (it runs under the subscriptions' lock). */
typedef void (*platform_filewatch_fn)(long message, void *arg);

/* Subscribes to changes of the folder (a full native name). 0, or the system's error code with *sub null. */
int platform_filewatch_subscribe(const char *folder, platform_filewatch_fn fn, void *arg, platform_filewatch **sub);
/* 1 while the system still watches the subscription's folder, 0 once it dropped the watch (the folder went
   away) or for null. */
int platform_filewatch_alive(platform_filewatch *sub);
/* Ends a subscription; null is ignored. */
void platform_filewatch_unsubscribe(platform_filewatch *sub);

#ifdef __cplusplus
}
#endif

#endif
