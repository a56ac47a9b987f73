/*
 * Packs a document into a package file and merges content from such a file back.
 * CreateRelatedEditorDocument obtains the id, has WritePackage build the file and uploads it.
 * WritePackage writes an index, then a layout and a content member for each EI; the content
 * skeleton comes from the stored tree that GetEITree loads and caches, while texts and graphics
 * come from the open document. Graphics written by the generator come back through GraphicWritten,
 * which adds previews to the archive in fArchive. MakeMerge reads the index and hands the content
 * members to a merge target one by one.
 */
#include "ArdoContentManagerUtil.h"

#include "ArdoCompression.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "ArdoTextModel.h"
#include "ArdoXercesMemBufFormatTarget.h"
#include "CTwDLTagIterator.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "DLXMLContent.h"
#include "HostUtils.h"
#include "IArdoContentManager.h"
#include "IArdoEIContentManager.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ILinks.h"
#include "ITableModel.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxPage.h"
#include "TwDateUtils.h"
#include "TwException.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxHostUtils.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"
#include "TwXmlLimits.h"

#include <boost/filesystem.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <boost/throw_exception.hpp>

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

XERCES_CPP_NAMESPACE_USE

namespace {

// Object type under which this utility loads the content of an EI and writes its layout and
// graphics.
constexpr int32_t kEntityType = 6;
// Content type of an EI that consists of images: it gets twimage elements in place of a content
// tree, no layout items, and is left out of a merge.
constexpr int32_t kImageEntity = 1;

// The merge target of a utility given none: the session's content-element
// manager, queried at each call (null when ArdoModel is not loaded).
class SessionMergeTarget final : public ArdoContentManagerUtil::MergeTarget {
public:
    // MakeMerge asks this before it takes the session as its target; the two calls below quietly
    // do nothing when the manager is missing.
    bool Available() const { return bool(InterfacePtr<IArdoEIContentManager>(Query())); }
    void SetMergeSource(bool fromPackage, const std::wstring& packagePath, const std::wstring& extractFolder) override
    {
        if (InterfacePtr<IArdoEIContentManager> manager{Query()})
            manager->SetMergeSource(fromPackage, packagePath, extractFolder);
    }
    void MergeContent(int32_t documentId, xercesc::DOMDocument* newXml, TwDocType documentType, int32_t eiId,
                      int32_t contentType) override
    {
        if (InterfacePtr<IArdoEIContentManager> manager{Query()})
            manager->MergeContent(documentId, newXml, documentType, eiId, contentType);
    }

private:
    static IArdoEIContentManager* Query() { return TwQuerySessionInterface<IArdoEIContentManager>(); }
};

std::wstring Num(int64_t value) { return std::to_wstring(value); }
// Numbers are written in the "C" locale, so the package holds 12.5 and not 12,5 whatever the
// host's locale is.
std::wstring Real(double value) { return TwDoubleToString(value, "C"); }

void Set(DOMElement* element, const wchar_t* name, const std::wstring& value)
{
    element->setAttribute(TwUCSConv(name).GetText(), TwUCSConv(value).GetText());
}

std::wstring Attr(const DOMElement* element, const char* name)
{
    // An absent attribute reads as an empty string, so callers cannot tell it from an empty one.
    return TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText()));
}

DOMElement* Append(DOMElement* parent, const wchar_t* name)
{
    DOMElement* child = parent->getOwnerDocument()->createElement(TwUCSConv(name).GetText());
    parent->appendChild(child);
    return child;
}

DOMImplementation* Core() { return DOMImplementationRegistry::getDOMImplementation(TwUCSConv("Core").GetText()); }

DOMDocument* NewDocument(const wchar_t* rootName)
{
    // The caller has to release the document, which DocumentHolder does; without a "Core"
    // implementation the result is null.
    DOMImplementation* impl = Core();
    return impl != nullptr ? impl->createDocument(nullptr, TwUCSConv(rootName).GetText(), nullptr) : nullptr;
}

// Releases a DOM document at the end of a scope.
struct DocumentHolder {
    explicit DocumentHolder(DOMDocument* document) : doc(document) {}
    ~DocumentHolder()
    {
        // The XML library frees a document with its nodes through release(), not delete. The
        // destructor also runs when a later step throws, as reading a member can.
        if (doc != nullptr)
            doc->release();
    }
    DocumentHolder(const DocumentHolder&) = delete;
    DocumentHolder& operator=(const DocumentHolder&) = delete;
    DOMDocument* doc;
};

// A decimal integer as the XML library reads it; false when it is no number.
bool ParseInt(const std::wstring& text, int32_t& value)
{
    try {
        // The assignment does not take place when parseInt throws, so a failure leaves the
        // caller's value as it was.
        value = XMLString::parseInt(TwUCSConv(text).GetText());
        return true;
    } catch (const XMLException&) {
        return false;
    }
}

// Raises the XML library's number-format exception for text that is no
// number (what a malformed package reports).
int32_t ParseIntOrThrow(const std::wstring& text) { return XMLString::parseInt(TwUCSConv(text).GetText()); }

// The pointer is null when the object has no such interface, so the calls below double as tests of
// what an object is: IHierarchy for a page item, ITableFrame for a table.
template <class T>
InterfacePtr<T> Query(IDataBase* db, UID uid)
{
    return InterfacePtr<T>(db, uid, T::kDefaultIID);
}

UIDRef StoryOf(const DLPageItem& frame) { return TwGetStoryRef(frame.GetUIDRef()); }

// The owned items of the story's range [start, end).
OwnedItemDataList OwnedItems(const UIDRef& story, int32_t start, int32_t end)
{
    Utils<ITextUtils> utils;
    return utils ? utils->GetOwnedItems(story, start, end) : OwnedItemDataList();
}

// The preview name of a graphic cell's frame, made and stored when it has
// none.
std::wstring CellPreviewName(DLPageItem& frame)
{
    std::wstring name = frame.GetPreviewName();
    // The name is stored on the frame because two passes need the same one: WriteStoryOwnedItems
    // exports the picture under it and WriteTables writes it into the cell's preview attribute.
    // Whichever comes first makes it.
    if (name.empty()) {
        name = L"inl_" + boost::uuids::to_wstring(boost::uuids::random_generator()()) + L".png";
        frame.SetPreviewName(name);
    }
    return name;
}

