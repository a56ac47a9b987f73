// The in-process Ghostscript: EPS previews rendered by the image library
// through the real interpreter library, and the exact calls, statuses and
// errors of the loader against a recording stand-in.

#include "TestSupport.h"
#include "TwGhostscriptLoader.h"

#include <Magick++.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace MagickLib;

namespace {

// The box is 40 by 20 points: the left half is filled red, the right half blue.
const char kTwoColourEps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 0 0 40 20\n"
    "1 0 0 setrgbcolor 0 0 20 20 rectfill\n"
    "0 0 1 setrgbcolor 20 0 20 20 rectfill\n"
    "showpage\n";

// Points PATH at an empty folder, so that no Ghostscript program can be
// started: only the library renders.
class ScopedEmptyPath {
public:
    // The old value is copied into a string first, because setenv may invalidate the pointer that
    // getenv returned.
    ScopedEmptyPath() : fPrevious(std::getenv("PATH") ? std::getenv("PATH") : "") { setenv("PATH", fDir.Path().c_str(), 1); }
    ~ScopedEmptyPath() { setenv("PATH", fPrevious.c_str(), 1); }

private:
    ardotest::TempDir fDir{"gs-path"};
    std::string fPrevious;
};

Magick::Image ReadEps(const std::string& path)
{
    Magick::Image image;
    // The density must be set before the read, which is when the EPS is turned into pixels. At 72
    // dots per inch one point is one pixel, so the 40 by 20 box becomes 40 columns and 20 rows.
    image.density(Magick::Geometry(72, 72));
    image.read(path);
    return image;
}

TEST(GhostscriptLibrary, RendersAnEpsPreviewInsideTheProcess)
{
    Magick::InitializeMagick(nullptr);
    ardotest::TempDir dir("gs-eps");
    const std::string eps = dir / "two colours.eps";
    ardotest::WriteFile(eps, kTwoColourEps);
    const ScopedEmptyPath noPrograms;

    ASSERT_TRUE(TwRedirectPostscriptDelegate());
    EXPECT_TRUE(TwRedirectPostscriptDelegate());  // already this module's
    Magick::Image image = ReadEps(eps);
    ASSERT_EQ(image.columns(), 40u);
    ASSERT_EQ(image.rows(), 20u);
    // Both samples lie 15 pixels from the colour edge at column 20, so smoothing at the edge
    // cannot touch them. The limits 0.9 and 0.1 leave room for small colour conversions.
    const Magick::ColorRGB left = image.pixelColor(5, 10);
    const Magick::ColorRGB right = image.pixelColor(35, 10);
    EXPECT_GT(left.red(), 0.9);
    EXPECT_LT(left.blue(), 0.1);
    EXPECT_LT(right.red(), 0.1);
    EXPECT_GT(right.blue(), 0.9);

    // Given back, the image library has no program to render with.
    TwRestorePostscriptDelegate();
    EXPECT_THROW(ReadEps(eps), Magick::Exception);
}

// The stand-in's controls, from the same loaded object the loader uses.
struct StandIn {
    StandIn()
    {
        // dlopen counts references, so this handle keeps the library and its globals loaded
        // whatever the loader does with its own. RTLD_LOCAL keeps the gsapi_ names out of the
        // symbol lookup of libraries loaded later.
        handle = dlopen(GHOSTSCRIPT_STAND_IN, RTLD_NOW | RTLD_LOCAL);
        set = reinterpret_cast<void (*)(int, int, int, int)>(dlsym(handle, "StandInSet"));
        calls = reinterpret_cast<const char* (*)()>(dlsym(handle, "StandInCalls"));
    }
    ~StandIn() { dlclose(handle); }
    void* handle;
    void (*set)(int, int, int, int);
    const char* (*calls)();
};

class GhostscriptLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The loader records and logs through the image library.
        Magick::InitializeMagick(nullptr);
        // A null pointer means that the library did not load or lacks the symbol. The assertion
        // ends the test here, before anything calls through it.
        ASSERT_NE(fStandIn.set, nullptr) << dlerror();
        GetExceptionInfo(&fException);
    }
    void TearDown() override { DestroyExceptionInfo(&fException); }

    // Declared before fLoader and so destroyed after it: the library is still open while the
    // loader is torn down.
    StandIn fStandIn;
    TwGhostscriptLoader fLoader{[] { return std::vector<std::string>{GHOSTSCRIPT_STAND_IN}; }};
    ExceptionInfo fException;
};

// The quoted paths contain spaces, so the split must follow the quotes: the command gives five
// arguments, and "/tmp/in 1.eps" is one of them.
const char kCommand[] = "\"gs\" -q \"-sOutputFile=/tmp/out 1.pnm\" -- \"/tmp/in 1.eps\"";
const std::string kInit = "new(null);init(5|gs|-q|-sOutputFile=/tmp/out 1.pnm|--|/tmp/in 1.eps);";
// The string to run ends in a newline, which shows up in the record before the separator. The 0 is
// the userErrors argument.
const std::string kRun = "run(systemdict /start get exec\n|0);";
const std::string kEnd = "exit;delete;";

