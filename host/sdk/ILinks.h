#pragma once

// Links of placed files and placing.
//
// A placed graphic (the child of a graphic frame) shows a file through one
// link object; the link refers to a link resource, which stands for the
// file by its URI ("file://" and the percent-encoded absolute path). The
// link manager of a document (interface 0x8C41 on the document) finds the
// links of an object and the resources. A resource remembers the file's
// stamp (size and modification time) when its state was last refreshed; a
// link remembers the stamp of the file when its content was imported.
//
// Placing goes through the document's place gun (0x7302): the import
// command (class 0x7310, data 0x7307) loads it with a resource's content
// (an image or PDF page read into pixels, or a text file's text), the
// place command (class 0x7313, data 0x730A) puts that content into a
// frame, or the loaded item's place behaviour (0x2C1E) puts it at points
// inside a parent; the unload command (class 0x7306) empties the gun.

#include "HostGeometry.h"
#include "IDFile.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>
#include <vector>

class ICommand;

inline constexpr ClassID kLinkBoss{0x8C3B};
inline constexpr ClassID kLinkResourceBoss{0x8C42};
inline constexpr ClassID kImportAndLoadPlaceGunCmdBoss{0x7310};
inline constexpr ClassID kPlaceItemInGraphicFrameCmdBoss{0x7313};
inline constexpr ClassID kUnloadPlaceGunCmdBoss{0x7306};
// A placed PDF page (an image item drawn from the page).
inline constexpr ClassID kPlacedPDFItemBoss{0x2501};

inline constexpr PMIID IID_ILINKMANAGER{0x8C41};
inline constexpr PMIID IID_ILINK{0x8C3C};
inline constexpr PMIID IID_ILINKRESOURCE{0x8C3D};
inline constexpr PMIID IID_ILINKFILEUTILS{0x8C4D};
inline constexpr PMIID IID_ILINKFACADE{0x8C57};
inline constexpr PMIID IID_ILINKSPANELUTILS{0x8C58};
inline constexpr PMIID IID_IURIUTILS{0x16204};
inline constexpr PMIID IID_IPLACEGUN{0x7302};
inline constexpr PMIID IID_IIMPORTRESOURCECMDDATA{0x7307};
inline constexpr PMIID IID_IPLACEITEMCMDDATA{0x730A};
inline constexpr PMIID IID_IPLACEBEHAVIOR{0x2C1E};
inline constexpr PMIID IID_ITEXTIMPORTSETTINGS{0x8C1F};
inline constexpr PMIID IID_ILINKSIGNALDATA{0x8C26};
// The command that relinks or updates links (its item list: the links).
inline constexpr ClassID kUpdateLinksCmdBoss{0x8C1B};
// Signalled after a command relinked or updated links; the signal manager
// carries ILinkSignalData.
inline constexpr ServiceID kLinksChangedSignal{0x8C1C};

class ICommand;
class IDataBase;

// What a link signal is about: the command and the database of its links.
class ILinkSignalData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILINKSIGNALDATA;
    virtual ICommand* GetCommand() const = 0;
    virtual IDataBase* GetDataBase() const = 0;
};

// A link resource (interface 0x8C3D).
class ILinkResource : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILINKRESOURCE;
    enum State { kUnknown = 0, kAvailable = 1, kMissing = 2 };
    virtual std::string GetURI() const = 0;
    // Available or missing, as of the last refresh.
    virtual State GetState() const = 0;
    // 0 when the file is as it was at the last refresh, 1 when it changed.
    virtual int32_t GetModificationState() const = 0;
    // The kind of file: 286 for EPS, 1 for other images, 2 for PDF, 3 for
    // text, 0 unknown.
    virtual int32_t GetFileTypeCode() const = 0;
};

// A link (interface 0x8C3C).
class ILink : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILINK;
    enum LinkState { kOutOfDate = 0, kNormal = 1 };
    virtual UID GetResource() const = 0;
    // The object that shows the file.
    virtual UID GetObject() const = 0;
    // Normal when the content is the resource's file as last refreshed.
    virtual LinkState GetLinkState() const = 0;
    virtual bool IsEmbedded() const = 0;
};

// A document's links (interface 0x8C41 on the document).
class ILinkManager : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILINKMANAGER;
    // The links of the object, appended.
    virtual void GetLinksOf(UID object, UIDList& links) const = 0;
    // Referenced; null when the UID is no resource of the document.
    virtual ILinkResource* QueryResourceByUID(UID resource) const = 0;
    // The resource of the URI; with `create`, made when the document has
    // none (kInvalidUID otherwise). `flags` is kept for the caller.
    virtual UID GetResourceForURI(const std::string& uri, int32_t flags, bool create) = 0;
    // Looks at the file again: available or missing, changed or not.
    virtual void RefreshResourceState(UID resource) = 0;
};

