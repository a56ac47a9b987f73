// Times the content XML text importer against a bare Xerces parse of the
// same content XML, in one run. Not a test: a person runs it on an
// optimised build without sanitizers.
//
//     content-import-bench [--paragraphs N] [--runs R]
//
// The content XML holds N paragraphs (default 5000), each with a paragraph
// style name, an alignment, a font size, a colour, a font style change
// inside the paragraph and a special character. Each case runs R times
// (default 3); the best time counts.
//   xerces: a default XercesDOMParser reads the text (nothing imported);
//   import: the bounded content XML reader reads the same text and the
//           importer inserts it with its formatting into an empty story of
//           a document of the stand-in host.

#include "DLContentUpdater.h"
#include "../../support/BenchSupport.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostSession.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "ISession.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TwContentXml.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::string MakeContent(int paragraphs)
{
    std::string xml = "<TEXT nodeid=\"1\">";
    const char* aligns[] = {"left", "center", "right", "justify"};
    for (int i = 0; i < paragraphs; ++i) {
        xml += "<?PSTYLENAME Body?><?PALIGN ";
        xml += aligns[i % 4];
        xml += "?><?CFONTSIZE " + std::to_string(9 + i % 5) + "?><?CCOLOR #000000:0:" + ((i % 2) != 0 ? "50" : "100") +
               "?>Paragraph " + std::to_string(i) + " of the story with some words";
        xml += "<?CFONTSTYLE Bold?><?EMSPACE?>in bold and more words to fill a line of text\n";
    }
    return xml + "</TEXT>";
}

}  // namespace

int main(int argc, char** argv)
{
    const ardobench::Options options = ardobench::ParseOptions(argc, argv);
    const int paragraphs = options.paragraphs;
    const int runs = options.runs;
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
    {
        HostSession session;
        IDataBase* db = ardobench::NewDocument("Bench");
        InterfacePtr<IDocument> document(db, db->GetRootUID(), IID_IDOCUMENT);
        db->BeginTransaction();
        HostLayout::NewStyle(db, 1, kInvalidUID, PMString("Body"), kInvalidUID, {});
        db->EndTransaction();

        const std::string xml = MakeContent(paragraphs);
        std::printf("content XML: %d paragraphs, %zu bytes\n", paragraphs, xml.size());

        const ardobench::Timing xerces = ardobench::BareParseSeconds(runs, xml);
        int32_t inserted = 0;
        const ardobench::Timing import = ardobench::BestOf(runs, [&] {
            db->BeginTransaction();
            const UID storyUID = HostLayout::NewStory(db);
            db->EndTransaction();
            InterfacePtr<ITextModel> story(db, storyUID, IID_ITEXTMODEL);
            std::string error;
            TwDOMDocumentPtr content = TwParseContentXml(xml, error);
            if (!content) {
                std::fprintf(stderr, "unreadable: %s\n", error.c_str());
                std::exit(1);
            }
            DLContentUpdater updater(document.get());
            const int32_t result = updater.UpdateStoryText(content->getDocumentElement(), story.get(), 0, &inserted);
            if (result != DLContentUpdater::kImported) {
                std::fprintf(stderr, "import failed (%d): %s\n", result, updater.GetLastError().c_str());
                std::exit(1);
            }
        });
        std::printf("xerces parse: %.3f s\nimport:       %.3f s (%d characters)\n", xerces.seconds, import.seconds,
                    inserted);
        ardobench::PrintRatio("import", import, xerces);
    }
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Terminate();
    return 0;
}
