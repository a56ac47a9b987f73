// Times the PDF page renderer and the PDF image optimiser against MuPDF's own
// command-line tool doing the same work on the same file, in one run. Not a
// test: a person runs it on an optimised build without sanitizers.
//
//     pdf-bench [--pages N] [--pixels P] [--runs R]
//
// The file has N pages (default 6), each drawing one RGB image of P x P
// pixels (default 2400) at 300 dpi. Each case runs R times (default 3); the
// best time counts.
//   render:  every page at 150 dpi, TwPDFEngine into a JUCE image, against
//            "mutool draw -r 150" writing raw pixels to /dev/null;
//   rewrite: TwPDFOptimizer with target 0 (garbage collection, compression,
//            no image touched) against "mutool clean -ggg -z", the same work;
//   reduce:  TwPDFOptimizer with target 150 (every image decoded, scaled
//            and written as JPEG 2000); the tool has no such operation, so
//            it is set against the same "mutool clean" rewrite.

#include "PdfTestFiles.h"
#include "TwPDFEngine.h"
#include "TwPDFOptimizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Best(int runs, const std::function<bool()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (!work()) {
            std::fprintf(stderr, "a run failed\n");
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

bool Run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Report(const char* what, double ours, double tool)
{
    std::printf("%-8s ours %8.3f s   mutool %8.3f s   ratio %.2f\n", what, ours, tool, ours / tool);
}

}  // namespace

int main(int argc, char** argv)
{
    int pages = 6, pixels = 2400, runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pages") == 0)
            pages = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--pixels") == 0)
            pixels = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
    }
    if (!Run({"mutool", "-v"})) {
        std::fprintf(stderr, "mutool is missing (Debian package mupdf-tools)\n");
        return 1;
    }

    const boost::filesystem::path dir = boost::filesystem::temp_directory_path() /
                                        boost::filesystem::unique_path("pdf-bench-%%%%%%%%");
    boost::filesystem::create_directories(dir);
    const std::string input = (dir / "in.pdf").string();
    const std::string output = (dir / "out.pdf").string();
    const double drawn = pixels * 72.0 / 300.0;
    ardotest::PdfLayout layout;
    for (int i = 0; i < pages; ++i) {
        layout.images.push_back(ardotest::PdfImage{pixels, pixels, ardotest::PdfImage::kRgb, false});
        layout.pages.push_back(ardotest::PdfPage{drawn, drawn, {ardotest::PdfDraw{i, drawn, drawn}}, {}});
    }
    ardotest::WritePdf(input, layout);
    std::printf("%d pages, each a %d x %d RGB image at 300 dpi (%.1f MB file)\n", pages, pixels, pixels,
                boost::filesystem::file_size(input) / 1e6);

    juce::ScopedJuceInitialiser_GUI juce;
    const double scale = 150.0 / 72.0;
    const double render = Best(runs, [&] {
        TwPDFEngine engine;
        if (!engine.Open(ardotest::WidePath(input), false))
            return false;
        engine.SetScale(scale, scale);
        for (int page = 1; page <= engine.GetPageCount(); ++page) {
            double width = 0, height = 0;
            engine.GetScaledPageSize(page, width, height);
            juce::Image target(juce::Image::ARGB, static_cast<int>(width) + 1, static_cast<int>(height) + 1, false);
            juce::Graphics graphics(target);
            if (!engine.RenderPage(graphics, 0, 0, target.getBounds(), page))
                return false;
        }
        return true;
    });
    const double draw = Best(runs, [&] {
        return Run({"mutool", "draw", "-q", "-r", "150", "-F", "pam", "-o", "/dev/null", input});
    });
    Report("render", render, draw);

    const auto optimise = [&](int target) {
        return [&input, &output, target] {
            TwPDFOptimizer optimizer(target, 50);
            return optimizer.Open(ardotest::WidePath(input)) && optimizer.Save(ardotest::WidePath(output));
        };
    };
    const double clean = Best(runs, [&] { return Run({"mutool", "clean", "-ggg", "-z", input, output}); });
    Report("rewrite", Best(runs, optimise(0)), clean);
    Report("reduce", Best(runs, optimise(150)), clean);

    boost::filesystem::remove_all(dir);
    return 0;
}
