/*
 * Gives a story and its table cells lasting ids by loading, checking and storing. A getter loads
 * the story's record into a local object, passes the stored id through AllocateTextFlowId and sets
 * the result only if it differs. The setters change memory and mark the record dirty; the
 * destructor does the writing as the getter returns. Read and Write have to keep the same order of
 * fields.
 */
#include "ArdoTextModel.h"

#include "DLDocument.h"
#include "IDataBase.h"
#include "TwBlackBoxSerializer.h"
#include "TwModelIDs.h"

#include <algorithm>

int32_t ArdoTextModel::AllocateTextFlowId(int32_t current)
{
    if (current != 0)
        return current;
    DLDocument document(DLDocument::DocumentOfObject(fStory));
    if (!document.IsValid())
        return 1;
    const auto next = static_cast<uint32_t>(document.GetLastTextFlowId());
    // The counter holds the next free id, with 0 for a document that has given none: 0 gives id 1
    // and leaves 2, while 5 gives id 5 and leaves 6. The maximum keeps the largest unsigned value
    // from wrapping back to 0.
    const uint32_t id = next == 0 ? 1 : next;
    document.SetLastTextFlowId(static_cast<int32_t>(std::max(next, id + 1)));
    return static_cast<int32_t>(id);
}

int32_t ArdoTextModel::GetTextFlowId(uint32_t table, uint32_t row, uint32_t column)
{
    TextModelData data(fStory);
    const int32_t stored = data.GetCellTextFlowId(table, row, column);
    // A cell without an entry reads as 0, which asks for a new id; any other value comes back
    // unchanged and the record is not rewritten.
    const int32_t id = AllocateTextFlowId(stored);
    if (id != stored)
        data.SetCellTextFlowId(table, row, column, id);
    return id;
}

int32_t ArdoTextModel::GetStoryTextFlowId()
{
    TextModelData data(fStory);
    const int32_t stored = data.GetStoryTextFlowId();
    const int32_t id = AllocateTextFlowId(stored);
    if (id != stored)
        data.SetStoryTextFlowId(id);
    return id;
}

// The story's record --------------------------------------------------------------------

ArdoTextModel::TextModelData::TextModelData(const UIDRef& story) : fStory(story)
{
    // The destructor must write under this same interface id, or the ids would not be found again.
    TwBlackBoxSerializer serializer(fStory, false, IID_ITWTEXTMODELDATAPERSIST);
    if (serializer.HasData())
        Read(serializer);
}

ArdoTextModel::TextModelData::~TextModelData()
{
    if (!fDirty)
        return;
    TwBlackBoxSerializer serializer(fStory, true, IID_ITWTEXTMODELDATAPERSIST);
    Write(serializer);
    fDirty = false;
}

bool ArdoTextModel::TextModelData::Write(TwSerializer& s)
{
    if (!(s.WriteInt32(kVersion) && s.WriteInt32(fStoryTextFlowId) && s.WriteInt32(static_cast<int32_t>(fCells.size()))))
        return false;
    for (const auto& [key, id] : fCells)
        if (!(s.WriteUInt32(key.table) && s.WriteUInt32(key.row) && s.WriteUInt32(key.column) && s.WriteInt32(id)))
            return false;
    return true;
}

bool ArdoTextModel::TextModelData::Read(TwSerializer& s)
{
    int32_t version = 0;  // every version reads alike
    int32_t count = 0;
    if (!(s.ReadInt32(version) && s.ReadInt32(fStoryTextFlowId)))
        return false;
    fCells.clear();
    if (!s.ReadInt32(count))
        return false;
    // A count of zero or less leaves the map empty.
    for (int32_t i = 0; i < count; ++i) {
        GridAddressKey key;
        int32_t id = 0;
        if (!(s.ReadUInt32(key.table) && s.ReadUInt32(key.row) && s.ReadUInt32(key.column) && s.ReadInt32(id)))
            return false;
        fCells[key] = id;
    }
    return true;
}

void ArdoTextModel::TextModelData::SetStoryTextFlowId(int32_t id)
{
    fStoryTextFlowId = id;
    fDirty = true;
}

int32_t ArdoTextModel::TextModelData::GetCellTextFlowId(uint32_t table, uint32_t row, uint32_t column) const
{
    auto found = fCells.find(GridAddressKey{table, row, column});
    return found != fCells.end() ? found->second : 0;
}

void ArdoTextModel::TextModelData::SetCellTextFlowId(uint32_t table, uint32_t row, uint32_t column, int32_t id)
{
    fCells[GridAddressKey{table, row, column}] = id;
    fDirty = true;
}
