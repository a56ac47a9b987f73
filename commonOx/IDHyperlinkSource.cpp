/*
 * Resolves a hyperlink source in three dependent steps, source, data and text range, and answers
 * position queries from whichever of them were reached, with 0 for the rest.
 */
#include "IDHyperlinkSource.h"

#include "IDataBase.h"
#include "IHyperlinks.h"

IDHyperlinkSource::IDHyperlinkSource(IDataBase* db, UID source) : fUID(source), fDataBase(db)
{
    if (db == nullptr || source == kInvalidUID)
        return;
    fSource = static_cast<IHyperlinkSource*>(db->Instantiate(source, IID_IHYPERLINKSOURCE));
    if (fSource != nullptr)
        fData = static_cast<IHyperlinkSourceData*>(fSource->QueryInterface(IID_IHYPERLINKSOURCEDATA));
    if (fData != nullptr) {
        const UIDRef range = fData->GetRangeRef();
        // The range is instantiated in the database its own reference names, not in fDataBase; a
        // reference without one leaves fRange null, so start and length read 0.
        if (range.GetDataBase() != nullptr)
            fRange = static_cast<ITextRangeData*>(range.GetDataBase()->Instantiate(range.GetUID(), IID_ITEXTRANGEDATA));
    }
}

IDHyperlinkSource::~IDHyperlinkSource()
{
    if (fRange != nullptr)
        fRange->Release();
    if (fData != nullptr)
        fData->Release();
    if (fSource != nullptr)
        fSource->Release();
}

UID IDHyperlinkSource::GetStoryUID() const
{
    return fData != nullptr ? fData->GetStoryUID() : UID(0);
}

int IDHyperlinkSource::GetStart() const
{
    return fRange != nullptr ? fRange->GetStart() : 0;
}

int IDHyperlinkSource::GetLength() const
{
    return fRange != nullptr ? fRange->GetLength() : 0;
}
