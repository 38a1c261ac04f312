// A drag source speaking the X drag-and-drop protocol (XDND, version 3) from a test program: it drops a
// text/uri-list on the window under a root point, as a file manager does (or plain text, as an editor does),
// answering the target's request for the data and waiting for its "finished". Every wait is bounded; nothing
// sleeps.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <poll.h>
#include <string>

namespace plix_gui_test {

class XdndSource {
public:
    explicit XdndSource(Display *d) : dpy(d)
    {
        const Window root = DefaultRootWindow(dpy);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        src = XCreateWindow(dpy, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                            CWOverrideRedirect, &a);
        aware = XInternAtom(dpy, "XdndAware", False);
        enter = XInternAtom(dpy, "XdndEnter", False);
        position = XInternAtom(dpy, "XdndPosition", False);
        status = XInternAtom(dpy, "XdndStatus", False);
        dropAtom = XInternAtom(dpy, "XdndDrop", False);
        finished = XInternAtom(dpy, "XdndFinished", False);
        leave = XInternAtom(dpy, "XdndLeave", False);
        selection = XInternAtom(dpy, "XdndSelection", False);
        copy = XInternAtom(dpy, "XdndActionCopy", False);
        urilist = XInternAtom(dpy, "text/uri-list", False);
        plaintext = XInternAtom(dpy, "text/plain", False);
    }
    ~XdndSource() { XDestroyWindow(dpy, src); }
    XdndSource(const XdndSource &) = delete;
    XdndSource &operator=(const XdndSource &) = delete;

    /* The window that takes drops at the root point: the outermost one on the way down that says XdndAware;
       0 when none. */
    Window targetAt(int rx, int ry)
    {
        Window w = DefaultRootWindow(dpy);
        for (int depth = 0; depth < 32 && w; ++depth) {
            if (isAware(w))
                return w;
            int cx = 0, cy = 0;
            Window child = 0;
            if (!XTranslateCoordinates(dpy, DefaultRootWindow(dpy), w, rx, ry, &cx, &cy, &child) || !child)
                return 0;
            w = child;
        }
        return 0;
    }

    /* Drops the text/uri-list at the root point on target. true when the target accepted the drag and said
       it finished; what it answered is kept in accepted and done. */
    bool drop(Window target, int rx, int ry, const std::string &uris, int timeoutMs = 60000)
    {
        return dropAs(urilist, target, rx, ry, uris, timeoutMs);
    }
    /* The same with text/plain. */
    bool dropText(Window target, int rx, int ry, const std::string &text, int timeoutMs = 60000)
    {
        return dropAs(plaintext, target, rx, ry, text, timeoutMs);
    }

    bool accepted = false;
    bool done = false;

private:
    bool dropAs(Atom type, Window target, int rx, int ry, const std::string &bytes, int timeoutMs)
    {
        data = bytes;
        dataType = type;
        accepted = done = gotStatus = false;
        XSetSelectionOwner(dpy, selection, src, CurrentTime);
        send(target, enter, (long)src, 3L << 24, (long)type, 0, 0);
        send(target, position, (long)src, 0, ((long)rx << 16) | ((long)ry & 0xffff), CurrentTime, (long)copy);
        if (!pump([&] { return gotStatus; }, timeoutMs) || !accepted) {
            send(target, leave, (long)src, 0, 0, 0, 0);
            XSync(dpy, False);
            return false;
        }
        send(target, dropAtom, (long)src, 0, CurrentTime, 0, 0);
        pump([&] { return done; }, timeoutMs);
        return done;
    }

    bool isAware(Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, left = 0;
        unsigned char *prop = nullptr;
        const int r = XGetWindowProperty(dpy, w, aware, 0, 1, False, XA_ATOM, &type, &format, &n, &left, &prop);
        if (prop)
            XFree(prop);
        return r == Success && type == XA_ATOM && n == 1;
    }

    void send(Window target, Atom message, long l0, long l1, long l2, long l3, long l4)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = dpy;
        e.xclient.window = target;
        e.xclient.message_type = message;
        e.xclient.format = 32;
        e.xclient.data.l[0] = l0;
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(dpy, target, False, NoEventMask, &e);
        XFlush(dpy);
    }

    /* Handles this source's events until the condition holds or the time is up. */
    template <typename Condition>
    bool pump(Condition condition, int timeoutMs)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                handle(e);
            }
            if (condition())
                break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  until - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, (int)(left > 1000 ? 1000 : left));
        }
        return true;
    }

    void handle(const XEvent &e)
    {
        if (e.type == ClientMessage && e.xclient.message_type == status) {
            gotStatus = true;
            accepted = (e.xclient.data.l[1] & 1) != 0;
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            done = true;
        } else if (e.type == SelectionRequest && e.xselectionrequest.selection == selection) {
            const XSelectionRequestEvent &r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = dpy;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            reply.xselection.property = None;
            if (r.target == dataType && r.property != None) {
                XChangeProperty(dpy, r.requestor, r.property, dataType, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(data.data()), (int)data.size());
                reply.xselection.property = r.property;
            }
            XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
            XFlush(dpy);
        }
    }

    Display *dpy;
    Window src = 0;
    Atom aware, enter, position, status, dropAtom, finished, leave, selection, copy, urilist, plaintext;
    Atom dataType = 0;
    std::string data;
    bool gotStatus = false;
};

} // namespace plix_gui_test
