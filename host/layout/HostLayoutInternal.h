#pragma once

// Shared by the stand-in host's layout, text, table, clipboard and export
// code (not for the plug-ins).

#include "AttributeBossList.h"
#include "CPMUnknown.h"
#include "HostGeometry.h"
#include "HostLayoutIDs.h"
#include "HostObjectModel.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "IPMStream.h"
#include "InterfacePtr.h"
#include "PMString.h"

#include <functional>
#include <string>
#include <vector>

class ICommand;
class ITextAttributes;

// Implementations that hold UIDs of other objects let a deep copy point
// them at the copies (UIDs the map does not know become kInvalidUID or are
// dropped from lists).
class HostUIDHolder {
public:
    using UIDMap = std::function<UID(UID)>;
    virtual void RemapUIDs(const UIDMap& map) = 0;

protected:
    ~HostUIDHolder() = default;
};

// Implementations that several classes share.
inline constexpr uint32_t kHostBlackBoxDataImpl = 0x7F020A;  // the core's black box store
inline constexpr uint32_t kHostHierarchyImpl = 0x7F020E;     // the core's hierarchy
inline constexpr uint32_t kHostTransformImpl = 0x7F0235;
inline constexpr uint32_t kHostLockPositionImpl = 0x7F0240;
inline constexpr uint32_t kHostLockDataImpl = 0x7F0241;
inline constexpr uint32_t kHostItemVisibilityImpl = 0x7F0242;
inline constexpr uint32_t kHostOwnedItemImpl = 0x7F0244;
inline constexpr uint32_t kHostAnchorColumnImpl = 0x7F0247;

namespace HostInternal {

void XferUID(IPMStream* stream, UID& uid);

inline void XferValue(IPMStream* stream, int32_t& value) { stream->XferInt32(value); }
inline void XferValue(IPMStream* stream, int16_t& value)
{
    int32_t wide = value;
    stream->XferInt32(wide);
    value = static_cast<int16_t>(wide);
}
inline void XferValue(IPMStream* stream, bool& value) { stream->XferBool(value); }
inline void XferValue(IPMStream* stream, double& value) { stream->XferReal(value); }
inline void XferValue(IPMStream* stream, UID& value) { XferUID(stream, value); }
inline void XferValue(IPMStream* stream, PMString& value) { value.ReadWrite(stream); }

// An implementation of an interface with one value, read with Get and
// changed with Set (`Param` is how Set takes it).
template <class Interface, class Value, class Param = Value>
class ValueImpl : public CPMUnknown<Interface> {
public:
    using CPMUnknown<Interface>::CPMUnknown;
    Value Get() const override { return fValue; }
    void Set(Param value) override
    {
        this->PreDirty();
        fValue = value;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferValue(stream, fValue); }

private:
    Value fValue{};
};

// The base of implementations that keep one text (names, paths).
template <class Interface>
class TextFieldImpl : public CPMUnknown<Interface> {
public:
    using CPMUnknown<Interface>::CPMUnknown;
    void ReadWrite(IPMStream* stream, ImplementationID) { fText.ReadWrite(stream); }

protected:
    void Change(const PMString& text)
    {
        this->PreDirty();
        fText = text;
    }
    PMString fText;
};

template <class T>
InterfacePtr<T> Get(IDataBase* db, UID uid, PMIID iid = T::kDefaultIID)
{
    return InterfacePtr<T>(db, uid, iid);
}

template <class T>
InterfacePtr<T> Get(const IPMUnknown* object, PMIID iid = T::kDefaultIID)
{
    return InterfacePtr<T>(object, iid);
}

// Streams UIDs.
void XferUIDVector(IPMStream* stream, std::vector<UID>& uids);
// Maps every UID of the list, dropping those that map to none.
void RemapList(std::vector<UID>& uids, const HostUIDHolder::UIDMap& map);

// The document (root) object of a database.
UIDRef RootRef(IDataBase* db);
// The children of an object, in order.
std::vector<UID> Children(IDataBase* db, UID uid);
UID Parent(IDataBase* db, UID uid);
// The class of an object, with its ancestors.
bool IsA(IDataBase* db, UID uid, ClassID classId);
bool IsPageItemClass(IDataBase* db, UID uid);

// Puts a child below a parent (IHierarchy on both), at an index (-1
// appends).
void Attach(IDataBase* db, UID parent, UID child, int32_t index = -1);
void Detach(IDataBase* db, UID child);
// Deletes an object with everything below it: its children, the text of a
// text frame when its story keeps no other frame, the owned items of a
// story, the model of a table.
void DeleteTree(IDataBase* db, UID uid);
void DeleteStory(IDataBase* db, UID story);

// The spread that holds a page or page item (through inline anchors), and
// the spread layer.
UID SpreadOf(IDataBase* db, UID uid);
UID SpreadLayerOf(IDataBase* db, UID uid);
// The matrix from an item's inner coordinates to its spread's, and the
// item's transform set so that it keeps that place below a new parent.
PMMatrix ToSpread(IDataBase* db, UID item);
void KeepPlace(IDataBase* db, UID item, const PMMatrix& toSpread, UID newParent);
// A page object at the document's page size (not yet in a spread), and
// where a spread's page goes in the document's page list.
UID NewPageObject(IDataBase* db);
int32_t PageListIndex(IDataBase* db, UID spread, int32_t indexInSpread);
// Places a spread's pages side by side and its spread on the pasteboard.
void LayOutSpread(IDataBase* db, UID spread);
void LayOutSpreads(IDataBase* db);
// Gives a spread its layers (the pages layer and two parts per document
// layer) in stacking order.
void EnsureSpreadLayers(IDataBase* db, UID spread);

// Text on a path: gives the spline item `path` the text-on-path object
// `container`, the one column of `story`; the path item of such an object
// (kInvalidUID for other objects).
void SetTextOnPath(IDataBase* db, UID path, UID container, UID story);
UID TextOnPathOwner(IDataBase* db, UID container);

// Appends a paragraph return and the text of `from` (without its final
// return) to `to`, with its runs and copies of the items it owns; `from`
// keeps its text.
void AppendStoryText(IDataBase* db, UID to, UID from);

// Rebuilds a text frame's columns after its size or column count changed.
void LayOutColumns(IDataBase* db, UID multiColumn);

// A command that runs a function (its item list names the database).
ICommand* NewEditCommand(const UIDList& items, const PMString& name, std::function<bool()> action);
// Runs an edit as a command; answers the error code.
ErrorCode RunEdit(IDataBase* db, const PMString& name, std::function<bool()> action);

// Runs `action` in one transaction of the database; answers its result.
template <class F>
auto InTransaction(IDataBase* db, F&& action)
{
    db->BeginTransaction();
    auto result = action();
    db->EndTransaction();
    return result;
}

// A database whose root is a document.
bool UsableDocument(IDataBase* db);
// Page items may be put below the object (a spread layer, group, inline
// object or empty frame).
bool IsItemParent(IDataBase* db, UID parent);
// A spline item (frame kind as IGraphicFrameData) below the parent.
UID NewFrameObject(IDataBase* db, UID parent, const PMRect& bounds, int32_t frameKind);

// Sets the global error code (with the message) and answers kFailure.
ErrorCode Fail(const std::string& message);

// The document's default style of a kind (paragraph, character).
UID DefaultStyle(IDataBase* db, int32_t kind);

// The list a style's attributes are kept in, read in place (no copy); null
// for attributes the host did not make.
const AttributeBossList* StyleAttributeList(const ITextAttributes* attributes);

// The deep copy of objects between (or within) databases: copies every
// object in `uids` with its state, then points the UIDs the copies hold at
// the copies. UIDs of objects not copied are looked up in `resolve`
// (styles, swatches, font families matched by name). Answers the map from
// source to copy.
struct CopyResolver {
    IDataBase* source = nullptr;
    IDataBase* target = nullptr;
    std::map<UID, UID> copies;
    // A shared object of the source (style, swatch, font family) in the
    // target: found by name there, or copied.
    UID Resolve(UID uid);
};
void CopyObjects(CopyResolver& resolver, const std::vector<UID>& uids);
// Everything a page item brings along in a copy: its subtree, the stories
// of its text frames (also listed in `stories`) and what their text owns.
void CollectCopySet(IDataBase* db, UID item, std::vector<UID>& uids, std::vector<UID>& stories);
// The objects of a table besides its frame: model, cell story, graphics.
std::vector<UID> TableParts(IDataBase* db, UID tableFrame);
UID CopyStyle(CopyResolver& resolver, UID style);
UID CopySwatch(CopyResolver& resolver, UID swatch);
UID CopyFontFamily(CopyResolver& resolver, UID family);
void SetUpDocumentStyles(IDataBase* db);
void SetUpDocumentLanguages(IDataBase* db);
// The settings a new document's default paragraph style gives every text
// besides font, size, leading and colour: underline and strikethrough
// settings and the list's restart policy.
AttributeBossList DefaultTextSettings();
void SetUpApplicationLanguages(IDataBase* workspace);

}  // namespace HostInternal