// Reads a whole regular file; false when it is not one or cannot be read.
bool ReadRegularFile(const std::wstring& path, std::string& bytes)
{
    boost::system::error_code error;
    const boost::filesystem::path file(path);
    // symlink_status does not follow a link, so a symbolic link is refused even when it leads to a
    // regular file.
    if (boost::filesystem::symlink_status(file, error).type() != boost::filesystem::regular_file)
        return false;
    std::ifstream in(file.string(), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Thrown for a package that cannot be read.
[[noreturn]] void InvalidPackage(const std::wstring& path, const std::wstring& why)
{
    BOOST_THROW_EXCEPTION(TwException(L"Invalid file: " + path + L" (" + why + L")"));
}

// The member's bytes, read into memory up to the bound on outside XML; the
// archive is opened anew for every member, so members are found by name
// wherever they stand.
std::string ReadMember(const std::wstring& path, const std::wstring& name)
{
    ArdoCompression archive(path);
    if (!archive.OpenForReading(ArdoCompression::kTarOnly))
        InvalidPackage(path, L"not a package");
    if (!archive.FindEntry(name))
        InvalidPackage(path, L"no member " + name);
    std::string bytes;
    const void* data = nullptr;
    size_t size = 0;
    int64_t offset = 0;
    while (archive.ReadBlock(data, size, offset)) {
        // Checked before the buffer grows, so the offsets a member claims cannot make it allocate
        // past the bound; a member ending exactly at kTwMaxXmlBytes still passes.
        if (offset < 0 || static_cast<uint64_t>(offset) + size > kTwMaxXmlBytes)
            InvalidPackage(path, L"member " + name + L" too large");
        if (static_cast<size_t>(offset) > bytes.size())
            bytes.resize(static_cast<size_t>(offset));  // a sparse hole
        // At the end of the buffer the replace appends: with 512 bytes held, a block of 100 at
        // offset 512 gives 612. A block starting further in overwrites what it covers.
        bytes.replace(static_cast<size_t>(offset), size, static_cast<const char*>(data), size);
    }
    return bytes;
}

// Parses a member: no validation, no namespaces, no schema, nothing loaded
// from outside; a fatal error raises the parser's exception. The caller
// owns the document.
DOMDocument* ParseMember(const std::wstring& path, const std::wstring& name)
{
    const std::string bytes = ReadMember(path, name);
    const auto* data = reinterpret_cast<const XMLByte*>(bytes.data());
    // Has to come before the parse, which is the work the limits are there to bound.
    TwCheckXmlLimits(data, bytes.size());
    // The source only points at `bytes` (the false means it does not adopt them), so the string
    // has to live until the parse is over.
    MemBufInputSource source(data, bytes.size(), TwUTF8Conv::Narrow(name).c_str(), false);
    XercesDOMParser parser;
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadExternalDTD(false);
    parser.setLoadSchema(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setCreateEntityReferenceNodes(false);
    HandlerBase errors;  // fatal errors raise, others are ignored
    parser.setErrorHandler(&errors);
    parser.parse(source);
    // Taken out of the parser, which would otherwise free the document together with itself at the
    // end of this function.
    return parser.adoptDocument();
}

const DOMElement* FirstDescendant(const DOMElement* root, const char* name)
{
    DOMNodeList* found = root->getElementsByTagName(TwUCSConv(name).GetText());
    return found != nullptr && found->getLength() > 0 ? static_cast<const DOMElement*>(found->item(0)) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The EI tree

ArdoContentManagerUtil::EITreeItem::~EITreeItem()
{
    // An item owns its children, so deleting the root frees the whole tree; the parent pointers
    // and the tree's `nodes` map only refer to items.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        delete *it;
}

ArdoContentManagerUtil::EITree::~EITree() { delete root; }

namespace {

// Node id, type and text of a content element; a "nodeid" that is no number
// leaves id and type at 0.
void ReadNode(const DOMElement* element, int32_t& nodeId, int32_t& type, std::wstring& text)
{
    nodeId = 0;
    type = 0;
    const std::wstring id = Attr(element, "nodeid");
    // Text that is no number ends the reading here with `text` untouched; a missing nodeid keeps
    // the id at 0, but the type is still read.
    if (!id.empty() && !ParseInt(id, nodeId)) {
        nodeId = 0;
        return;
    }
    const std::wstring typeName = Attr(element, "nodeType");
    if (!typeName.empty())
        type = ArdoContentManagerUtil::NodeTypeFromName(typeName.c_str());
    // Types 6 and 7, "external" and "manual", are the ones whose text WriteContentTree takes from
    // the stored tree; for types 2 and 4 it reads the text from the document.
    if (type == 6 || type == 7)
        text = TwUCSConv::ToWString(element->getTextContent());
}

bool IsGraphicElement(const DOMElement* element)
{
    // ReadChildren passes such elements over with everything below them, so stored graphics do not
    // enter the tree.
    const std::wstring name = TwUCSConv::ToWString(element->getTagName());
    return name == L"GRAPHIC" || name == L"TABLEGRAPHIC";
}

}  // namespace

void ArdoContentManagerUtil::EITree::Read(const DOMDocument* document)
{
    const DOMElement* element = document != nullptr ? document->getDocumentElement() : nullptr;
    if (element == nullptr)
        return;
    const std::wstring last = Attr(element, "lastid");
    int32_t value = 0;
    // Without a numeric lastid nothing is changed: a freshly made tree stays without a root, which
    // WritePackage turns into a CONTENT element without children.
    if (last.empty() || !ParseInt(last, value))
        return;
    lastId = value;
    auto* item = new EITreeItem;
    item->name = TwUCSConv::ToWString(element->getTagName());
    ReadNode(element, item->nodeId, item->type, item->text);
    delete root;
    // The map's pointers would dangle once the old root is deleted, so it is emptied before the
    // new nodes go in.
    nodes.clear();
    root = item;
    nodes[item->nodeId] = item;
    ReadChildren(item, element);
}

void ArdoContentManagerUtil::EITree::ReadChildren(EITreeItem* parent, const DOMElement* element)
{
    for (const DOMElement* child = element->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        if (IsGraphicElement(child))
            continue;
        auto* item = new EITreeItem;
        item->name = TwUCSConv::ToWString(child->getTagName());
        ReadNode(child, item->nodeId, item->type, item->text);
        const DOMNamedNodeMap* attributes = child->getAttributes();
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const DOMNode* attribute = attributes->item(i);
            const std::wstring name = TwUCSConv::ToWString(attribute->getNodeName());
            // These stay out of the attribute map: nodeid and nodeType have fields of their own,
            // and CreateElement writes nodeid from its field. nodeType comes back only when the
            // schema gives a default for it.
            if (name == L"nodeid" || name == L"nodeType" || name == L"lastid")
                continue;
            item->attributes[TwUTF8Conv::Narrow(name)] = TwUCSConv::ToWString(attribute->getNodeValue());
        }
        // Items without a usable nodeid share key 0, where the one read last stays.
        nodes[item->nodeId] = item;
        ReadChildren(item, child);
        item->parent = parent;
        parent->children.push_back(item);
    }
}

DOMElement* ArdoContentManagerUtil::EITree::CreateElement(DOMDocument* document, const EITreeItem& item) const
{
    DOMElement* element = document->createElement(TwUCSConv(item.name).GetText());
    std::vector<std::pair<std::wstring, std::wstring>> defaults;
    // Later writes win: schema defaults first, then the stored attributes, and the node id last.
    // With a default of "a" and a stored "b" the element gets "b"; a default without a stored
    // value is kept.
    schema->GetAttributeDefaults(item.name, defaults);
    for (const auto& [name, value] : defaults) {
        if (name != L"nodeid")
            Set(element, name.c_str(), value);
    }
    for (const auto& [name, value] : item.attributes)
        Set(element, TwUTF8Conv::Wide(name).c_str(), value);
    Set(element, L"nodeid", Num(item.nodeId));
    return element;
}

int32_t ArdoContentManagerUtil::NodeTypeFromName(const wchar_t* name)
{
    // A name's position plus one is its type, so "structure" is 1 and "math" is 5. ReadNode and
    // WriteContentTree test these numbers, so the order is fixed; an unknown name gives 0.
    static const wchar_t* const kNames[] = {L"structure", L"text",   L"image",  L"table",
                                            L"math",      L"external", L"manual", L"geometry"};
    if (name == nullptr)
        return 0;
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (std::wcscmp(name, kNames[i]) == 0)
            return static_cast<int32_t>(i) + 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The utility


ArdoContentManagerUtil::ArdoContentManagerUtil(DLDocument& document, int32_t docId)
    : fDocument(&document), fDocId(docId)
{
}

ArdoContentManagerUtil::~ArdoContentManagerUtil() = default;

std::wstring ArdoContentManagerUtil::TempFolder() const
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName())).GetTempPath();
}

std::wstring ArdoContentManagerUtil::MakePackagePath() const
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::random_device device;
    std::mt19937 random(device());
    std::uniform_int_distribution<int> digit(0, 15);
    std::wstring name;
    // Sixteen random hex digits in four groups, such as 3f0a-91bc-77de-0452, keep packages in the
    // temporary folder from meeting under one name.
    for (int group = 0; group < 4; ++group) {
        if (group > 0)
            name += L'-';
        for (int i = 0; i < 4; ++i)
            name += kDigits[digit(random)];
    }
    return TempFolder() + L"/" + name + L".ardoe";
}

