// What the search tests share: folder ids from native names, a list as the native names of its folders, a
// clean slate of lists and seams for each test, and a fake file database that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include "files/files.h"
#include "files/files_helper.h"
#include "files/search/search_private.h"

#include <string>
#include <vector>

inline short native_folder_id(const std::string &native)
{
    short id = 0;
    char file[MAX_PATH_CHARS];
    if (path_frompathname(native.c_str(), &id, file) || file[0])
        return 0;
    return id;
}

// The list's folders as names relative to root ("" for root itself, "!" for a folder outside it).
inline std::vector<std::string> list_names(t_pathlink **list, const std::string &root)
{
    std::vector<std::string> out;
    for (t_pathlink *n = *list; n; n = n->l_next) {
        std::string s = native_of(n->l_path);
        if (s == root)
            out.push_back("");
        else if (s.compare(0, root.size() + 1, root + "/") == 0)
            out.push_back(s.substr(root.size() + 1));
        else
            out.push_back("!" + s);
    }
    return out;
}

struct DbRecord {
    std::vector<std::pair<char, short>> calls; // 'a' add, 'r' remove, 'n' notifications with the value in short
};
inline DbRecord *&db_record()
{
    static DbRecord *r = nullptr;
    return r;
}

// Empties the lists and the cache before and after each test, keeps the default folder and every seam the
// test changes.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_default_ = path_getdefault();
        db_ = g_files_dbseams;
        coll_ = g_files_collsearchseams;
        project_ = g_files_projectseams;
        patcher_ = g_files_patcherseams;
        search_pathlist_reset();
        db_record() = &record_;
        g_files_dbseams.addfolder = [](short p) { db_record()->calls.push_back({'a', p}); };
        g_files_dbseams.removefolder = [](short p) { db_record()->calls.push_back({'r', p}); };
        g_files_dbseams.enablenotifications = [](long on) { db_record()->calls.push_back({'n', short(on)}); };
    }
    void TearDown() override
    {
        search_pathlist_reset();
        g_files_dbseams = db_;
        g_files_collsearchseams = coll_;
        g_files_projectseams = project_;
        g_files_patcherseams = patcher_;
        db_record() = nullptr;
        locatefile_setcompletesearch(0);
        locatefile_setcollectiveexclusive(0);
        if (saved_default_)
            path_restoredefault(saved_default_);
        else
            search_defaultlist_clear();
    }
    long count(char kind) const
    {
        long n = 0;
        for (auto &c : record_.calls)
            n += c.first == kind;
        return n;
    }

    DbRecord record_;

private:
    short saved_default_ = 0;
    files_dbseams db_;
    files_collsearchseams coll_;
    files_projectseams project_;
    files_patcherseams patcher_;
};