// Registration of the layout, text, table, clipboard and export parts.
void RegisterHostLayoutObjects(HostObjectModel& model);
void RegisterHostLayoutUtils(HostObjectModel& model);
void RegisterHostPageCommands(HostObjectModel& model);
void RegisterHostText(HostObjectModel& model);
void RegisterHostTextAttributes(HostObjectModel& model);
void RegisterHostStyles(HostObjectModel& model);
void RegisterHostTables(HostObjectModel& model);
void RegisterHostClipboard(HostObjectModel& model);
void RegisterHostPdfExport(HostObjectModel& model);
void RegisterHostSnapshots(HostObjectModel& model);
void RegisterHostHyperlinks(HostObjectModel& model);
// Moves the hyperlink sources and text anchors of a story after `delta`
// characters were inserted at `at` (delta > 0) or deleted from it (< 0).
void HostMoveHyperlinks(IDataBase* db, UID story, int32_t at, int32_t delta);
void RegisterHostTextEdits(HostObjectModel& model);
void RegisterHostFindChange(HostObjectModel& model);
void RegisterHostImages(HostObjectModel& model);
void RegisterHostLinks(HostObjectModel& model);
void RegisterHostColorCommands(HostObjectModel& model);
void RegisterHostStyleCommands(HostObjectModel& model);
void RegisterHostLanguages(HostObjectModel& model);
void RegisterHostTableAttributes(HostObjectModel& model);
void RegisterHostComposition(HostObjectModel& model);
void RegisterHostFootnotes(HostObjectModel& model);

// A copied link's resource in the target document (kInvalidUID when the
// target is no document).
UID HostResolveLinkResource(IDataBase* source, UID resource, IDataBase* target);
void RegisterHostLayout(HostObjectModel& model);

// The attached selection observers hear that the selection changed (what is
// selected, or the front document), or that a command changed what the
// document's selected text holds.
void HostNotifySelectionChanged();
void HostNotifySelectionAttributeChanged(IDataBase* document);

// Registers a part's classes (and add-ins) and records under the host.
void RegisterHostPart(HostObjectModel& model, const PluginResources& resources,
                      const ImplementationRecord* records, size_t count);