std::string ArdoContentManagerUtil::Serialize(DOMDocument* document, bool escapeWhitespace)
{
    DOMImplementation* impl = Core();
    DOMLSSerializer* serializer = static_cast<DOMImplementationLS*>(impl)->createLSSerializer();
    DOMLSOutput* output = static_cast<DOMImplementationLS*>(impl)->createLSOutput();
    // The target gathers the output in memory and has to outlive the write; the escaping variant
    // is asked for with the content members, the plain one with the index and the layouts.
    std::unique_ptr<MemBufFormatTarget> target =
        escapeWhitespace ? std::make_unique<ArdoXercesMemBufFormatTarget>(1023) : std::make_unique<MemBufFormatTarget>(1023);
    output->setEncoding(TwUCSConv("UTF-8").GetText());
    output->setByteStream(target.get());
    const bool written = serializer->write(document, output);
    // Both are released before the result is looked at, so the exception below leaves neither
    // behind.
    output->release();
    serializer->release();
    if (!written)
        BOOST_THROW_EXCEPTION(TwException(L"The package member could not be serialised"));
    // Copied with its length because the raw buffer belongs to the target and goes away with it.
    return std::string(reinterpret_cast<const char*>(target->getRawBuffer()), target->getLen());
}

bool ArdoContentManagerUtil::AddMember(const std::wstring& name, const std::string& bytes)
{
    // fArchive is set only while WritePackage runs; at other times nothing is added.
    return fArchive != nullptr && fArchive->AddEntry(name, bytes.data(), bytes.size());
}

bool ArdoContentManagerUtil::AddPreviewFile(const std::wstring& name)
{
    const std::wstring path = TempFolder() + L"/" + TwPlainFileName(name);
    std::string bytes;
    if (!ReadRegularFile(path, bytes))
        return false;
    AddMember(L"previews/" + TwPlainFileName(name), bytes);
    TwRemoveFileIfExists(path);
    return true;
}

bool ArdoContentManagerUtil::WritePackage()
{
    fPackagePath = MakePackagePath();
    ArdoCompression archive(fPackagePath);
    if (!archive.OpenForWriting())
        return false;
    fArchive = &archive;
    bool indexWritten = false;
    // Clears fArchive on each way out, an exception included. It is declared after `archive` and
    // so destroyed before it, which leaves no moment at which fArchive points to a dead object.
    struct ArchiveReset {
        ArdoCompression*& archive;
        ~ArchiveReset() { archive = nullptr; }
    } reset{fArchive};

    if (DOMDocument* document = NewDocument(L"ArdoEiDoc")) {
        DocumentHolder holder(document);
        // The text flow counter starts from the document's own value; GetTextFlowId and
        // WriteTables push it up as they meet higher ids.
        fNextTextFlowId = static_cast<uint32_t>(fDocument->GetLastTextFlowId());
        fLastId = static_cast<uint32_t>(fDocument->GetLastId());
        fAuxId = 0;
        fFirstPageId = 0;
        DOMElement* root = document->getDocumentElement();
        Set(root, L"docid", Num(fDocId));
        WritePackageFiles(root);
        Set(root, L"LastTextFlowId", Num(fNextTextFlowId));
        Set(root, L"lastid", Num(fLastId));
        Set(root, L"auxid", Num(fAuxId));
        Set(root, L"firstpageid", Num(fFirstPageId));
        Set(root, L"ceid", Num(fDocument->GetCeId()));
        Set(root, L"instpupid", Num(fDocument->GetInstPubId()));
        Set(root, L"relateddocid", Num(fDocument->GetDocumentId()));
        Set(root, L"version", Num(fDocument->GetVersion()));
        indexWritten = AddMember(L"document.xml", Serialize(document, false));
    }

    std::set<int32_t> eiIds;
    fDocument->GetEiIds(eiIds);
    for (const int32_t eiId : eiIds) {
        // Member names carry the linked id, here as in the index: a linked id of 17 gives
        // LAY-17.xml and EI-17.xml, and MakeMerge builds the same name when it reads.
        const int32_t linkedId = fDocument->GetEiLinkedId(eiId);
        EITree* tree = GetEITree(eiId);
        const int32_t objectId = tree != nullptr ? tree->objectId : 0;
        if (DOMDocument* layout = NewDocument(L"LAYOUT")) {
            DocumentHolder holder(layout);
            WriteLayout(layout->getDocumentElement(), eiId, linkedId, kEntityType, objectId);
            AddMember(L"LAY-" + Num(linkedId) + L".xml", Serialize(layout, false));
        }
        if (DOMDocument* content = NewDocument(L"CONTENT")) {
            DocumentHolder holder(content);
            DOMElement* root = content->getDocumentElement();
            if (tree != nullptr && tree->contentType == kImageEntity) {
                WriteImageEntity(eiId, root, kEntityType, objectId);
            } else {
                Set(root, L"lastid", Num(tree != nullptr ? tree->lastId : 0));
                // The root item itself is not written: its children go straight below CONTENT.
                if (tree != nullptr && tree->root != nullptr)
                    WriteContentTree(*tree, root, *tree->root);
            }
            AddMember(L"EI-" + Num(linkedId) + L".xml", Serialize(content, true));
        }
    }
    const bool closed = archive.Close();
    // The larger of the two values is stored, so the document's last id cannot go back when it has
    // risen meanwhile.
    fDocument->SetLastTextFlowId(
        static_cast<int32_t>(std::max<uint32_t>(fNextTextFlowId, static_cast<uint32_t>(fDocument->GetLastTextFlowId()))));
    return indexWritten && closed;
}

