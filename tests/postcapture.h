// Captures what the code under test posts: console rows (with the kind as a prefix for errors, warnings
// and bugs) after whatever reached standard error, which is where cpost and the debug output go.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/postrow.h"

/* Starts a capture: rows posted before it are dropped. */
inline void post_capture_begin()
{
    postrow_drain(-1, nullptr, nullptr);
    testing::internal::CaptureStderr();
}

/* Ends the capture begun last and returns everything posted since. */
inline std::string post_capture_end()
{
    std::string out = testing::internal::GetCapturedStderr();
    postrow_drain(-1, [](void *ctx, const postrow *r) {
        static const char *const prefix[] = {"", "error: ", "warning: ", "bug: "};
        auto *s = static_cast<std::string *>(ctx);
        if (r->pr_kind >= 0 && r->pr_kind <= 3)
            *s += prefix[r->pr_kind];
        *s += r->pr_text;
        *s += '\n';
    }, &out);
    return out;
}

/* A capture for the lifetime of a scope. */
class PostCapture {
public:
    PostCapture() { post_capture_begin(); }
    ~PostCapture()
    {
        if (!taken_)
            post_capture_end();
    }
    /* Everything since the capture began; call once. */
    std::string text()
    {
        taken_ = true;
        return post_capture_end();
    }

private:
    bool taken_ = false;
};
