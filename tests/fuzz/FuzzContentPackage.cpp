// Content packages merged into a document: the input is the package file
// (an archive from outside). Every entity content the package offers is
// parsed and handed to a merge target that checks it has a root; whatever
// the input, reading either merges or raises, and never crashes or leaks.

#include "ArdoContentManagerUtil.h"
#include "DLDocument.h"
#include "FuzzContent.h"
#include "FuzzSupport.h"
#include "TwUTF8Conv.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

class CheckingTarget : public ArdoContentManagerUtil::MergeTarget {
public:
    void SetMergeSource(bool, const std::wstring&, const std::wstring&) override {}
    void MergeContent(int32_t, xercesc::DOMDocument* xml, TwDocType, int32_t, int32_t) override
    {
        if (xml == nullptr || xml->getDocumentElement() == nullptr) {
            std::fprintf(stderr, "a merged content without a root\n");
            std::abort();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    const std::string path = ardofuzz::FreshFolder("package") + "/in.ardoe";
    ardofuzz::WriteFile(path, data, size);
    DLDocument document;  // no document data: EI ids stand for themselves
    CheckingTarget target;
    ArdoContentManagerUtil util(document, 0);
    util.SetMergeTarget(&target);
    try {
        util.MakeMerge(TwUTF8Conv::Wide(path));
    } catch (const std::exception&) {
        // A package that cannot be read raises; nothing else is expected.
    } catch (const xercesc::XMLException&) {
    } catch (const xercesc::SAXException&) {
    } catch (const xercesc::DOMException&) {
    }
    return 0;
}