void ArdoContentManagerUtil::CollectEiFirstPages(std::map<int32_t, DLPage>& pages) const
{
    std::vector<DLPageItem> items;
    fDocument->GetPageItems(items, true, false, true, true);
    for (const DLPageItem& item : items) {
        DLPage page;
        if (!item.GetPage(page))
            continue;
        const int32_t key = item.GetEiId();
        auto found = pages.find(key);
        // Keeps the page with the lowest order: an EI with items on pages of order 3 and 1 ends up
        // with the latter.
        if (found == pages.end() || page.GetOrder() < found->second.GetOrder())
            pages[key] = page;
    }
}

void ArdoContentManagerUtil::WritePackageFiles(DOMElement* root)
{
    DOMElement* layout = Append(root, L"LAYOUT");
    DOMElement* files = Append(root, L"EIFILES");
    // First holds the pages found through items; a page that carries an EI itself replaces that
    // entry in the loop below.
    std::map<int32_t, DLPage> eiPages;
    CollectEiFirstPages(eiPages);
    IDataBase* db = fDocument->GetUIDRef().GetDataBase();
    auto spreads = Query<ISpreadList>(db, fDocument->GetUIDRef().GetUID());
    for (int32_t s = 0; spreads && s < spreads->Count(); ++s) {
        auto spread = Query<ISpread>(db, spreads->GetNth(s));
        if (!spread)
            break;
        DOMElement* spreadElement = Append(layout, L"spread");
        for (int32_t p = 0; p < spread->GetNumPages(); ++p) {
            DLPage page(UIDRef(db, spread->GetNthPageUID(p)));
            double left = 0, top = 0, width = 0, height = 0;
            page.GetBounds(left, top, width, height);
            DOMElement* pageElement = Append(spreadElement, L"PAGE");
            Set(pageElement, L"x", Real(left));
            Set(pageElement, L"y", Real(top));
            Set(pageElement, L"width", Real(width));
            Set(pageElement, L"height", Real(height));
            Set(pageElement, L"id", Num(page.GetId()));
            Set(pageElement, L"idei", Num(fDocument->GetEiLinkedId(page.GetEiId())));
            eiPages[page.GetEiId()] = page;
            if (p == 0)
                fFirstPageId = page.GetId();
        }
    }
    std::set<int32_t> eiIds;
    fDocument->GetEiIds(eiIds);
    for (const int32_t eiId : eiIds) {
        // The linked id is what the package knows an EI by; ReadEIFiles turns it back with
        // ResolveEiId.
        const std::wstring linked = Num(fDocument->GetEiLinkedId(eiId));
        auto page = eiPages.find(eiId);
        DOMElement* file = Append(files, L"EIFILE");
        Set(file, L"idei", linked);
        Set(file, L"CONTENT", L"EI-" + linked + L".xml");
        Set(file, L"LAYOUT", L"LAY-" + linked + L".xml");
        Set(file, L"pageid", Num(page != eiPages.end() ? page->second.GetId() : 0));
        if (const EITree* tree = GetEITree(eiId)) {
            Set(file, L"contentid", Num(tree->contentId));
            Set(file, L"type", Num(tree->contentType));
        }
    }
}

ArdoContentManagerUtil::EITree* ArdoContentManagerUtil::GetEITree(int32_t eiId)
{
    // The result is never null: an EI without stored content gets an empty tree, which is cached
    // as well, so the content store is asked once per EI. The map owns the trees, and callers hold
    // plain pointers to them.
    auto found = fEiTrees.find(eiId);
    if (found != fEiTrees.end())
        return found->second.get();
    auto tree = std::make_unique<EITree>();
    InterfacePtr<IArdoContentManager> store(TwQuerySessionInterface<IArdoContentManager>());
    if (DLXMLContent* content = store ? store->GetContent(kEntityType, eiId, true, false) : nullptr) {
        // An exception leaving here would skip the Release below, and the tree can still be read
        // without a schema.
        try {
            tree->schema->Load(content->GetSchemaBytes());
        } catch (...) {
            // A schema that does not load declares no attributes.
        }
        tree->Read(content->GetDOMDocument());
        tree->contentType = content->GetContentType();
        tree->objectId = content->GetId();
        // Comes after the last read from the content; the tree holds copies of the names, texts
        // and attributes.
        content->Release();
    }
    EITree* result = tree.get();
    fEiTrees[eiId] = std::move(tree);
    return result;
}

// ---------------------------------------------------------------------------
// The layout member

