#pragma once

// The text-flow ids of a story and of its table cells. When a document's
// text is exported every story and every table cell is a text flow, with an
// id that stays the same from one export to the next: the ids are kept in
// the story's own record (interface 0xC1A3D), and new ones come from the
// text-flow counter of the document's data (TwOxDocData), so a document
// hands out 1, 2, 3 and so on.
//
// Each call loads the story's record, changes at most one id and writes the
// record back when it changed. The document's counter is saved with the
// document's data, not here.

#include "TwSerializable.h"
#include "UIDRef.h"

#include <cstdint>
#include <map>
#include <tuple>

class ArdoTextModel {
public:
    explicit ArdoTextModel(const UIDRef& story) : fStory(story) {}
    virtual ~ArdoTextModel() = default;

    // The cell's id; a new one is handed out and kept for a cell without.
    int32_t GetTextFlowId(uint32_t table, uint32_t row, uint32_t column);
    // The story's own id, handed out and kept likewise.
    int32_t GetStoryTextFlowId();
    // `current` when it is not 0; else a new id from the story's document
    // (1, with no counter changed, when the story has no document).
    int32_t AllocateTextFlowId(int32_t current);

    // The story's record: its own id and the ids of its cells. Loads when
    // constructed and writes itself when destroyed if it changed.
    class TextModelData : public TwSerializable {
    public:
        static constexpr int32_t kVersion = 1;

        // A table cell, ordered by table, row and column as unsigned numbers.
        struct GridAddressKey {
            uint32_t table = 0;
            uint32_t row = 0;
            uint32_t column = 0;
            bool operator<(const GridAddressKey& other) const
            {
                return std::tie(table, row, column) < std::tie(other.table, other.row, other.column);
            }
        };

        explicit TextModelData(const UIDRef& story);
        ~TextModelData() override;
        TextModelData(const TextModelData&) = delete;
        TextModelData& operator=(const TextModelData&) = delete;

        bool Write(TwSerializer& serializer) override;
        // The first failed read ends the loading with what was read so far.
        bool Read(TwSerializer& serializer) override;

        int32_t GetStoryTextFlowId() const { return fStoryTextFlowId; }
        void SetStoryTextFlowId(int32_t id);
        // The cell's id; 0 when it has none.
        int32_t GetCellTextFlowId(uint32_t table, uint32_t row, uint32_t column) const;
        void SetCellTextFlowId(uint32_t table, uint32_t row, uint32_t column, int32_t id);
        const std::map<GridAddressKey, int32_t>& GetCells() const { return fCells; }

    private:
        UIDRef fStory;
        bool fDirty = false;
        int32_t fStoryTextFlowId = 0;
        std::map<GridAddressKey, int32_t> fCells;
    };

private:
    UIDRef fStory;
};
