// The binaries' context menu of the item lists runs the operations on
// binaries through this adapter: every call passes option false and
// selector -1.

#include "ArdoDAMBinaries.h"
#include "ArdoItemDisplayBinaries.h"

namespace {

class ArdoDAMItemOperations : public ArdoItemDisplayBinaries::Operations {
public:
    int GetCheckedOutBy(ArdoItemBinary& binary) override { return ArdoDAMGetCheckedOutBy(&binary); }
    bool EditBinary(ArdoItemBinary& binary, bool chooseApplication, std::wstring* application) override
    {
        return ArdoDAMEditBinary(&binary, chooseApplication, false, -1, application);
    }
    bool CheckInBinary(ArdoItemBinary& binary) override { return ArdoDAMCheckInBinary(&binary, -1); }
    void UndoCheckOut(ArdoItemBinary& binary) override { ArdoDAMUndoCheckOut(&binary); }
    bool AssignEditFile(ArdoItemBinary& binary) override { return ArdoDAMAssignEditFile(&binary); }
    void DeleteBinaries(const std::vector<ArdoItem*>& selected) override { ArdoDAMDeleteBinaries(selected); }
};

ArdoDAMItemOperations gOperations;

}  // namespace

void ArdoDAMInstallItemOperations() { ArdoItemDisplayBinaries::SetOperations(&gOperations); }

void ArdoDAMRemoveItemOperations() { ArdoItemDisplayBinaries::SetOperations(nullptr); }