TEST_F(GhostscriptLoaderTest, StatusesGiveTheResultAndTheRecordedError)
{
    struct Case {
        int newInstance, init, run;
        int result;
        const char* reason;  // nullptr: nothing recorded
        std::string calls;
    };
    // With an instance and a good init, run statuses -1, -99 and 3 give result 1, while 0, -100
    // and -101 give 0 and a recorded error. A negative init skips the run: -50 gives 1, -100 and
    // -101 give 0, and no error is recorded. Exit and delete follow in each row that got an
    // instance; the first row got none and stops after "new(null);".
    const Case cases[] = {
        {-1, 0, 0, 0, "Failed to allocate Ghostscript interpreter.", "new(null);"},
        {0, 0, 0, 0, "Postscript delegate failed", kInit + kRun + kEnd},
        {0, 0, -1, 1, nullptr, kInit + kRun + kEnd},
        {0, 0, -99, 1, nullptr, kInit + kRun + kEnd},
        {0, 0, -100, 0, "Postscript delegate failed", kInit + kRun + kEnd},
        {0, 0, -101, 0, "Postscript delegate failed", kInit + kRun + kEnd},
        {0, 0, 3, 1, nullptr, kInit + kRun + kEnd},
        {0, -50, 0, 1, nullptr, kInit + kEnd},
        {0, -100, 0, 0, nullptr, kInit + kEnd},
        {0, -101, 0, 0, nullptr, kInit + kEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "new " << c.newInstance << " init " << c.init << " run " << c.run);
        // The exit code 7 matches no expected result, so a loader that returned it in place of its
        // own answer would fail here.
        fStandIn.set(c.newInstance, c.init, c.run, 7);
        // A fresh exception for each row: an error left from the row before would break the rows
        // that expect UndefinedException.
        DestroyExceptionInfo(&fException);
        GetExceptionInfo(&fException);
        EXPECT_EQ(fLoader.Invoke(0, kCommand, &fException), c.result);
        EXPECT_EQ(fStandIn.calls(), c.calls);
        if (c.reason == nullptr) {
            EXPECT_EQ(fException.severity, UndefinedException);
        } else {
            EXPECT_EQ(fException.severity, DelegateError);
            EXPECT_STREQ(fException.reason, c.reason);
            EXPECT_STREQ(fException.description, kCommand);
            EXPECT_STREQ(fException.function, "TwInvokePostscriptDelegate");
        }
    }
}

TEST_F(GhostscriptLoaderTest, NoCommandIsAnArgumentError)
{
    fStandIn.set(0, 0, -1, 0);
    EXPECT_EQ(fLoader.Invoke(0, nullptr, &fException), 0);
    // The instance is made before the missing command is noticed, so it has to be deleted again.
    // There is no exit, because init did not run.
    EXPECT_EQ(std::string(fStandIn.calls()), "new(null);delete;");
    EXPECT_EQ(fException.severity, DelegateError);
    EXPECT_STREQ(fException.reason, "Failed to allocate argument list.");
}

TEST_F(GhostscriptLoaderTest, VerboseEchoesTheArgumentsAfterTheProgram)
{
    fStandIn.set(0, 0, -1, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(fLoader.Invoke(1, kCommand, &fException), 1);
    // The echo leaves out "gs", puts each argument in quotes and ends without a newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ghostscript library] \"-q\" \"-sOutputFile=/tmp/out 1.pnm\" \"--\" \"/tmp/in 1.eps\"");
    testing::internal::CaptureStderr();
    fLoader.Invoke(0, kCommand, &fException);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GhostscriptLoaderTest, MissingOrIncompleteLibraryAnswersZeroUntilOneLoads)
{
    ardotest::TempDir dir("gs-lib");
    const std::string library = dir / "libgs.so";
    // The callback captures the path by reference. The path stays the same through the test; what
    // lies behind it changes from nothing to the incomplete library and then to the complete one.
    TwGhostscriptLoader loader([&] { return std::vector<std::string>{library}; });
    fStandIn.set(0, 0, -1, 0);

    EXPECT_EQ(loader.Invoke(0, kCommand, &fException), 0);
    std::filesystem::create_symlink(GHOSTSCRIPT_STAND_IN_PARTIAL, library);
    EXPECT_EQ(loader.Invoke(0, kCommand, &fException), 0);
    EXPECT_EQ(fException.severity, UndefinedException);
    EXPECT_EQ(std::string(fStandIn.calls()), "");

    std::filesystem::remove(library);
    std::filesystem::create_symlink(GHOSTSCRIPT_STAND_IN, library);
    // The two failed attempts must not be remembered as final. The link leads to the file that
    // fStandIn already holds open, so dlopen gives the same loaded object and the calls appear in
    // its record.
    EXPECT_EQ(loader.Invoke(0, kCommand, &fException), 1);
    EXPECT_EQ(fStandIn.calls(), kInit + kRun + kEnd);
}

}  // namespace
