// Test entry point: fails any test that ends with more threads than it began
// with. Leaks are caught by LeakSanitizer in the sanitizer build.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "twqz_test/ThreadGuard.h"

namespace {

class StrayThreadListener : public testing::EmptyTestEventListener {
    std::size_t before_ = 0;

    void OnTestStart(const testing::TestInfo&) override { before_ = twqz_test::threadCount(); }

    void OnTestEnd(const testing::TestInfo& info) override
    {
        std::size_t after = twqz_test::waitForThreadCount(before_);
        if (after > before_) {
            ADD_FAILURE_AT(info.file(), info.line()) << "test left " << (after - before_) << " thread(s) running";
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new StrayThreadListener);
    return RUN_ALL_TESTS();
}