void ArdoContentManagerUtil::WriteLayout(DOMElement* root, int32_t eiId, int32_t linkedId, int32_t objectType,
                                         int32_t objectId)
{
    Set(root, L"idei", Num(linkedId));
    if (const EITree* tree = GetEITree(eiId); tree != nullptr && tree->contentType == kImageEntity)
        return;
    std::vector<DLPageItem> items;
    fDocument->GetPageItemsOfEis({eiId}, items, true, false);
    // Both containers are made with the first item that qualifies, so an EI without one gets a
    // LAYOUT with no children.
    DOMElement* itemsElement = nullptr;
    DOMElement* textFlows = nullptr;
    for (const DLPageItem& item : items) {
        bool taggedGroup = false;
        OxPageItem current = item;
        OxPageItem group;
        // Climbs through nested groups until a tagged one turns up; one at whatever depth is
        // enough to leave the item out.
        while (current.FindAncestorGroup(&group, false)) {
            if (DLPageItem(group).GetTagIndex() != 0) {
                taggedGroup = true;
                break;
            }
            current = group;
        }
        if (taggedGroup || item.GetEiId() != eiId)
            continue;
        if (itemsElement == nullptr) {
            itemsElement = Append(root, L"ITEMS");
            textFlows = Append(root, L"TEXTFLOWS");
        }
        WriteLayoutItem(item, itemsElement, objectType, objectId);
        // Linked frames share a story, so the flow is written from the first frame: three linked
        // frames give one TEXTFLOW.
        if (item.IsTextFrame() && item.GetFirstLinkedItem() == item)
            WriteTextFlow(item, textFlows);
    }
}

void ArdoContentManagerUtil::WriteLayoutItem(const DLPageItem& original, DOMElement* items, int32_t objectType,
                                             int32_t objectId)
{
    DLPageItem item = original;
    if (item.IsInFrame()) {
        // An inline holder is replaced by the frame inside it, whose geometry, tag and id are then
        // the ones written; without a child the holder itself is kept.
        const UIDRef child = item.GetFirstChildRef();
        if (child != UIDRef::gNull && child.GetUID() != kInvalidUID)
            item = DLPageItem(child);
    }
    if (!Query<IGeometry>(item.GetUIDRef().GetDataBase(), item.GetUIDRef().GetUID()))
        return;
    const PMRect bounds = CTwDLXMLGenerator::GetBoundsInSpread(item.GetUIDRef());
    DOMElement* element = nullptr;
    // Untagged items that are not graphic frames become a TEXTBOX, and of a chain of linked text
    // frames the first one alone. A graphic frame or a tagged item takes the other branch and
    // becomes an IMAGEBOX.
    if (!item.IsGraphicFrame() && item.GetTagIndex() == 0) {
        if (!item.IsTextFrame() || !(item.GetFirstLinkedItem() == item))
            return;
        element = items->getOwnerDocument()->createElement(TwUCSConv("TEXTBOX").GetText());
        Set(element, L"TextFlowId", Num(GetTextFlowId(item)));
        // Recursive: inline items found in the story come back to WriteLayoutItem. They are
        // appended before this TEXTBOX, which joins `items` at the end of the method.
        WriteStoryOwnedItems(item, items, objectType, objectId);
    } else {
        element = items->getOwnerDocument()->createElement(TwUCSConv("IMAGEBOX").GetText());
        Set(element, L"nodeid", Num(item.GetTagIndex()));
        Set(element, L"ismath", L"false");
        Set(element, L"fitimage", L"false");
    }
    int32_t zOrder = 0;
    item.GetZOrder(zOrder);
    Set(element, L"x", Real(bounds.Left()));
    Set(element, L"y", Real(bounds.Top()));
    Set(element, L"width", Real(bounds.Width()));
    Set(element, L"height", Real(bounds.Height()));
    Set(element, L"id", Num(item.GetUIDRef().GetUID().Get()));
    Set(element, L"spread", Num(GetSpreadIndex(item)));
    Set(element, L"zorder", Num(zOrder));
    items->appendChild(element);
}

int32_t ArdoContentManagerUtil::GetTextFlowId(const DLPageItem& frame)
{
    const UIDRef story = StoryOf(frame);
    if (story == UIDRef::gNull)
        return 0;
    const int32_t id = ArdoTextModel(story).GetStoryTextFlowId();
    // Keeps the counter above the ids met: an id of 41 raises it to 42, while a lower id leaves it
    // there.
    fNextTextFlowId = std::max<uint32_t>(fNextTextFlowId, static_cast<uint32_t>(id) + 1);
    return id;
}

int32_t ArdoContentManagerUtil::GetSpreadIndex(const DLPageItem& item) const
{
    OxPage page;
    if (!item.GetPage(page))
        return 0;
    IDataBase* db = fDocument->GetUIDRef().GetDataBase();
    auto spreads = Query<ISpreadList>(db, fDocument->GetUIDRef().GetUID());
    const int32_t index = spreads ? spreads->IndexOf(page.GetSpreadRef().GetUID()) : -1;
    // An item on no page and one whose spread is not in the list (index -1) are both reported as
    // spread 0.
    return std::max(index, 0);
}

namespace {

// The table model of an owned item that is a table frame.
InterfacePtr<ITableModel> TableOf(IDataBase* db, UID owned)
{
    auto frame = Query<ITableFrame>(db, owned);
    return InterfacePtr<ITableModel>(frame ? frame->QueryModel() : nullptr);
}

}  // namespace

void ArdoContentManagerUtil::WriteStoryOwnedItems(const DLPageItem& frame, DOMElement* items, int32_t objectType,
                                                  int32_t objectId)
{
    const UIDRef story = StoryOf(frame);
    auto text = Query<ITextModel>(story.GetDataBase(), story.GetUID());
    if (!text)
        return;
    IDataBase* db = story.GetDataBase();
    for (const OwnedItemData& owned : OwnedItems(story, 0, text->TotalLength())) {
        // Inline page items go to the layout; whatever is neither a page item nor a table is
        // passed over.
        if (auto hierarchy = Query<IHierarchy>(db, owned.uid)) {
            WriteLayoutItem(DLPageItem(UIDRef(db, owned.uid)), items, objectType, objectId);
            continue;
        }
        InterfacePtr<ITableModel> table = TableOf(db, owned.uid);
        if (!table)
            continue;
        auto container = Query<ITableTextContainer>(db, ::GetUID(table.get()));
        auto textRef = Query<ITableTextModelRef>(db, ::GetUID(table.get()));
        for (const GridAddress& cell : table->GetCellAnchors()) {
            if (table->GetCellContentKind(cell) == kTextCellContentBoss) {
                int32_t start = 0, end = 0;
                if (!container || !textRef || !container->GetCellTextRange(cell, start, end))
                    continue;
                const UIDRef cellStory(db, textRef->GetTextModelUID());
                // The search stops before end - 1, so the last character of the cell's range is
                // left out: a range of 10 to 15 is looked through from position 10 to 13.
                for (const OwnedItemData& inner : OwnedItems(cellStory, start, end - 1)) {
                    if (Query<IHierarchy>(db, inner.uid))
                        WriteLayoutItem(DLPageItem(UIDRef(db, inner.uid)), items, objectType, objectId);
                }
                continue;
            }
            const UID graphic = table->GetCellGraphic(cell);
            if (graphic == kInvalidUID)
                continue;
            DLPageItem cellFrame(UIDRef(db, graphic));
            // A graphic cell adds no element here; its picture goes into the archive under
            // previews, and WriteTables names it in the cell's element.
            const std::wstring name = CellPreviewName(cellFrame);
            if (cellFrame.ExportImagePixels(TempFolder() + L"/" + TwPlainFileName(name), nullptr, nullptr, nullptr,
                                            nullptr))
                AddPreviewFile(name);
        }
    }
}

