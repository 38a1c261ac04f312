/*
** The file manager's reveal over the session bus, with xdg-open on the folder as the fallback. The bus call
** uses a private connection that is closed again at once and never ends the process when the bus goes away;
** the fallback's child is reaped by a detached thread so no zombie is left behind.
*/
#include "platform/platform_reveal.h"
#include "platform/platform_threads.h"

#include <dbus/dbus.h>

#include <cstring>
#include <string>

namespace {

const int kBusTimeoutMs = 3000; // a file manager started on demand may take a moment

int builtin_bus_call(const char *method, const char *uri)
{
    DBusError err;
    dbus_error_init(&err);
    DBusConnection *conn = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
    if (!conn) {
        dbus_error_free(&err);
        return -1;
    }
    // A shared or default connection would end the whole process when the bus disconnects.
    dbus_connection_set_exit_on_disconnect(conn, FALSE);
    int result = -1;
    DBusMessage *msg = dbus_message_new_method_call("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                    "org.freedesktop.FileManager1", method);
    if (msg) {
        DBusMessageIter args;
        DBusMessageIter array;
        const char *startup = "";
        dbus_message_iter_init_append(msg, &args);
        bool ok = dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &array);
        ok = ok && dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &uri);
        ok = ok && dbus_message_iter_close_container(&args, &array);
        ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &startup);
        if (ok) {
            DBusMessage *reply = dbus_connection_send_with_reply_and_block(conn, msg, kBusTimeoutMs, &err);
            if (reply) {
                result = 0;
                dbus_message_unref(reply);
            }
        }
        dbus_message_unref(msg);
    }
    dbus_error_free(&err);
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
    return result;
}

platform_reveal_seams s_seams = {builtin_bus_call, platform_spawn_reaped};

bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

} // namespace

extern "C" {

void platform_reveal_setseams(const platform_reveal_seams *seams)
{
    s_seams.bus_call = (seams && seams->bus_call) ? seams->bus_call : builtin_bus_call;
    s_seams.spawn = (seams && seams->spawn) ? seams->spawn : platform_spawn_reaped;
}

long platform_reveal_fileuri(const char *path, char *out, long size)
{
    if (!out || size <= 0)
        return -1;
    out[0] = 0;
    if (!path || path[0] != '/')
        return -1;
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char *p = path; *p; ++p) {
        const auto c = (unsigned char)*p;
        if (unreserved(c)) {
            uri += (char)c;
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    if ((long)uri.size() >= size)
        return -1;
    memcpy(out, uri.c_str(), uri.size() + 1);
    return (long)uri.size();
}

int platform_reveal(const char *path, int isfolder)
{
    if (!path || path[0] != '/')
        return -1;
    std::string target = path;
    // A final slash would make the folder's own name empty when we look for its parent.
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    const long cap = (long)target.size() * 3 + 16;
    std::string uri((size_t)cap, '\0');
    const long len = platform_reveal_fileuri(target.c_str(), &uri[0], cap);
    if (len >= 0) {
        uri.resize((size_t)len);
        if (s_seams.bus_call(isfolder ? "ShowFolders" : "ShowItems", uri.c_str()) == 0)
            return 0;
    }
    std::string folder = target;
    if (!isfolder) {
        const size_t slash = folder.rfind('/');
        folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
    }
    char program[] = "xdg-open";
    char *const argv[] = {program, &folder[0], nullptr};
    return s_seams.spawn(argv) == 0 ? 0 : -1;
}

} // extern "C"
