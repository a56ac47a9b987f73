// The server's content XML of a content object: the first byte chooses the
// node ids to look up, clear and remove, the rest is the XML. Whatever
// parses must serialise to bytes that parse and serialise to the same bytes.

#include "DLXMLContent.h"
#include "FuzzContent.h"
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

DLXMLContent* Parse(const std::string& bytes)
{
    auto* content = new DLXMLContent(6, 1, 0);
    content->ParseContent(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    ardofuzz::Input input(data, size);
    const int id = input.Byte() % 16;
    DLXMLContent* content = Parse(input.Rest());
    if (content->GetDOMDocument() != nullptr) {
        const std::string once = content->GetXmlBytes();
        DLXMLContent* again = Parse(once);
        if (again->GetXmlBytes() != once) {
            std::fprintf(stderr, "serialised content XML did not read back to the same bytes\n");
            std::abort();
        }
        std::map<int, int> map;
        content->MapNodeIds(*again, map);
        again->Release();
        content->FindNodeById(id);
        content->ClearNodeText(id + 1);
        content->RemoveNodes({id, id + 2});
        content->AddNode(L"P");
        content->GetXmlBytes();
    }
    content->Release();
    return 0;
}
