#pragma once

// The data of the page commands: a new spread (kNewSpreadCmdBoss), a page
// moved into a spread (kMovePagesToSpreadCmdBoss) and pages removed from
// their document (kSetPageOptionCmdBoss of HostLayoutIDs.h, its
// boolean datum unused).
//
// New spread: its data (0x516) names the document, how many spreads and
// where in the spread list (-1 appends), how many pages each gets at what
// size; the master index and the three further values are the host's own
// and the stand-in keeps them without use, like the whole number (0x530)
// that goes with the command. The new spreads' pages take no master.
//
// Page move: the item list holds the pages; the target (0x505, an IUIDData
// with three further values the stand-in keeps without use) names the
// spread; the position (0x543) is the index in that spread where the pages
// go, a negative one appends them. The page items that belong to a moved
// page (those whose centre is nearest to it) go along and keep their place
// on it. A spread left without pages goes. The boolean datum is unused.
//
// Page copy: the item list holds pages of one document; the target
// document (0x1005, an IUIDData) gets, after its last spread, one new
// spread for each run of listed pages that share a spread, holding copies
// of those pages (size, master, page data) in list order with copies of
// the page items that belong to each, at the same place on the page and on
// the layer of the same name (else the first). Afterwards the command's
// item list holds the new spreads, in order.

#include "HostGeometry.h"
#include "HostLayoutIDs.h"
#include "ICommandData.h"
#include "IPMUnknown.h"
#include "UIDRef.h"

inline constexpr ClassID kNewSpreadCmdBoss{0x505};
inline constexpr ClassID kMovePagesToSpreadCmdBoss{0x50A};
inline constexpr ClassID kCopyPagesCmdBoss{0x557};

inline constexpr PMIID IID_INEWSPREADCMDDATA{0x516};
inline constexpr PMIID IID_INEWSPREADOPTIONDATA{0x530};
inline constexpr PMIID IID_ITARGETSPREADDATA{0x505};
inline constexpr PMIID IID_IPAGEPOSITIONDATA{0x543};
inline constexpr PMIID IID_ITARGETDOCUMENTDATA{0x1005};

class INewSpreadCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_INEWSPREADCMDDATA;
    struct Values {
        UIDRef document;
        int32_t spreadCount = 1;
        int32_t at = -1;
        int32_t pagesPerSpread = 1;
        int32_t master = -1;
        int32_t reserved[3] = {0, 0, 0};
        PMPoint pageSize;
    };
    virtual void Set(const Values& values) = 0;
    virtual const Values& Get() const = 0;
    // The spreads the command made, in order (after it ran).
    virtual const UIDList& GetNewSpreads() const = 0;
    virtual void SetNewSpreads(const UIDList& spreads) = 0;
};

class ITargetSpreadData : public IUIDData {
public:
    static constexpr PMIID kDefaultIID = IID_ITARGETSPREADDATA;
    using IUIDData::Set;
    virtual void Set(const UIDRef& spread, int32_t first, int32_t second, int32_t third) = 0;
};
