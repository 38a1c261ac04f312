// Small tools several kernel test sources use: a function as a method table entry, a function run on a
// thread of the layer, a handle holding given bytes, a cap on the size of files the process may write,
// and the "nobox" class namespace. Each is what the tests had written out on their own, in one place.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "kernel/types.h"

// Any function as the untyped method a class table stores.
template <class F> method as_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f)); }

// Runs fn on a thread of the layer and waits for it.
template <typename F> void on_thread(F fn)
{
    t_systhread t = 0;
    ASSERT_EQ(systhread_create([](void *p) -> void * { (*static_cast<F *>(p))(); return nullptr; }, &fn, 0, 0, 0,
                               &t),
              0);
    ASSERT_EQ(systhread_join(t, nullptr), 0);
}

// A new handle holding the bytes.
inline t_handle handle_of(const std::string &bytes)
{
    t_handle h = sysmem_newhandle(bytes.size());
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Lowers the largest file this process may write, so writes beyond it fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

inline symbol *nobox() { return gensym("nobox"); }
