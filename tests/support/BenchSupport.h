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

// The shortest of `runs` runs of the work, in seconds.
inline double BestOf(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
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
inline double BareParseSeconds(int runs, const std::string& xml)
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
