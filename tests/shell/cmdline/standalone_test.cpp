// The bundle that holds running code: code of a bundle inside the application's own bundle finds the
// application's bundle, code of a bundle elsewhere its own (the innermost when bundles nest), and code whose
// file lies in no bundle finds none. The code is a small module copied into each layout and loaded there.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/cmdline/standalone.h"
#include "platform/platform_bundles.h"
#include "platform/platform_files.h"

#ifndef PLIX_TEST_CODEIMAGE
#error "the tests need the code image module (PLIX_TEST_CODEIMAGE)"
#endif

namespace fs = std::filesystem;

namespace {

struct Layout {
    fs::path root;
    std::vector<void *> loaded;
    Layout()
    {
        std::string pattern = (fs::temp_directory_path() / "plix-bundleof-XXXXXX").string();
        root = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~Layout()
    {
        for (void *h : loaded)
            dlclose(h);
        platform_files_setexecutable(nullptr);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // A copy of the module at root/relative (a file of its own, so the loader does not take it for another
    // copy), loaded; the address of its function.
    const void *code_at(const std::string &relative)
    {
        const fs::path file = root / relative;
        fs::create_directories(file.parent_path());
        fs::copy_file(PLIX_TEST_CODEIMAGE, file);
        void *h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(h, nullptr) << dlerror();
        if (!h)
            return nullptr;
        loaded.push_back(h);
        return dlsym(h, "plixtest_codeimage_probe");
    }
};

std::string folder_of(platform_bundle *b)
{
    std::string exe = platform_bundle_executablepath(b);
    return exe.substr(0, exe.rfind("/Contents/"));
}

} // namespace

TEST(BundleOfCode, ThePlugInOfTheApplicationFindsTheApplicationsBundleAndOthersTheirOwn)
{
    Layout l;
    ASSERT_FALSE(l.root.empty());
    const std::string root = l.root.string();
    // The application runs from a bundle of its own in this layout.
    fs::create_directories(l.root / "Host.app/Contents/Linux");
    platform_files_setexecutable((root + "/Host.app/Contents/Linux/host").c_str());
    const struct {
        const char *where;   // the module's place under the root
        const char *answer;  // the bundle folder answered under the root
    } cases[] = {
        {"Host.app/Contents/Resources/inner.qxo/Contents/Linux/inner.so", "Host.app"},
        {"Host.app/Contents/Resources/a.qxo/Contents/PlugIns/b.qxo/Contents/Linux/b.so", "Host.app"},
        {"Elsewhere/plug.qxo/Contents/Linux/plug.so", "Elsewhere/plug.qxo"},
        {"Outer.app/Contents/PlugIns/nested.qxo/Contents/Linux/nested.so", "Outer.app/Contents/PlugIns/nested.qxo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        const void *code = l.code_at(c.where);
        ASSERT_NE(code, nullptr);
        platform_bundle *b = GetCurrentlyExecutingBundleOfFunction(code);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(folder_of(b), root + "/" + c.answer);
        EXPECT_EQ(BundleIsPlix(b), std::string(c.answer) == "Host.app" ? 1 : 0);
        platform_bundle_release(b, 0);
    }
}

TEST(BundleOfCode, CodeOutsideAnyBundleHasNone)
{
    Layout l;
    ASSERT_FALSE(l.root.empty());
    const void *code = l.code_at("lib/plain.so");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(GetCurrentlyExecutingBundleOfFunction(code), nullptr);
    // The test program lies in no bundle, and neither does the application when it is no bundle.
    EXPECT_EQ(GetCurrentlyExecutingBundleOfFunction(reinterpret_cast<const void *>(&GetCurrentlyExecutingBundle)),
              nullptr);
    EXPECT_EQ(GetCurrentlyExecutingBundle(), nullptr);
    EXPECT_EQ(GetCurrentlyExecutingBundleOfFunction(nullptr), nullptr);
    EXPECT_EQ(BundleIsPlix(nullptr), 0);
}
