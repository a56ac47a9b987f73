/*
 * Names the numbers by which the host's classes and interfaces are asked for, plus the marker
 * characters of its text. An interface header takes its number from here as kDefaultIID, as
 * IPageItemScrapData does, and a caller pairs that with a class to get an object, as Utils does
 * with kUtilsBoss. Constants of one space compare by number alone, so two names given the same
 * number in one space would compile and be indistinguishable. The spaces are shared with other
 * headers, so a new number has to be checked against those as well.
 */
#pragma once

// Identifiers of the stand-in host's layout, text, tables, clipboard,
// selection and PDF export. Numbers the plug-ins' code names are the host's
// (the same number for the same role); the rest are the stand-in's own, from
// 0x7F0110 (classes), 0x7F0030 (interfaces) and 0x7F0230 (implementations).

#include "HostIds.h"

// ---- Classes: layout ----
inline constexpr ClassID kMasterSpreadBoss{0x7F0110};
inline constexpr ClassID kSpreadLayerBoss{0x7F0111};
inline constexpr ClassID kDocumentLayerBoss{0x7F0112};
inline constexpr ClassID kGroupItemBoss{0x7F0113};
inline constexpr ClassID kMultiColumnItemBoss{0x7F0114};
inline constexpr ClassID kFrameItemBoss{0x7F0115};
inline constexpr ClassID kGuideItemBoss{0x7F0116};
// Decimal like the two story commands below, while the other classes are in hexadecimal: 5890 is
// 0x1702. A search for a number has to try both forms.
inline constexpr ClassID kImageItemBoss{5890};
inline constexpr ClassID kInlineBoss{0x262};
inline constexpr ClassID kFootnoteReferenceBoss{0x24F};
// Utils<T> creates its object from this class and asks it for T::kDefaultIID, so an interface is
// reachable through Utils only when this class carries it.
inline constexpr ClassID kUtilsBoss{0x7F0117};
inline constexpr ClassID kScrapBoss{0x7F0118};
// The selection manager and the layout selection suite are two interfaces of this one object, so
// what is selected through one concerns the other.
inline constexpr ClassID kSelectionBoss{0x7F0119};
// ---- Classes: text, styles, colours, fonts, tables ----
inline constexpr ClassID kStyleBoss{0x7F011A};
inline constexpr ClassID kStyleGroupBoss{0x7F011B};
inline constexpr ClassID kStyleGroupManagerBoss{0x7F011C};
inline constexpr ClassID kPMColorBoss{0x1F05};
inline constexpr ClassID kFontFamilyBoss{0x7F011D};
inline constexpr ClassID kTableFrameBoss{0x7F011E};
inline constexpr ClassID kTableModelBoss{0x7F011F};
inline constexpr ClassID kCharAttrStrandBoss{0x235};
inline constexpr ClassID kParaAttrStrandBoss{0x236};
inline constexpr ClassID kPDFExportStyleBoss{0x7F0120};
// Cell kinds of a table.
inline constexpr ClassID kTextCellContentBoss{0xB665};
// The two cell kinds are far apart and in no meaningful order, so a cell's kind has to be told by
// equality with one of these constants, not by a range test.
inline constexpr ClassID kGraphicCellContentBoss{0x10468};
// ---- Classes: commands ----
inline constexpr ClassID kDeleteCmdBoss{0xF02};
// The deletion of page items itself, nested in the delete command.
inline constexpr ClassID kDeletePageItemCmdBoss{0xF03};
// Copy, paste and paste-into share one data interface, IID_ICOPYCMDDATA, so the command's class
// decides how the parent and the items in it are read. The commands that copy items without the
// clipboard, kDuplicateCmdBoss and kCopyPageItemsCmdBoss, are declared in IClipboard.h.
inline constexpr ClassID kCopyCmdBoss{0xF04};
inline constexpr ClassID kPasteCmdBoss{0xF05};
inline constexpr ClassID kPasteIntoCmdBoss{0xF07};
inline constexpr ClassID kMoveToLayerCmdBoss{0x30A};
inline constexpr ClassID kSetLockPositionCmdBoss{0x2C21};
inline constexpr ClassID kSetPageOptionCmdBoss{0x509};
inline constexpr ClassID kPDFExportCmdBoss{0x2505};
inline constexpr ClassID kAddPDFExportStyleCmdBoss{0x2514};
inline constexpr ClassID kDeletePDFExportStyleCmdBoss{0x2515};
inline constexpr ClassID kUpdateDocumentCmdBoss{0xE0A};
inline constexpr ClassID kHostEditCmdBoss{0x7F0121};
inline constexpr ClassID kSaveAsCmdBoss{0x7F0122};
// The two story commands that the import and the check-out send over a
// document's stories (the second with a bool); the stand-in records them.
inline constexpr ClassID kStoryRefreshCmdBoss{42100};
// In hexadecimal this is 0xA415, and the refresh command's 42100 is 0xA474.
inline constexpr ClassID kStoryFlagCmdBoss{42005};