void ArdoContentManagerUtil::WriteTextFlow(const DLPageItem& frame, DOMElement* textFlows)
{
    const UIDRef story = StoryOf(frame);
    auto text = Query<ITextModel>(story.GetDataBase(), story.GetUID());
    if (!text)
        return;
    DOMElement* flow = Append(textFlows, L"TEXTFLOW");
    Set(flow, L"id", Num(GetTextFlowId(frame)));
    CTwDLTagIterator tags(story, 0, text->TotalLength());
    // Each step of the iterator gives one NODE, into which go the tables anchored inside that run.
    while (tags.Next()) {
        DOMElement* node = Append(flow, L"NODE");
        Set(node, L"id", Num(tags.GetTagIndex()));
        WriteTables(frame, tags.GetRunRange().start, tags.GetRunRange().end, node);
    }
}

void ArdoContentManagerUtil::WriteTables(const DLPageItem& frame, int32_t start, int32_t end, DOMElement* node)
{
    const UIDRef story = StoryOf(frame);
    IDataBase* db = story.GetDataBase();
    for (const OwnedItemData& owned : OwnedItems(story, start, end)) {
        InterfacePtr<ITableModel> table = TableOf(db, owned.uid);
        if (!table)
            continue;
        const uint32_t tableUID = static_cast<uint32_t>(::GetUID(table.get()).Get());
        auto textRef = Query<ITableTextModelRef>(db, ::GetUID(table.get()));
        DOMElement* tableElement = Append(node, L"TABLE");
        Set(tableElement, L"id", Num(tableUID));
        ArdoTextModel flowIds(story);
        for (const GridAddress& cell : table->GetCellAnchors()) {
            DOMElement* cellElement = Append(tableElement, L"CELLTEXTFLOW");
            int32_t id = 0;
            // A table without a text model gives its cells flow id 0 and leaves the counter alone.
            if (textRef && textRef->GetTextModelUID() != kInvalidUID) {
                id = flowIds.GetTextFlowId(tableUID, static_cast<uint32_t>(cell.row), static_cast<uint32_t>(cell.col));
                fNextTextFlowId = std::max<uint32_t>(fNextTextFlowId, static_cast<uint32_t>(id) + 1);
            }
            Set(cellElement, L"id", Num(id));
            Set(cellElement, L"column", Num(cell.col));
            Set(cellElement, L"row", Num(cell.row));
            if (table->GetCellContentKind(cell) != kGraphicCellContentBoss)
                continue;
            const UID graphic = table->GetCellGraphic(cell);
            if (graphic == kInvalidUID)
                continue;
            DLPageItem cellFrame(UIDRef(db, graphic));
            const std::wstring name = CellPreviewName(cellFrame);
            std::wstring path;
            // The linked file is looked up only when the cell's frame holds exactly one child; in
            // other cases, and when no link resolves, PATH is written empty.
            if (auto hierarchy = Query<IHierarchy>(db, graphic); hierarchy && hierarchy->GetChildCount() == 1) {
                Utils<ILinkFileUtils> files;
                IDFile file;
                if (files && files->GetFileOfLink(UIDRef(db, hierarchy->GetChildUID(0)), file) && !file.IsEmpty())
                    path = L"file://" + file.GrabWString();
            }
            Set(cellElement, L"preview", name);
            Set(cellElement, L"PATH", path);
            Set(cellElement, L"virtualpathid", Num(cellFrame.GetVirtualPathId()));
            Set(cellElement, L"relativevirtualpath", cellFrame.GetTagRegistration());
        }
    }
}

// ---------------------------------------------------------------------------
// The content member

void ArdoContentManagerUtil::WriteContentTree(EITree& tree, DOMElement* parent, const EITreeItem& item)
{
    for (const EITreeItem* child : item.children) {
        DOMElement* element = tree.CreateElement(parent->getOwnerDocument(), *child);
        parent->appendChild(element);
        // The numbers are those of NodeTypeFromName. Images, math and texts are fetched from the
        // document by node id, types 6 and 7 keep their stored text, and structure, geometry and
        // unknown nodes get just their children.
        switch (child->type) {
        case 3: WriteImageNode(element, tree.objectId, child->nodeId); break;
        case 5: WriteMathNode(element, tree.objectId, child->nodeId); break;
        case 2:
        case 4: WriteTextNode(element, tree.objectId, child->nodeId); break;
        case 6:
        case 7: element->appendChild(parent->getOwnerDocument()->createTextNode(TwUCSConv(child->text).GetText())); break;
        default: break;
        }
        // The recursion comes after the node's own content, so child elements follow it.
        WriteContentTree(tree, element, *child);
    }
}

void ArdoContentManagerUtil::WriteImageNode(DOMElement* element, int32_t eiId, int32_t nodeId)
{
    std::vector<DLPageItem> items;
    fDocument->GetPageItemsOfEis({eiId}, items, true, true);
    for (const DLPageItem& item : items) {
        if (item.GetTagIndex() == nodeId) {
            WriteGraphicItem(item, element, kEntityType, eiId);
            // The first matching item ends the search, so a node is written once even when several
            // items carry its tag.
            return;
        }
    }
}

void ArdoContentManagerUtil::WriteMathNode(DOMElement* element, int32_t eiId, int32_t nodeId)
{
    std::vector<DLPageItem> items;
    fDocument->GetPageItemsOfEis({eiId}, items, true, false);
    for (const DLPageItem& item : items) {
        if (item.IsGraphicFrame() && item.GetTagIndex() == nodeId) {
            WriteGraphicItem(item, element, kEntityType, eiId);
            return;
        }
    }
}

