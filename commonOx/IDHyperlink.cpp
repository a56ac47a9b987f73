/*
 * Wraps a host hyperlink and builds its source and destination objects on demand, after which the
 * same shared objects are returned. The URL, name and story getters go through these objects, so
 * even a simple query may create them. The document id comes from the destination's file name when
 * that lies in another database, else from this hyperlink's own document. FindHyperlinkAt searches
 * a list by the edges of the sources.
 */
#include "IDHyperlink.h"

#include "IDataBase.h"
#include "DLDocument.h"
#include "IHyperlinks.h"
#include "TwUTF8Conv.h"

#include <boost/algorithm/string/trim.hpp>

#include <locale>
#include <sstream>
#include <stdexcept>

IDHyperlink::IDHyperlink(IDataBase* db, UID hyperlink) : fUID(hyperlink), fDataBase(db)
{
    // The reference gained from Instantiate is held until the destructor releases it.
    if (db != nullptr && hyperlink != kInvalidUID)
        fHyperlink = static_cast<IHyperlink*>(db->Instantiate(hyperlink, IID_IHYPERLINK));
}

IDHyperlink::~IDHyperlink()
{
    // This gives up the hyperlink's own share; a source or destination that a caller still holds
    // lives on.
    fSource.reset();
    fDestination.reset();
    if (fHyperlink != nullptr)
        fHyperlink->Release();
}

std::shared_ptr<IDHyperlinkSource> IDHyperlink::GetSource()
{
    if (!fSource)
        fSource = std::make_shared<IDHyperlinkSource>(fDataBase, fHyperlink != nullptr ? fHyperlink->GetSourceUID()
                                                                                       : UID(0));
    return fSource;
}

UID IDHyperlink::GetSourceStoryUID()
{
    return GetSource()->GetStoryUID();
}

std::shared_ptr<IDHyperlinkDestination> IDHyperlink::GetDestination()
{
    if (!fDestination) {
        // The destination may lie in another document, so its own database is preferred; this
        // hyperlink's database stands in when the reference has none.
        const UIDRef ref = fHyperlink != nullptr ? fHyperlink->GetDestinationRef() : UIDRef();
        fDestination = std::make_shared<IDHyperlinkDestination>(ref.GetDataBase() != nullptr ? ref.GetDataBase()
                                                                                             : fDataBase,
                                                                ref.GetUID());
    }
    return fDestination;
}

UID IDHyperlink::GetDestinationUID() const
{
    return fHyperlink != nullptr ? fHyperlink->GetDestinationRef().GetUID() : UID(0);
}

bool IDHyperlink::IsURLDestination() { return GetDestination()->IsUrl(); }
std::wstring IDHyperlink::GetDestinationURL() { return GetDestination()->GetURL(); }
std::wstring IDHyperlink::GetDestinationName() { return GetDestination()->GetName(); }

int32_t IDHyperlink::GetDocumentId()
{
    if (fHyperlink != nullptr) {
        IDataBase* other = fHyperlink->GetDestinationRef().GetDataBase();
        if (other != nullptr && other != fDataBase)
            return TwDocumentIdFromPath(TwUTF8Conv::Wide(other->GetSysFile()));
    }
    if (fDataBase == nullptr)
        return 0;
    return DLDocument(UIDRef(fDataBase, fDataBase->GetRootUID())).GetDocumentId();
}

int32_t TwDocumentIdFromPath(const std::wstring& path)
{
    const size_t id = path.find(L"-ID");
    if (id == std::wstring::npos)
        return 0;
    // For "name-ID42-V3", "-ID" is found at 4 and "-V" at 9, so the two characters from 7 on,
    // "42", are read.
    const size_t version = path.find(L"-V", id + 3);
    if (version == std::wstring::npos)
        return 0;
    const std::wstring digits = boost::algorithm::trim_copy(path.substr(id + 3, version - id - 3));
    std::wistringstream stream(digits);
    stream.imbue(std::locale::classic());
    int32_t value = 0;
    // Reading must succeed and use up the whole text: "42a", an empty id as in "-ID-V1" and a
    // number too large for int32_t all throw.
    if (digits.empty() || !(stream >> value) || stream.peek() != std::wistringstream::traits_type::eof())
        throw std::runtime_error("The document id in the file name " + TwUTF8Conv::Narrow(path) +
                                 " is not a number");
    return value;
}

std::shared_ptr<IDHyperlink> FindHyperlinkAt(const ArrayPtrIDHyperlink& hyperlinks, UID story, int32_t index,
                                             int32_t* kind)
{
    if (!hyperlinks)
        return nullptr;
    for (const std::shared_ptr<IDHyperlink>& hyperlink : *hyperlinks) {
        const std::shared_ptr<IDHyperlinkSource> source = hyperlink->GetSource();
        if (source->GetStoryUID() != story)
            continue;
        // With start 10 and length 5, index 10 gives kind 0 and index 15 gives kind 1. The start
        // is tested first, so a source of length 0 reports kind 0. Where two sources touch, the
        // earlier one in the array wins.
        if (source->GetStart() == index) {
            *kind = 0;
            return hyperlink;
        }
        if (source->GetStart() + source->GetLength() == index) {
            *kind = 1;
            return hyperlink;
        }
    }
    return nullptr;
}
