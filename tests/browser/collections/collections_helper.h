// A temporary documents folder for one test: XDG_DOCUMENTS_DIR points to it while the world lives, and the
// user product folder "Plix" is made in it, so the user's collections folder is found (or made) there. Also
// a listener attached to the collection manager that writes down what it notifies.
#ifndef PLIX_TESTS_BROWSER_COLLECTIONS_HELPER_H
#define PLIX_TESTS_BROWSER_COLLECTIONS_HELPER_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/types.h"

class CollectionsWorld {
public:
    CollectionsWorld();  // ok is false (and the test failed) when the folders cannot be made
    ~CollectionsWorld(); // removes the tree and puts the environment back
    bool ok = false;
    std::string docs;    // the documents folder
    std::string product; // docs + "/Plix"
    // A file's full name under the product folder; writes or reads one whole ("" when missing).
    std::string at(const std::string &relative) const { return product + "/" + relative; }
    static void put(const std::string &name, const std::string &contents);
    static std::string get(const std::string &name);
    static bool exists(const std::string &name);
    // The path id of an existing folder (0 when there is none).
    static short folder_id(const std::string &native);
    // Every file under the documents folder, relative to it, sorted.
    std::vector<std::string> files() const;

private:
    std::string saved_;
    bool had_saved_ = false;
};

// Hears the collection manager while it lives: "modified Name", "delete Name", in order.
class ManagerListener {
public:
    ManagerListener(); // ok is false (and the test failed) when it cannot attach
    bool ok = false;
    ~ManagerListener();
    std::vector<std::string> heard;

private:
    object *client_ = nullptr;
};

// The fixture of tests on real collection files: SetUp fails the test when the folders cannot be made.
class CollectionFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = std::make_unique<CollectionsWorld>();
        ASSERT_TRUE(world->ok);
    }
    void TearDown() override { world.reset(); }
    std::unique_ptr<CollectionsWorld> world;
};

#endif
