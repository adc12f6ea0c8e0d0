// The built plug-in, loaded with the dynamic loader and driven through its exports as the frame does.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "ovframe/OVFramePlugin.h"
#include "tests/FrameRecorder.h"

namespace {

// Stands in for a connection: its address is passed as the mediator and its value is not used by
// these tests.
int g_mediatorObject;
void* const kMediator = &g_mediatorObject;

// Loads the module before each test and unloads it after, so a test works with a handle that is
// valid for its own duration.
class PluginModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FrameRecorder::clear();
        // RTLD_LOCAL keeps the module's symbols out of the global lookup scope, so the tests reach
        // them through dlsym on this handle.
        handle = dlopen(TW_PROCS_MODULE, RTLD_LAZY | RTLD_LOCAL);
        ASSERT_NE(nullptr, handle) << dlerror();
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when handle is still null, and
        // dlclose must not be given a null handle.
        if (handle)
            dlclose(handle);
    }

    template <class Function>
    Function entry(const char* name)
    {
        // Answers null for a name the module lacks. The cast is unchecked, so Function has to
        // match the export's real signature.
        return reinterpret_cast<Function>(dlsym(handle, name));
    }

    void* handle = nullptr;
};

TEST_F(PluginModuleTest, LivesInThePluginsFolder)
{
    const std::string path = TW_PROCS_MODULE;
    EXPECT_EQ("/plugins/libtw_procs.so", path.substr(path.rfind("/plugins/")));
}

TEST_F(PluginModuleTest, ExportsTheSixEntryPointsAndDrivesARegistryThroughThem)
{
    auto create = entry<OVFramePluginCreateProcsFunc>(OVFRAME_PLUGIN_CREATE_PROCS);
    auto remove = entry<OVFramePluginDeleteProcsFunc>(OVFRAME_PLUGIN_DELETE_PROCS);
    auto will = entry<OVFramePluginWillProcFunc>(OVFRAME_PLUGIN_WILL_PROC);
    auto willBytes = entry<OVFramePluginWillProcBytesFunc>(OVFRAME_PLUGIN_WILL_PROC_BYTES);
    auto did = entry<OVFramePluginDidProcFunc>(OVFRAME_PLUGIN_DID_PROC);
    auto didBytes = entry<OVFramePluginDidProcBytesFunc>(OVFRAME_PLUGIN_DID_PROC_BYTES);
    // Fatal on purpose: the calls below go through these pointers, and one missing export would
    // mean calling null.
    ASSERT_TRUE(create && remove && will && willBytes && did && didBytes);

    // Two connections, two registries.
    void* first = create(kMediator);
    void* second = create(kMediator);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);

    const char* argv[] = {"0x0"};
    // True means the command was declined and stays with the frame. The names fail by prefix, by
    // letter case, by being the bare prefix, or by arriving in the other form:
    // FlexTWGetICCProfileData takes strings, FlexTWSetup takes bytes.
    EXPECT_TRUE(willBytes(first, kMediator, "FlexDxGetBrightness", nullptr, 0));
    EXPECT_TRUE(willBytes(first, kMediator, "Flex", nullptr, 0));
    EXPECT_TRUE(willBytes(first, kMediator, "FlexTW", nullptr, 0));
    EXPECT_TRUE(willBytes(first, kMediator, "flextwsetup", nullptr, 0));
    EXPECT_TRUE(willBytes(first, kMediator, "FlexTWGetICCProfileData", nullptr, 0));
    EXPECT_TRUE(will(first, kMediator, "FlexTWSetup", argv, 1));
    // The second registry declines on its own too: an unknown name in either form.
    const unsigned char flag[] = {1};
    EXPECT_TRUE(willBytes(second, kMediator, "FlexTWNoSuchCommand", flag, sizeof flag));
    EXPECT_TRUE(will(second, kMediator, "FlexTWNoSuchCommand", argv, 1));
    did(first, kMediator, "FlexTWSetup", argv, 1);
    didBytes(first, kMediator, "FlexTWSetup", flag, sizeof flag);

    // Deletion takes the mediator first and the registry second, the reverse of the offering
    // calls.
    remove(kMediator, first);
    remove(kMediator, second);
    EXPECT_TRUE(FrameRecorder::messages().empty());
}

TEST_F(PluginModuleTest, ExportsOnlyItsCEntryPoints)
{
    // The calibration helper travels whole inside the plug-in.
    auto version = entry<int32_t (*)()>("LIBCALHELPER_LibCalHelperVersion");
    ASSERT_NE(nullptr, version);
    EXPECT_EQ(0x1000000, version());
    // Internal functions stay hidden.
    EXPECT_EQ(nullptr, dlsym(handle, "_Z11CreateProcsv"));
    // Both lookups use mangled C++ names, so these strings have to follow the functions'
    // namespaces and parameter lists.
    EXPECT_EQ(nullptr, dlsym(handle, "_ZN7TWProcs8commandsEv"));
}

} // namespace
