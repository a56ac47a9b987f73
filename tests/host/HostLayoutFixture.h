#pragma once

// A session of the stand-in host with its file handler and undo facility,
// and small documents built through the host's API, for the tests of the
// layout and of the host-object wrappers.

#include "FontAdvance.h"
#include "HostFontManager.h"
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

#include <cmath>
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
    // How many of the character a line of the width holds, and how many
    // lines a column of the height shows, in the default font at 12 points
    // (lines of 14.4 points, the baseline its ascent below a line's top;
    // half-em characters and an ascent of 0.8 em without fonts).
    static int32_t CharactersAcross(PMReal width, wchar_t c)
    {
        HostFont* font = HostFontManager::GetInstance().QueryDefaultFont();
        const double advance = font ? font->GetAdvanceWidth(std::u16string(1, static_cast<char16_t>(c)), 12) : 6;
        if (font)
            font->Release();
        return static_cast<int32_t>(std::floor(static_cast<double>(width) / advance + 1e-9));
    }
    // The width of the text in the default font at 12 points, as the text
    // setting measures it.
    static PMReal Advance(const std::wstring& text) { return ardotest::DefaultFontAdvance(text); }
    static int32_t LinesDown(PMReal height)
    {
        HostFont* font = HostFontManager::GetInstance().QueryDefaultFont();
        const double ascent = font ? font->GetAscent(12) : 9.6;
        if (font)
            font->Release();
        int32_t lines = 0;
        while (lines * 14.4 + ascent <= static_cast<double>(height) + 0.01)
            ++lines;
        return lines;
    }

    std::unique_ptr<HostSession> fSession;
    InterfacePtr<IDocFileHandler> fFiles;
    InterfacePtr<IUndoFacility> fUndo;
};
