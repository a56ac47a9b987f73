#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A library's thread-local block 16 bytes past a page boundary: the leak
// checker at exit neither crashes on it nor reports what only the block
// holds, and still reports a real leak.
TEST(SanitizerDefaults, ExitCheckReadsADynamicThreadLocalBlockPastAPageBoundary)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the sanitizer build checks leaks";
#endif
    const std::string probe = ardotest::RuntimeDir() + "/tls_probe";
    const std::string module = ardotest::RuntimeDir() + "/libtls_probe_module.so";

    const auto clean = ardotest::RunProcess({probe, module});
    ASSERT_NE(clean.output.find("block at page+16\n"), std::string::npos) << clean.output;
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_EQ(clean.output.find("LeakSanitizer"), std::string::npos) << clean.output;

    const auto leaking = ardotest::RunProcess({probe, module, "leak"});
    EXPECT_NE(leaking.exitCode, 0) << leaking.output;
    EXPECT_NE(leaking.output.find("Direct leak of 40 byte(s) in 1 object(s)"), std::string::npos) << leaking.output;
    EXPECT_EQ(leaking.output.find("24 byte(s)"), std::string::npos) << leaking.output;
    EXPECT_EQ(leaking.output.find("encountered a fatal error"), std::string::npos) << leaking.output;
}

}  // namespace
