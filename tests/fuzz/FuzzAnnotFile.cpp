// The annotation file ".xal" read into a document, and the local users a
// document keeps, from untrusted bytes. The first byte chooses:
//   0  the file: its version, then each spread's UID and layer record, read
//      into the document's spreads (stopping at a UID that is no spread, or
//      at a record that does not read); the layers then hold no more shapes
//      than the data has room for, and are emptied again;
//   1  the local users record: no more users than the data has room for,
//      and what was read writes itself back as bytes that read the same.

#include "FuzzHostDocument.h"
#include "FuzzRecords.h"
#include "FuzzSupport.h"
#include "IDocument.h"
#include "InterfacePtr.h"
#include "TwAnnotDoc.h"
#include "TwAnnotShape.h"
#include "TwLocalLoginUtils.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "annotation file: %s\n", what);
    std::abort();
}

void ReadAnnotationFile(const ardofuzz::HostDocument& doc, const std::string& data)
{
    std::string bytes = data;
    InterfacePtr<IDocument> document(doc.document, IID_IDOCUMENT);
    TwAnnotDoc annotations(document.get());
    TwMemSerializer in = ardofuzz::Reader(bytes);
    uint32_t version = 0;
    if (in.ReadUInt32(version))
        annotations.ReadContent(in);
    std::vector<TwAnnotShape*> shapes;
    annotations.CollectShapes(shapes);
    annotations.CollectRemovedShapes(shapes);
    // A shape record takes at least 104 bytes.
    if (shapes.size() > bytes.size() / 104)
        Fail("the layers hold more shapes than the file");
    annotations.DeleteAll();
}

void ReadLocalUsers(const ardofuzz::HostDocument& doc, const std::string& data)
{
    std::string bytes = data;
    TwLocalLoginDocData users(doc.document);
    TwMemSerializer in = ardofuzz::Reader(bytes);
    users.Read(in);
    // Each user takes at least two 4-byte counts.
    if (users.GetUsers().size() > bytes.size() / 8)
        Fail("more users than the record has room for");
    std::string once = ardofuzz::Written(users);
    TwLocalLoginDocData again(doc.document);
    TwMemSerializer reread = ardofuzz::Reader(once);
    if (!again.Read(reread) || again.GetUsers() != users.GetUsers())
        Fail("the users written back read otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::ReadChosen(data, size, {ReadAnnotationFile, ReadLocalUsers});
    return 0;
}