void ArdoContentManagerUtil::WriteTextNode(DOMElement* element, int32_t eiId, int32_t nodeId)
{
    std::vector<DLPageItem> items;
    fDocument->GetPageItemsOfEis({eiId}, items, true, false);
    std::set<UID> seen;
    for (const DLPageItem& item : items) {
        if (!item.IsTextFrame())
            continue;
        const UIDRef story = StoryOf(item);
        auto text = Query<ITextModel>(story.GetDataBase(), story.GetUID());
        // Linked frames lead to the same story; the insert reports false for one already seen, so
        // its text is not written twice.
        if (!text || !seen.insert(story.GetUID()).second)
            continue;
        CTwDLTagIterator tags(story, 0, text->TotalLength());
        while (tags.Next()) {
            if (tags.GetTagIndex() == nodeId) {
                WriteNodeText(item, element, tags.GetRunRange().start, tags.GetRunRange().end, tags.GetObjectType(),
                              tags.GetObjectId());
                // Ends the search of this story alone. The remaining stories are still looked
                // through, so a node tagged in two stories gets the text of both, each from its
                // first matching run.
                break;
            }
        }
    }
}

void ArdoContentManagerUtil::WriteNodeText(const DLPageItem& frame, DOMElement* element, int32_t start, int32_t end,
                                           int32_t objectType, int32_t objectId)
{
    const UIDRef story = StoryOf(frame);
    if (story == UIDRef::gNull)
        return;
    CTwDLXMLGenerator generator(element->getOwnerDocument(), fDocument->GetUIDRef());
    // As a listener, this object gets GraphicWritten for graphics inside the text, so their
    // previews land in the archive.
    generator.AddListener(this);
    generator.WriteTextRange(story, start, end, element, objectType, objectId);
}

void ArdoContentManagerUtil::WriteGraphicItem(const DLPageItem& item, DOMElement* element, int32_t objectType,
                                              int32_t objectId)
{
    // Three cases: an item that is not in a frame is written as it stands; an inline graphic frame
    // is its own holder; another inline item is taken as the holder of its first child.
    if (!item.IsInFrame()) {
        CTwDLXMLGenerator generator(element->getOwnerDocument(), fDocument->GetUIDRef());
        generator.AddListener(this);
        generator.WriteGraphic(item.GetUIDRef(), element, fDocument->GetDocumentId(), objectType, objectId, true);
        return;
    }
    if (item.IsGraphicFrame()) {
        WriteInlineGraphic(item, element, objectType, objectId, item.GetUIDRef());
        return;
    }
    const UIDRef child = item.GetFirstChildRef();
    if (child != UIDRef::gNull && child.GetUID() != kInvalidUID)
        WriteInlineGraphic(DLPageItem(child), element, objectType, objectId, item.GetUIDRef());
}

void ArdoContentManagerUtil::WriteInlineGraphic(const DLPageItem& frame, DOMElement* element, int32_t objectType,
                                                int32_t objectId, const UIDRef& holder)
{
    if (!frame.IsGraphicFrame())
        return;
    CTwDLXMLGenerator generator(element->getOwnerDocument(), fDocument->GetUIDRef());
    generator.AddListener(this);
    DOMElement* graphic =
        generator.WriteGraphic(frame.GetUIDRef(), element, fDocument->GetDocumentId(), objectType, objectId, true);
    if (graphic == nullptr)
        return;
    double width = 0, height = 0;
    frame.GetSizeInSpread(width, height);
    Set(graphic, L"height", Real(height));
    Set(graphic, L"width", Real(width));
    Set(graphic, L"itemid", Num(frame.GetUIDRef().GetUID().Get()));
    // The object that holds the frame is the inline object when it (or the
    // frame's parent) is one.
    UIDRef inlineObject;
    IDataBase* db = holder.GetDataBase();
    if (db != nullptr && db->GetClass(holder.GetUID()) == kInlineBoss) {
        inlineObject = holder;
    } else if (auto hierarchy = Query<IHierarchy>(db, holder.GetUID())) {
        const UID parent = hierarchy->GetParentUID();
        if (db->GetClass(parent) == kInlineBoss)
            inlineObject = UIDRef(db, parent);
    }
    // With neither of them inline, the element goes without inline ids.
    if (inlineObject != UIDRef::gNull) {
        Set(graphic, L"inlineid", Num(inlineObject.GetUID().Get()));
        Set(graphic, L"INDDinlineUID", Num(inlineObject.GetUID().Get()));
    }
    // Index 0 means the frame has no tag, so no nodeid is written.
    if (frame.GetTagIndex() != 0)
        Set(graphic, L"nodeid", Num(frame.GetTagIndex()));
}

void ArdoContentManagerUtil::WriteImageEntity(int32_t eiId, DOMElement* content, int32_t objectType, int32_t objectId)
{
    std::vector<DLPageItem> items;
    fDocument->GetPageItemsOfEis({eiId}, items, true, true);
    for (const DLPageItem& item : items) {
        if (!item.IsGraphicFrame())
            continue;
        DOMElement* image = content->getOwnerDocument()->createElement(TwUCSConv("twimage").GetText());
        WriteGraphicItem(item, image, objectType, objectId);
        // Added even when WriteGraphicItem wrote nothing into it, so there is one twimage for each
        // graphic frame.
        content->appendChild(image);
    }
}

void ArdoContentManagerUtil::GraphicWritten(const UIDRef& item, DOMElement* graphic)
{
    DLPageItem frame(item);
    const std::wstring name = TwPlainFileName(frame.GetPreviewName());
    bool added = false;
    // Outside WritePackage there is no archive, and a frame without a preview name has no file to
    // make; both end with the empty preview attribute at the bottom.
    if (!name.empty() && fArchive != nullptr) {
        const std::wstring path = TempFolder() + L"/" + name;
        int32_t width = 0, height = 0;
        double xResolution = 72.0, yResolution = 72.0;
        PMMatrix matrix;  // identity
        bool made = false;
        if (frame.IsGraphicFrame()) {
            made = frame.ExportImagePixels(path, &width, &height, &xResolution, &yResolution);
            if (made && graphic != nullptr) {
                const UIDRef child = frame.GetFirstChildRef();
                auto geometry = Query<IGeometry>(item.GetDataBase(), item.GetUID());
                auto childGeometry = Query<IGeometry>(child.GetDataBase(), child.GetUID());
                if (!geometry) {
                    // Without the frame's geometry the picture cannot be placed, so it counts as
                    // not made and is not added.
                    made = false;
                } else if (childGeometry && xResolution > 0 && yResolution > 0) {
                    const PMRect box = geometry->GetPathBoundingBox();
                    // Builds the way from picture pixels to the spread's axes: pixel to point,
                    // image to frame, origin to the frame's top-left corner, then the frame's
                    // rotation and scale. The last step drops the translation, so the origin stays
                    // at that corner.
                    matrix = InnerToParentMatrix(childGeometry.get());
                    matrix.Translate(-box.Left(), -box.Top());
                    // The parent-to-spread matrix of the image is its
                    // frame's inner-to-spread matrix, without translation.
                    const PMMatrix toSpread = CTwDLXMLGenerator::GetSpreadMatrix(item);
                    matrix = matrix.Concat(PMMatrix(toSpread.A(), toSpread.B(), toSpread.C(), toSpread.D(), 0, 0));
                    // Applied to the pixel first: at 300 dpi the factor is 72/300 = 0.24, so 1000
                    // pixels span 240 points.
                    matrix.PreScale(72.0 / xResolution, 72.0 / yResolution);
                }
            }
        } else {
            // Other items are drawn as a snapshot at 72 dpi and scale 1, so the matrix stays the
            // identity.
            made = frame.SnapshotToPNG(path, 1.0, 1.0, 72.0, 72.0);
        }
        std::string bytes;
        if (made && ReadRegularFile(path, bytes)) {
            added = AddMember(L"previews/" + name, bytes);
            // The attributes are written once the member is in the archive, so they do not name a
            // preview that was not added.
            if (added && graphic != nullptr) {
                Set(graphic, L"preview", name);
                // The two lists run in step; the first digit is the row, so B goes to mat10 and C
                // to mat01.
                const wchar_t* names[] = {L"mat00", L"mat10", L"mat01", L"mat11", L"mat02", L"mat12"};
                const double values[] = {matrix.A(), matrix.B(), matrix.C(), matrix.D(), matrix.Tx(), matrix.Ty()};
                for (int i = 0; i < 6; ++i)
                    Set(graphic, names[i], Real(values[i]));
                Set(graphic, L"previewwidth", Num(width));
                Set(graphic, L"previewheight", Num(height));
            }
            TwRemoveFileIfExists(path);
        }
    }
    if (!added && graphic != nullptr)
        Set(graphic, L"preview", L"");
}

