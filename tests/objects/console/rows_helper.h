// Console rows as the console shows them: "<name>: <text>", the name being what the posting object answers
// to "postname" (or its class name), "-" for a row credited to nobody. Taking the rows empties the queue.
#pragma once

#include <string>
#include <vector>

#include "console/postrow.h"
#include "kernel/symbols/symbol.h"

inline std::vector<std::string> rows_take()
{
    std::vector<std::string> v;
    postrow_drain(-1, [](void *ctx, const postrow *r) {
        auto *out = static_cast<std::vector<std::string> *>(ctx);
        // A row keeps its name after its poster is freed; a row credited to nobody has the empty name.
        std::string name = r->pr_name && r->pr_name->s_name[0] ? r->pr_name->s_name : "-";
        out->push_back(name + ": " + r->pr_text);
    }, &v);
    return v;
}

/* The rows of print objects only (their names are given), in order. */
inline std::vector<std::string> rows_of(const std::vector<std::string> &names)
{
    std::vector<std::string> all = rows_take(), v;
    for (const std::string &r : all)
        for (const std::string &n : names)
            if (r.rfind(n + ": ", 0) == 0)
                v.push_back(r);
    return v;
}
