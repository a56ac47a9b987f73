#pragma once

// The columns of advertisements: eleven fixed columns, then one per
// auxiliary-data definition of the list's CE, in the definitions' order.

#include "ArdoItemDisplayColumns.h"
#include "ArdoItemTypes.h"

class ArdoItemDisplayAd : public ArdoItemDisplayColumns<ArdoItemPublicity> {
public:
    static constexpr int kFixedColumns = 11;
    static constexpr int kAuxColumnWidth = 60;

    ArdoItemDisplayAd();
    int GetColumnCount(int ceId) const override;
    std::wstring GetColumnHeader(int column, int ceId) const override;
    int GetColumnWidth(int column, int ceId) const override;
    std::wstring GetCellText(ArdoItem* item, int column) const override;
    int Compare(ArdoItem* a, ArdoItem* b, int column) const override;
};
