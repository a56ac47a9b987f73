#pragma once

// A session of the stand-in host with its file handler and undo facility,
// and small documents built through the host's API, for the tests of the
// layout and of the host-object wrappers.

#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "ICommand.h"
#include "HostSession.h"
#include "HostUtils.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ISession.h"
#include "ITextModel.h"
#include "InterfacePtr.h"

#include <gtest/gtest.h>

#include <memory>

class HostLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        fSession = std::make_unique<HostSession>();
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        fFiles.reset(static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)));
        fUndo.reset(static_cast<IUndoFacility*>(app->QueryInterface(IID_IUNDOFACILITY)));
    }
    void TearDown() override
    {
        fFiles.reset();
        fUndo.reset();
        fSession.reset();
    }

    IDataBase* NewDocument(const char* name = "Test")
    {
        return fFiles->NewDocument(PMString(name)).GetDataBase();
    }
    static UIDRef Root(IDataBase* db) { return UIDRef(db, db->GetRootUID()); }
    static UID Spread(IDataBase* db, int32_t index = 0)
    {
        InterfacePtr<ISpreadList> spreads(Root(db), IID_ISPREADLIST);
        return spreads->GetNth(index);
    }
    static UID Page(IDataBase* db, int32_t index = 0)
    {
        InterfacePtr<IPageList> pages(Root(db), IID_IPAGELIST);
        return pages->GetNth(index);
    }
    // The spread layer of the active layer (or of the named one) on a
    // spread.
    static UID LayerOn(IDataBase* db, UID spread, const char* layer = nullptr, bool guide = false)
    {
        UID docLayer;
        if (layer != nullptr) {
            InterfacePtr<ILayerList> layers(Root(db), IID_ILAYERLIST);
            docLayer = layers->FindByName(PMString(layer));
        }
        return HostLayout::GetSpreadLayer(db, spread, docLayer, guide);
    }
    static std::wstring Text(IDataBase* db, UID story)
    {
        InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
        return text ? text->CopyRange(0, text->TotalLength()) : std::wstring();
    }
    static PMRect SpreadBounds(IDataBase* db, UID item)
    {
        InterfacePtr<IGeometry> geometry(db, item, IID_IGEOMETRY);
        return InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox());
    }

    std::unique_ptr<HostSession> fSession;
    InterfacePtr<IDocFileHandler> fFiles;
    InterfacePtr<IUndoFacility> fUndo;
};
