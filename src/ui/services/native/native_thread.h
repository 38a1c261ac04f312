/*
** The message-thread check of the native helpers: true on the message thread; elsewhere a debug build
** stops and a release build posts one error naming the call, and the caller answers as cancelled.
*/
#ifndef PLIX_UI_SERVICES_NATIVE_NATIVE_THREAD_H
#define PLIX_UI_SERVICES_NATIVE_NATIVE_THREAD_H

bool native_on_message_thread(const char *what);

#endif
