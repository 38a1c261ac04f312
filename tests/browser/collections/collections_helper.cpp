// The temporary documents folder and the collection manager's listener of the collection tests.
#include "browser/collections/collections_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser/collections/collection.h"
#include "files/files.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"

namespace fs = std::filesystem;

CollectionsWorld::CollectionsWorld()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-coll-XXXXXX";
    char *made = mkdtemp(pattern.data());
    if (!made) {
        ADD_FAILURE() << "can't make a temporary folder " << pattern;
        return;
    }
    docs = fs::canonical(made).string();
    product = docs + "/Plix";
    std::error_code ec;
    fs::create_directories(product, ec);
    if (ec) {
        ADD_FAILURE() << "can't make " << product << ": " << ec.message();
        return;
    }
    if (const char *old = std::getenv("XDG_DOCUMENTS_DIR")) {
        saved_ = old;
        had_saved_ = true;
    }
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    ok = path_userplixfolder() != 0;
    if (!ok)
        ADD_FAILURE() << "the user product folder is not found in " << docs;
}

CollectionsWorld::~CollectionsWorld()
{
    if (docs.empty())
        return;
    if (had_saved_)
        setenv("XDG_DOCUMENTS_DIR", saved_.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
    std::error_code ec;
    fs::remove_all(docs, ec);
}

void CollectionsWorld::put(const std::string &name, const std::string &contents)
{
    fs::create_directories(fs::path(name).parent_path());
    std::ofstream out(name, std::ios::binary);
    out << contents;
    ASSERT_TRUE(out.good()) << "can't write " << name;
}

std::string CollectionsWorld::get(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool CollectionsWorld::exists(const std::string &name)
{
    std::error_code ec;
    return fs::exists(name, ec);
}

short CollectionsWorld::folder_id(const std::string &native)
{
    short id = 0;
    char file[MAX_PATH_CHARS];
    if (path_frompathname(native.c_str(), &id, file) != 0)
        return 0;
    return id;
}

std::vector<std::string> CollectionsWorld::files() const
{
    std::vector<std::string> r;
    for (const auto &e : fs::recursive_directory_iterator(docs))
        if (e.is_regular_file())
            r.push_back(fs::relative(e.path(), docs).string());
    std::sort(r.begin(), r.end());
    return r;
}

namespace {

struct ListenerObject {
    object ob;
    void *obex;
    std::vector<std::string> *heard;
};

void *listener_notify(ListenerObject *x, symbol *, symbol *msg, void *, void *data)
{
    x->heard->push_back(std::string(msg->s_name) + " " + (data ? static_cast<symbol *>(data)->s_name : "-"));
    return nullptr;
}

} // namespace

ManagerListener::ManagerListener()
{
    static plixclass *c = [] {
        plixclass *k = class_new("collection_test_listener", nullptr, nullptr, sizeof(ListenerObject), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_obexoffset_set(k, offsetof(ListenerObject, obex));
        return k;
    }();
    auto *x = static_cast<ListenerObject *>(object_alloc(c));
    if (!x || !collection_manager()) {
        ADD_FAILURE() << "no listener or no collection manager (the collection classes are set up at start)";
        return;
    }
    x->heard = &heard;
    client_ = &x->ob;
    ok = object_attach_byptr(client_, collection_manager()) == 0;
    if (!ok)
        ADD_FAILURE() << "can't attach to the collection manager";
}

ManagerListener::~ManagerListener()
{
    if (!client_)
        return;
    object_detach_byptr(client_, collection_manager());
    object_free(client_);
}
