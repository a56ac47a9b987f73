// Times the model plug-in's content updater against a bare Xerces parse of
// the same content XML, in one run. Not a test: a person runs it on an
// optimised build without sanitizers.
//
//     content-update-bench [--paragraphs N] [--runs R]
//
// The content XML is one long story of N paragraphs (default 5000), each
// with a bold stretch and a small-caps stretch; every 50th paragraph is
// followed by a 3 x 3 table with its cell texts, column and row sizes and a
// merged cell, and every 100th holds an inline graphic. Each case runs R
// times (default 3); the best time counts.
//   xerces: a default XercesDOMParser reads the text (nothing applied);
//   update: the bounded content XML reader reads the same text and the
//           updater appends it, with its formatting, tables and inline
//           frames, to an empty story of a document of the stand-in host.
// Then typing: 2000 characters typed one by one (each its own undo step)
// at the end of the long story and of a short one, and all undone; undo
// keeps what each keystroke changed, so both cost about the same.

#include "ArdoContentUpdater.h"
#include "../../support/BenchSupport.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostSession.h"
#include "ICommand.h"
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
    for (int i = 0; i < paragraphs; ++i) {
        xml += "Paragraph " + std::to_string(i) + " of the story <?CBOLD on?>with bold words<?CBOLD off?> and "
               "<?CCAP small_lowercase?>small capitals<?CCAP normal?> to fill a line\r";
        if (i % 100 == 99)
            xml += "<GRAPHIC inlineid=\"" + std::to_string(i) + "\" width=\"40\" height=\"30\" preview=\"inl_" +
                   std::to_string(i) + ".png\"/>\r";
        if (i % 50 == 49) {
            xml += "<?TABLE on:" + std::to_string(i) + ":3:3:0:0?><?TCDIMENSIONS 0:120:0:0?>"
                   "<?TRDIMENSIONS 1:1:24:0:0?>";
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column) {
                    if (row == 2 && column == 1)
                        continue;
                    const bool merged = row == 2 && column == 0;
                    xml += "<?TABLECELL on:" + std::to_string(row) + ":" + std::to_string(column) + ":1:" +
                           (merged ? "2" : "1") + "?>cell " + std::to_string(row) + "/" + std::to_string(column) +
                           "<?TEINSET 2:2:2:2?><?TABLECELL off?>";
                }
            }
            xml += "<?TATTR off:table?><?TABLE off?>\r";
        }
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

        const std::string xml = MakeContent(paragraphs);
        std::printf("content XML: %d paragraphs, %d tables, %d inline graphics, %zu bytes\n", paragraphs,
                    paragraphs / 50, paragraphs / 100, xml.size());

        const ardobench::Timing xerces = ardobench::BareParseSeconds(runs, xml);
        int32_t length = 0;
        int32_t tables = 0;
        UID longStory = kInvalidUID;
        const ardobench::Timing update = ardobench::BestOf(runs, [&] {
            db->BeginTransaction();
            const UID storyUID = HostLayout::NewStory(db);
            db->EndTransaction();
            const UIDRef story(db, storyUID);
            longStory = storyUID;
            std::string error;
            TwDOMDocumentPtr content = TwParseContentXml(xml, error);
            if (!content) {
                std::fprintf(stderr, "unreadable: %s\n", error.c_str());
                std::exit(1);
            }
            ArdoContentUpdater updater(document.get());
            std::set<UID> reusable;
            updater.UpdateStory(content->getDocumentElement(), story, kInvalidUID, 1, 6, 1, reusable);
            InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
            length = text->TotalLength();
            tables = 0;
            for (const OwnedItemData& owned : text->GetOwnedItems(0, length))
                tables += db->GetClass(owned.uid) == kTableFrameBoss ? 1 : 0;
        });
        if (tables != paragraphs / 50) {
            std::fprintf(stderr, "expected %d tables, found %d\n", paragraphs / 50, tables);
            return 1;
        }
        std::printf("xerces parse: %.3f s\nupdate:       %.3f s (%d characters, %d tables)\n", xerces.seconds,
                    update.seconds, length, tables);
        ardobench::PrintRatio("update", update, xerces);

        db->BeginTransaction();
        const UID shortStory = HostLayout::NewStory(db);
        db->EndTransaction();
        InterfacePtr<ITextModel> shortText(db, shortStory, IID_ITEXTMODEL);
        db->BeginTransaction();
        shortText->Insert(0, L"A short story of one paragraph.");
        db->EndTransaction();
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IUndoFacility> undo(static_cast<IUndoFacility*>(app->QueryInterface(IID_IUNDOFACILITY)));
        constexpr int kTyped = 2000;
        const auto type = [&](UID story) {
            InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
            InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
            const int32_t at = text->TotalLength() - 1;
            return ardobench::BestOf(runs, [&] {
                for (int i = 0; i < kTyped; ++i) {
                    InterfacePtr<ICommand> key(commands->InsertCmd(at + i, std::wstring(1, L'a' + i % 26)));
                    CmdUtils::ProcessCommand(key);
                }
                undo->UndoSteps(db, kTyped);
            });
        };
        const ardobench::Timing typedLong = type(longStory);
        const ardobench::Timing typedShort = type(shortStory);
        std::printf("typing:       %.1f us a character in the long story, %.1f us in a short one (ratio %.2f; "
                    "%d characters typed and undone)\n",
                    typedLong.processor * 1e6 / kTyped, typedShort.processor * 1e6 / kTyped,
                    typedLong.processor / typedShort.processor, kTyped);
    }
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Terminate();
    return 0;
}