// Files of links (interface 0x8C4D on the utilities).
class ILinkFileUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILINKFILEUTILS;
    // False for an empty or relative path.
    virtual bool FileToURI(const IDFile& file, std::string& uri) const = 0;
    // The file of the object's link; false when it has none.
    virtual bool GetFileOfLink(const UIDRef& object, IDFile& file) const = 0;
    // True when the object's link is embedded.
    virtual bool IsLinkEmbedded(const UIDRef& object) const = 0;
    // The link of the item's content (its first child, or the item itself
    // when it is a placed graphic); kInvalidUID when none.
    virtual UID GetLinkOfItem(const UIDRef& item) const = 0;
};

// Link operations (interface 0x8C57 on the utilities).
class ILinkFacade : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILINKFACADE;
    virtual bool CanRelinkLink(const UIDRef& link) const = 0;
    // Points the object of the link at the URI's file (its content read
    // again); the old link goes and `newLink` receives the new one.
    virtual ErrorCode RelinkLink(const UIDRef& link, const std::string& uri, UID& newLink) const = 0;
    // Imports the resource's file again (`force`: even when the link is
    // normal).
    virtual ErrorCode UpdateLink(const UIDRef& link, bool force) const = 0;
    // Embedding: the content stays, the file no longer counts.
    virtual bool CanEmbedLinks(const UIDList& links) const = 0;
    virtual ErrorCode EmbedLinks(const UIDList& links) const = 0;
};

// The Links panel's selection (interface 0x8C58 on the utilities): the
// links (the placed graphics that show files) the user selected in the
// panel, in the panel's order, of the document the panel shows (the front
// document); none while the panel shows no selection.
class ILinksPanelUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ILINKSPANELUTILS;
    virtual UIDList GetSelectedLinks() const = 0;
};

// Files to URIs for the import (interface 0x16204 on the utilities).
class IURIUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IURIUTILS;
    virtual bool FileToURI(const IDFile& file, std::string& uri) const = 0;
    // The path of a file URI; false for any other.
    virtual bool URIToPath(const std::string& uri, std::string& path) const = 0;
};

// A document's place gun (interface 0x7302 on the document): one item at a
// time.
class IPlaceGun : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPLACEGUN;
    virtual UID GetFirstPlaceGunItemUID() const = 0;
    virtual bool IsLoaded() const = 0;
};

// The import command's data (interface 0x7307): the document, the resource
// to import, the frame meant to receive it (kInvalidUID: none) and the two
// text-import settings. The command's boolean datum (0x1003) tells
// afterwards whether the frame's content is to be replaced.
class IImportResourceCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IIMPORTRESOURCECMDDATA;
    virtual void Set(IDataBase* db, UID resource, UID target, int16_t lineEnds, int16_t spaces) = 0;
    virtual IDataBase* GetDataBase() const = 0;
    virtual UID GetResource() const = 0;
    virtual UID GetTarget() const = 0;
    // The text-import settings (see ITextImportSettings).
    virtual int16_t GetLineEnds() const = 0;
    virtual int16_t GetSpaces() const = 0;
};

// The place command's data (interface 0x730A): the place gun's item, the
// frame, and whether the frame's content is replaced.
class IPlaceItemCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPLACEITEMCMDDATA;
    virtual void Set(const UIDRef& item, UID frame, bool replace) = 0;
    virtual UIDRef GetItem() const = 0;
    virtual UID GetFrame() const = 0;
    virtual bool GetReplace() const = 0;
};

// Placing at points (interface 0x2C1E on the place gun's item and on a
// parent): two points span the new frame's bounds in the parent's
// coordinates. Answers the new frame, kInvalidUID on failure.
class IPlaceBehavior : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPLACEBEHAVIOR;
    virtual UID ProcessPlace(IPlaceBehavior* parent, const std::vector<PMPoint>& points) = 0;
};

// Text-import settings (interface 0x8C1F on the columns of text frames):
// how a plain text file placed into the frame becomes its text. Both are 1
// on a new column.
// - Line ends: not 0, every line end of the file ends a paragraph; 0, a
//   line end inside a paragraph becomes a space and only an empty line ends
//   a paragraph.
// - Spaces: not 0, spaces are kept as they are; 0, a run of three or more
//   spaces becomes one tab.
class ITextImportSettings : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITEXTIMPORTSETTINGS;
    virtual int16_t GetLineEnds() const = 0;
    virtual int16_t GetSpaces() const = 0;
    // Changes the settings (persistent, undoable).
    virtual void Set(int16_t lineEnds, int16_t spaces) = 0;
};