// ---- Interfaces: layout ----
inline constexpr PMIID IID_ISPREAD{0x502};
inline constexpr PMIID IID_IMASTERSPREADLIST{0x1401};
inline constexpr PMIID IID_IMASTERPAGE{0x1407};
inline constexpr PMIID IID_IGEOMETRY{0x16C8};
inline constexpr PMIID IID_ITRANSFORM{0x2C07};
inline constexpr PMIID IID_IMARGINS{0x513};
inline constexpr PMIID IID_IPAGESETUPPREFS{0x515};
inline constexpr PMIID IID_ILAYERLIST{0x301};
inline constexpr PMIID IID_IDOCUMENTLAYER{0x302};
inline constexpr PMIID IID_ISPREADLAYER{0x303};
inline constexpr PMIID IID_IGRAPHICFRAMEDATA{0x16CD};
inline constexpr PMIID IID_IMULTICOLUMNTEXTFRAME{0xCA12};
inline constexpr PMIID IID_ITEXTFRAMECOLUMN{0xCA13};
inline constexpr PMIID IID_ITEXTCOLUMNSIZER{0x256};
inline constexpr PMIID IID_ILOCKPOSITION{0x2C19};
inline constexpr PMIID IID_ILOCKDATA{0x2C50};
inline constexpr PMIID IID_IOWNEDITEM{0x208};
inline constexpr PMIID IID_IINLINEDATA{0x254};
inline constexpr PMIID IID_IANCHOREDOBJECTDATA{0x2D4};
inline constexpr PMIID IID_IANCHORCOLUMN{0xCA38};
inline constexpr PMIID IID_IGRAPHICATTRIBUTES{0x6E02};
inline constexpr PMIID IID_IITEMVISIBILITY{0x7F0030};
inline constexpr PMIID IID_ISECTIONLIST{0x7F0031};
inline constexpr PMIID IID_IGUIDEDATA{0x7F0032};
inline constexpr PMIID IID_IPLACEDFILEDATA{0x7F0033};
// Out of sequence among the layout interfaces because 0x7F0034 to 0x7F003D are taken by the
// command data, clipboard, selection and text sections below.
inline constexpr PMIID IID_IMASTERSPREADNAME{0x7F003E};
inline constexpr PMIID IID_IREPLACEMENTUID{0xB30B};
inline constexpr PMIID IID_ILAYOUTCONTROLDATA{0x1D00C};
// Utilities (on kUtilsBoss, reached with Utils<>).
inline constexpr PMIID IID_IPAGEITEMTYPEUTILS{0x2C38};
// Each number in this group must match the kDefaultIID of its interface, since that is the only
// number Utils passes on when it asks for the utility.
inline constexpr PMIID IID_IPAGEUTILS{0x832};
inline constexpr PMIID IID_ILAYERUTILS{0x30C};
inline constexpr PMIID IID_IINLINEUTILS{0x28B};
inline constexpr PMIID IID_ITEXTUTILS{0x28A};
inline constexpr PMIID IID_IHIERARCHYUTILS{0x2C45};
inline constexpr PMIID IID_IRECTFRAMEUTILS{0x2C39};
inline constexpr PMIID IID_IMOVEUTILS{0x2C59};
inline constexpr PMIID IID_IRESIZEUTILS{0x2C5A};
inline constexpr PMIID IID_ILOCKUTILS{0x2C70};
inline constexpr PMIID IID_IPAGEITEMUTILS{0x16D9};
inline constexpr PMIID IID_IDOCUMENTCOMMANDS{0x16309};
inline constexpr PMIID IID_IBACKGROUNDTASKUTILS{0x16149};
inline constexpr PMIID IID_ILAYOUTUIUTILS{0x1D03E};
inline constexpr PMIID IID_ISELECTIONUTILS{0x16103};
// ---- Interfaces: command data ----
inline constexpr PMIID IID_IUIDDATA{0x1004};
inline constexpr PMIID IID_IINTDATA{0x1002};
inline constexpr PMIID IID_IBOOLDATA{0x1003};
inline constexpr PMIID IID_ISYSFILEDATA{0xE03};
inline constexpr PMIID IID_IUIFLAGDATA{0xE20};
inline constexpr PMIID IID_IHOSTEDITCMDDATA{0x7F0034};
// ---- Interfaces: clipboard and selection ----
inline constexpr PMIID IID_ICOPYCMDDATA{0xF01};
// The same number as kDeletePageItemCmdBoss, 0xF03. The two do not clash because one is a PMIID
// and the other a ClassID, and the compiler rejects either in place of the other. Keep them typed:
// as plain integers they would be equal.
inline constexpr PMIID IID_IPAGEITEMSCRAPDATA{0xF03};
// The interfaces of this group sit on different objects. The clipboard controller and the active
// context are on the session, while the selection manager and the layout selection suite are on
// the selection object, so a query has to start from the right one.
inline constexpr PMIID IID_ICLIPBOARDCONTROLLER{0x7514};
inline constexpr PMIID IID_IDATAEXCHANGEHANDLER{0x7F0035};
inline constexpr PMIID IID_ISELECTIONMANAGER{0x182};
inline constexpr PMIID IID_ILAYOUTSELECTIONSUITE{0x2C62};
inline constexpr PMIID IID_ILAYOUTTARGET{0x17F};
inline constexpr PMIID IID_ITEXTTARGET{0x27E};
inline constexpr PMIID IID_IACTIVECONTEXT{0x7F0036};
// ---- Interfaces: text ----
inline constexpr PMIID IID_ITEXTMODEL{0x202};
inline constexpr PMIID IID_IATTRIBUTESTRAND{0x20A};
inline constexpr PMIID IID_ITEXTMODELCMDS{0x2FE};
inline constexpr PMIID IID_IFRAMELIST{0x7F0037};
inline constexpr PMIID IID_ISTYLEINFO{0x218};
inline constexpr PMIID IID_ITEXTATTRIBUTES{0x21B};
inline constexpr PMIID IID_ISTYLEGROUPHIERARCHY{0xCA0B};
inline constexpr PMIID IID_ISTYLEGROUPINFO{0xCA0E};
inline constexpr PMIID IID_ISTYLEGROUPMANAGER{0x2201};
inline constexpr PMIID IID_IPARASTYLENAMETABLE{0xCA0D};
inline constexpr PMIID IID_ICHARSTYLENAMETABLE{0xCA0C};
inline constexpr PMIID IID_ITABLESTYLENAMETABLE{0x7F0038};
inline constexpr PMIID IID_ICELLSTYLENAMETABLE{0x7F0039};
inline constexpr PMIID IID_ISWATCHLIST{0x1F02};
inline constexpr PMIID IID_ISWATCHNAME{0x14C};
inline constexpr PMIID IID_ICOLORDATA{0x1F01};
inline constexpr PMIID IID_IFONTFAMILYLIST{0x7F003A};
inline constexpr PMIID IID_IFONTFAMILYNAME{0x7F003B};
inline constexpr PMIID IID_IUSEDFONTLIST{0x3E02};
// Values of text attributes.
inline constexpr PMIID IID_ITEXTATTRUID{0x1B01};
inline constexpr PMIID IID_ITEXTATTRREAL{0x1B06};
inline constexpr PMIID IID_ITEXTATTRINT{0x1B09};
// A separate interface from IID_ITEXTATTRINT, with its own number, so a pointer obtained with one
// must not be cast to the other's type.
inline constexpr PMIID IID_ITEXTATTRINT16{0x1B04};
inline constexpr PMIID IID_ITEXTATTRPAIR{0x1B6E};
inline constexpr PMIID IID_ITEXTATTRBOOL{0x7F003C};
inline constexpr PMIID IID_ITEXTATTRSTRING{0x7F003D};
inline constexpr PMIID IID_ITEXTATTRTABSTOPS{0x1B05};
inline constexpr PMIID IID_ITEXTATTROTFEATURES{0x4226};
inline constexpr PMIID IID_ICOMPOSESCANNER{0x233};
// This number and the next leave the run that ends at 0x7F003E. IAttrReport.h takes 0x7F0095 in
// the same space, so look through the other headers before using a number near these.
inline constexpr PMIID IID_ICOMPOSEDLINES{0x7F0092};
inline constexpr PMIID IID_IFOOTNOTEREFERENCE{0x7F0093};
inline constexpr PMIID IID_ILANGUAGE{0x2D0C};
inline constexpr PMIID IID_ILANGUAGELIST{0x2D0D};
// ---- Interfaces: tables ----
inline constexpr PMIID IID_ITABLEFRAME{0xB62E};
inline constexpr PMIID IID_ITABLEMODEL{0xB606};
inline constexpr PMIID IID_ITABLETEXTCONTAINER{0x26C};
inline constexpr PMIID IID_ITABLETEXTMODELREF{0xB64F};
inline constexpr PMIID IID_ITABLEGRAPHICCELLS{0xB677};
inline constexpr PMIID IID_ITABLEATTRACCESSOR{0xB612};
inline constexpr PMIID IID_ITABLECOMMANDS{0xB63B};
inline constexpr PMIID IID_ITABLEATTRGRADIENT{0xB64A};
inline constexpr PMIID IID_ITABLEUTILS{0xB624};  // on kUtilsBoss
// ---- Interfaces: hyperlinks ----
inline constexpr PMIID IID_IHYPERLINKSOURCEREF{0x1350B};
inline constexpr PMIID IID_IHYPERLINKSOURCE{0x13504};
inline constexpr PMIID IID_IHYPERLINK{0x13502};
inline constexpr PMIID IID_IHYPERLINKDESTINATION{0x13503};
// ---- Interfaces: PDF export ----
inline constexpr PMIID IID_IPDFEXPORTPREFS{0x2507};
inline constexpr PMIID IID_IPDFEXPORTEXTRADATA{0x2511};
inline constexpr PMIID IID_IPDFEXPORTSTYLELIST{0x2513};
// Lies far from the 0x25xx numbers of the other PDF interfaces, so a number's neighbourhood does
// not tell which feature it belongs to.
inline constexpr PMIID IID_IPDFEXPORTSTYLECMDDATA{0xBC06};
inline constexpr PMIID IID_IOUTPUTPAGES{0x16318};

// Anchor characters of owned items, the paragraph end and the cell end of
// a table's text.
inline constexpr wchar_t kTextChar_CR = 0x0D;
inline constexpr wchar_t kTextChar_ObjectReplacementCharacter = 0xFFFC;
// This character and the next are below 0x20, in the control range, as is kTextChar_CR. A filter
// that drops control characters from a story's text would remove them and shift the index of
// everything after them.
inline constexpr wchar_t kTextChar_Table = 0x16;
inline constexpr wchar_t kTextChar_TableContinued = 0x17;
// Unicode also uses this code as the byte order mark, so a conversion that strips such a mark
// would drop this character when it stands first in the text.
inline constexpr wchar_t kTextChar_ZeroSpaceNoBreak = 0xFEFF;
