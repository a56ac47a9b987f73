#pragma once

// What the content benchmarks share: their options, the best of several
// timed runs, and a fresh document of the stand-in host.

#include "IDataBase.h"
#include "IDocument.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "PMString.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <time.h>

namespace ardobench {

// "--paragraphs N" and "--runs R".
struct Options {
    int paragraphs = 5000;
    int runs = 3;
};

inline Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--paragraphs") == 0)
            options.paragraphs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            options.runs = std::atoi(argv[i + 1]);
    }
    return options;
}

// The best of several runs, in seconds: of the time that passed and of the
// processor time the program used (on a machine that other work keeps
// busy, the latter is the steadier figure for work that only computes).
struct Timing {
    double seconds = 1e300;
    double processor = 1e300;
};

inline double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline Timing BestOf(int runs, const std::function<void()>& work)
{
    Timing best;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = ProcessorSeconds();
        work();
        best.processor = std::min(best.processor, ProcessorSeconds() - processorStart);
        best.seconds = std::min(best.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The ratio line the content benchmarks print.
inline void PrintRatio(const char* label, const Timing& ours, const Timing& bare)
{
    std::printf("ratio:        %.2f (processor time: %.2f; %s %.3f s, xerces %.3f s)\n", ours.seconds / bare.seconds,
                ours.processor / bare.processor, label, ours.processor, bare.processor);
}

// A new document of the session's application.
inline IDataBase* NewDocument(const char* name)
{
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocFileHandler> files(static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)));
    return files->NewDocument(PMString(name)).GetDataBase();
}

// The best time of a bare Xerces parse of the XML, the figure the content
// benchmarks compare with; ends the program when Xerces cannot read it.
inline Timing BareParseSeconds(int runs, const std::string& xml)
{
    return BestOf(runs, [&] {
        XERCES_CPP_NAMESPACE::XercesDOMParser parser;
        XERCES_CPP_NAMESPACE::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(),
                                                      "bench");
        parser.parse(source);
        if (parser.getErrorCount() != 0) {
            std::fprintf(stderr, "Xerces could not read the content\n");
            std::exit(1);
        }
    });
}

}  // namespace ardobench