// ---------------------------------------------------------------------------
// The related editor document

bool ArdoContentManagerUtil::CreateRelatedEditorDocument()
{
    SCCreateRelatedEditorDocument create;
    create.SetDocumentId(fDocument->GetDocumentId());
    double width = 0, height = 0;
    // A document without pages is registered with a size of 0 by 0.
    if (fDocument->GetPageCount() > 0)
        fDocument->GetPage(0).GetBoundsSize(width, height);
    create.SetWidth(static_cast<float>(width));
    create.SetHeight(static_cast<float>(height));
    int32_t secondValue = 0;
    {
        // The reply lives in the leased connection: read it before the
        // connection goes back.
        ArdoServerCall call;
        if (!call.Execute(create, nullptr, true))
            return false;
        // The id has to be known before the package is written, because WritePackage puts fDocId
        // into the index as docid.
        fDocId = create.GetEditorDocumentId();
        secondValue = create.GetSecondValue();
    }
    if (!WritePackage()) {
        // A package that failed part way is deleted and nothing is uploaded.
        TwRemoveFileIfExists(fPackagePath);
        return false;
    }
    SCUploadEditorDocument upload;
    upload.SetEditorDocumentId(fDocId);
    upload.SetSecondValue(secondValue);
    upload.SetFile(new TwFile(fPackagePath, TwFile::kReadMode, false));
    bool uploaded = false;
    {
        ArdoServerCall call;
        uploaded = call.Execute(upload, nullptr, true);
    }
    // Deleted whether or not the upload succeeded; the package serves the transfer and is not
    // kept.
    TwRemoveFileIfExists(fPackagePath);
    return uploaded;
}

// ---------------------------------------------------------------------------
// Merging

void ArdoContentManagerUtil::ReadEIFiles(const DOMDocument* document,
                                         std::map<int32_t, std::pair<int32_t, int32_t>>& map) const
{
    const DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (root == nullptr)
        return;
    const DOMElement* files = FirstDescendant(root, "EIFILES");
    if (files == nullptr)
        return;
    DOMNodeList* entries = files->getElementsByTagName(TwUCSConv("EIFILE").GetText());
    for (XMLSize_t i = 0; entries != nullptr && i < entries->getLength(); ++i) {
        const auto* entry = static_cast<const DOMElement*>(entries->item(i));
        const std::wstring type = Attr(entry, "type");
        if (type.empty() || ParseIntOrThrow(type) == kImageEntity)
            continue;
        const std::wstring idei = Attr(entry, "idei");
        // The index holds the linked id, while fExcludedEis and the map are keyed by this
        // document's own id.
        const int32_t eiId = idei.empty() ? 0 : fDocument->ResolveEiId(ParseIntOrThrow(idei));
        const std::wstring contentId = Attr(entry, "contentid");
        const int32_t content = contentId.empty() ? 0 : ParseIntOrThrow(contentId);
        if (fExcludedEis.count(eiId) != 0)
            continue;
        // emplace keeps the first entry when the index lists an EI twice.
        map.emplace(eiId, std::make_pair(eiId, content));
    }
}

void ArdoContentManagerUtil::MakeMerge(const std::wstring& path)
{
    boost::system::error_code error;
    if (boost::filesystem::status(boost::filesystem::path(path), error).type() != boost::filesystem::regular_file)
        BOOST_THROW_EXCEPTION(TwException(L"Invalid file: " + path));
    SessionMergeTarget session;
    // A target set on the utility takes precedence; otherwise the session serves when its manager
    // is there. With neither, the error is raised at the first EI to be merged, so a package with
    // none passes.
    MergeTarget* target = fMergeTarget;
    if (target == nullptr && session.Available())
        target = &session;
    DocumentHolder index(ParseMember(path, L"document.xml"));
    std::map<int32_t, std::pair<int32_t, int32_t>> eis;
    ReadEIFiles(index.doc, eis);
    for (const auto& [eiId, entry] : eis) {
        const std::wstring name = L"EI-" + Num(fDocument->GetEiLinkedId(eiId)) + L".xml";
        auto mapped = fEiMap.find(eiId);
        // The content may go into another EI than it came from: with 5 mapped to 9, the member of
        // EI 5 is read and merged into 9; without a mapping it goes back into 5.
        const int32_t targetId = mapped != fEiMap.end() ? mapped->second : eiId;
        // The parsed document lives for one round of the loop, so the target has it for the
        // duration of MergeContent.
        DocumentHolder content(ParseMember(path, name));
        if (target == nullptr)
            BOOST_THROW_EXCEPTION(TwException(L"No content-element manager to merge " + name + L" into"));
        // Set before the merge because MergeContent is given no path of its own. An exception in a
        // later round comes after the earlier EIs have already been handed over.
        target->SetMergeSource(fSourceKind != 0, path, fSourceText);
        target->MergeContent(fDocument->GetDocumentId(), content.doc, kTwDocTypeContent, targetId, entry.second);
    }
}
