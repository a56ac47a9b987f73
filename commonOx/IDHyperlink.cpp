#include "IDHyperlink.h"

#include "IDataBase.h"
#include "IHyperlinks.h"

IDHyperlink::IDHyperlink(IDataBase* db, UID hyperlink) : fUID(hyperlink), fDataBase(db)
{
    if (db != nullptr && hyperlink != kInvalidUID)
        fHyperlink = static_cast<IHyperlink*>(db->Instantiate(hyperlink, IID_IHYPERLINK));
}

IDHyperlink::~IDHyperlink()
{
    fSource.reset();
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
