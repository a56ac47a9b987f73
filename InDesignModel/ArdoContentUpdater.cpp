/*
 * Writes content XML into a host document as story text, tables and images. Story import walks the
 * children of a node in order: format instructions update fFormat, text runs are inserted and
 * styled from it, table instructions go through fTables, and graphics become inline frames or cell
 * graphics. Image placing takes a downloaded binary first and otherwise a preview from the package
 * named by SetPackageSource, which therefore has to be called before the import. Positions are
 * passed on by reference, because insertions and moved inlines shift them. Failed host commands
 * clear the global error code so that later commands still run.
 */
#include "ArdoContentUpdater.h"

#include "ArdoCheckinMessageScopedPause.h"
#include "ArdoFindCharStyle.h"
#include "ArdoModelUtilsAccess.h"
#include "ArdoCompression.h"
#include "ArdoLoginData.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "DLXMLContent.h"
#include "HostUtils.h"
#include "IArdoContentManager.h"
#include "IArdoModelUtils.h"
#include "IArdoTagUtils.h"
#include "ICommand.h"
#include "IDocument.h"
#include "IImageData.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ILinks.h"
#include "IStyles.h"
#include "ITableModel.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "OxPageItem.h"
#include "TwAttrValues.h"
#include "TwAttributes.h"
#include "TwDateUtils.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"
#include "TwUCSConv.h"
#include "TwXmlAttributes.h"

#include <boost/filesystem.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <fstream>
#include <typeinfo>

XERCES_CPP_NAMESPACE_USE

namespace {

// Host attribute classes the walk sets.
constexpr ClassID kCapitalizationAttr{0x1B11};
constexpr ClassID kPositionAttr{0x1B3C};
constexpr ClassID kFontStyleAttr{0x1B02};
constexpr ClassID kListLevelAttr{0x1A418};
constexpr ClassID kListTypeAttr{0x1A40B};
constexpr ClassID kListTextAttr{0x1A423};
// Table attribute classes set by the table instructions.
constexpr ClassID kColumnWidthAttr{0xB60D};
constexpr ClassID kColumnSecondAttr{0xB6DF};
constexpr ClassID kColumnThirdAttr{0xB6E0};
constexpr ClassID kRowModeAttr{0xB69F};
constexpr ClassID kRowHeightAttr{0xB60C};
constexpr ClassID kRowSecondAttr{0xB66E};
constexpr ClassID kRowThirdAttr{0xB66F};
constexpr ClassID kCellInsetAttrs[] = {ClassID(0xB62B), ClassID(0xB62C), ClassID(0xB62D), ClassID(0xB62E)};

// The numbering formats whose value carries a letter code after them.
bool HasFormatLetter(int32_t format) { return (format >= 0x1A472 && format <= 0x1A47B) || format == 0x1A497; }


std::wstring Name(const DOMNode* node) { return TwUCSConv::ToWString(node->getNodeName()); }

std::optional<int32_t> ReadInt(const std::wstring& field) { return TwReadNumber<int32_t>(field); }

void ReadInts(const std::vector<std::wstring>& fields, size_t first, std::initializer_list<int32_t*> values)
{
    TwReadFields(fields, first, values);
}

void ReadReals(const std::vector<std::wstring>& fields, size_t first, std::initializer_list<double*> values)
{
    TwReadFields(fields, first, values);
}

// A command's result; a failed command leaves no error behind for the
// commands that follow (the walk goes on).
bool Run(ICommand* created)
{
    // The smart pointer takes over the reference that came with the new command, so the command is
    // released on each way out. A null command counts as failed.
    InterfacePtr<ICommand> command(created);
    if (!command)
        return false;
    const bool done = CmdUtils::ProcessCommand(command) == kSuccess;
    if (!done)
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return done;
}

// Whether one run of the strand covers [position, position + length) and
// already has what `has` asks of it: a command that would set it again
// changes nothing and is not run (an import runs several per text run).
template <class Has>
bool RunAlready(ITextModel* text, ClassID strand, int32_t position, int32_t length, Has&& has)
{
    // The order of the tests matters: `has` fills runLength, which is compared afterwards. With 3
    // characters left in the run and a length of 5 the answer is false, and the caller applies its
    // command to the whole range.
    InterfacePtr<IAttributeStrand> runs(text->QueryStrand(strand));
    int32_t runLength = 0;
    return runs && has(*runs, position, &runLength) && runLength >= length;
}

bool Done(ErrorCode result)
{
    // The counterpart of Run for host calls that execute at once and return an error code instead
    // of a command.
    if (result != kSuccess)
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return result == kSuccess;
}

// Adds an attribute of the class holding the value (through the value
// interface `Value`, which may also be ITextAttrInt16 or ITextAttrString).
template <class Value, class T>
void AddValue(AttributeBossList& list, ClassID attributeClass, const T& value)
{
    InterfacePtr<Value> attribute(TwNewValue<Value>(attributeClass));
    if (!attribute)
        return;
    attribute->Set(value);
    list.ApplyAttribute(attribute);
}

void AddReal(AttributeBossList& list, ClassID attributeClass, double value)
{
    AddValue<ITextAttrRealNumber>(list, attributeClass, PMReal(value));
}

void AddInt(AttributeBossList& list, ClassID attributeClass, int32_t value)
{
    AddValue<ITextAttrInt32>(list, attributeClass, value);
}

// An integer attribute of the content read strictly: absent gives 0, a
// value that is no number is an error of the update.
int32_t StrictId(const DOMElement* element, const char* name)
{
    // `present` separates a missing attribute, which gives 0, from one whose text is not a number,
    // which throws.
    bool present = false;
    const auto value = TwReadIntAttribute(element, name, present);
    if (present && !value)
        throw TwException(L"The content's \"" + std::wstring(name, name + strlen(name)) + L"\" is \"" +
                          TwGetStringAttribute(element, name) + L"\", not a number");
    return value.value_or(0);
}

const DOMElement* FirstGraphic(const DOMElement* node)
{
    // The search covers descendants at any depth in document order, not just the direct children.
    DOMNodeList* found = node->getElementsByTagName(TwUCSConv("GRAPHIC").GetText());
    return found != nullptr && found->getLength() > 0 ? static_cast<const DOMElement*>(found->item(0)) : nullptr;
}

void SetAttribute(DOMElement* element, const char* name, const std::wstring& value)
{
    element->setAttribute(TwUCSConv(name).GetText(), TwUCSConv(value).GetText());
}

// One undo step for what an operation changes; closed also when the
// operation ends with an exception. The steps before a failure stay.
class CommandSequence {
public:
    CommandSequence() : fSequence(CmdUtils::BeginCommandSequence()) {}
    ~CommandSequence()
    {
        // The host rolls a sequence back when it ends while the global error code is set. Clearing
        // the code first is what keeps the steps done before a failure.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        CmdUtils::EndCommandSequence(fSequence);
    }
    // A copy would end the same sequence a second time.
    CommandSequence(const CommandSequence&) = delete;
    CommandSequence& operator=(const CommandSequence&) = delete;

private:
    ICommandSequence* fSequence;
};

[[noreturn]] void ThrowPlacing(const std::wstring& path)
{
    throw TwImportImageException(TwTranslate(L"Placing: ") + path);
}

InterfacePtr<IStyleNameTable> StyleTable(IDocument* document, PMIID table)
{
    // Without a document the table is queried on a null reference, so callers have to cope with a
    // null style table.
    return InterfacePtr<IStyleNameTable>(document != nullptr ? document->GetDocWorkSpace() : UIDRef::gNull, table);
}

// Scales the frame's image to the frame's bounds.
void FitImageToFrame(const UIDRef& frame, const UIDRef& image)
{
    InterfacePtr<IGeometry> frameGeometry(frame, IID_IGEOMETRY);
    InterfacePtr<IGeometry> imageGeometry(image, IID_IGEOMETRY);
    InterfacePtr<ITransform> transform(image, IID_ITRANSFORM);
    // An image equal to the frame has no separate transform to fit; scaling it would change the
    // frame itself.
    if (!frameGeometry || !imageGeometry || !transform || image == frame)
        return;
    const PMRect target = frameGeometry->GetPathBoundingBox();
    const PMRect source = imageGeometry->GetPathBoundingBox();
    // An empty source box would make the divisions below divide by zero.
    if (source.Width() <= 0 || source.Height() <= 0)
        return;
    // Maps the source box exactly onto the target box. A source from 0 to 200 and a target from 50
    // to 150 give a scale of 0.5 and an offset of 50 - 0 * 0.5 = 50, so the source's right edge
    // 200 lands on 150. The two axes scale independently, so the image's proportions may change.
    const PMReal sx = target.Width() / source.Width();
    const PMReal sy = target.Height() / source.Height();
    IDataBase* db = image.GetDataBase();
    // The matrix is set directly on the interface and not by a command, so the change needs its
    // own database transaction.
    db->BeginTransaction();
    transform->SetInnerToParentMatrix(
        PMMatrix(sx, 0, 0, sy, target.Left() - source.Left() * sx, target.Top() - source.Top() * sy));
    db->EndTransaction();
}

}  // namespace

ArdoContentUpdater::ArdoContentUpdater(IDocument* document) : DLContentUpdater(document) {}

ArdoContentUpdater::~ArdoContentUpdater() = default;

void ArdoContentUpdater::SetPackageSource(bool fromPackage, const std::wstring& packagePath,
                                          const std::wstring& extractFolder)
{
    // These three values decide whether PlaceImage and PlaceFrameImage may fall back to a package
    // preview, and where ExtractPreviewFile reads and writes it.
    fFromPackage = fromPackage;
    fPackagePath = packagePath;
    fExtractFolder = extractFolder;
}

// The list holds plain pointers, so a listener has to be removed before it is destroyed.
void ArdoContentUpdater::AddListener(Listener* listener) { fListeners.push_back(listener); }

void ArdoContentUpdater::RemoveListener(Listener* listener)
{
    // Removes one entry per call: a listener added twice has to be removed twice. An unknown
    // listener is ignored.
    const auto found = std::find(fListeners.begin(), fListeners.end(), listener);
    if (found != fListeners.end())
        fListeners.erase(found);
}

void ArdoContentUpdater::TellFramePlaced(const UIDRef& frame, int32_t nodeId)
{
    // The loop runs over a copy, so a listener may add or remove listeners while it is being told.
    // One removed during the loop is still called if its turn had not come yet.
    for (Listener* listener : std::vector<Listener*>(fListeners))
        listener->FramePlaced(frame, nodeId);
}

// ---- Story text ----

void ArdoContentUpdater::UpdateStory(const DOMElement* node, const UIDRef& story, UID defaultParagraphStyle,
                                     int32_t tagIndex, int32_t objectType, int32_t objectId,
                                     std::set<UID>& reusableInlines)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (!text || node == nullptr)
        return;
    // Check-in messages wait until the content is in, and the text hooks
    // leave the system's own insertions alone.
    ArdoCheckinMessageScopedPause pause;
    ArdoUpdatingDocumentScope updating;
    CommandSequence sequence;
    // A story ends with a carriage return that has to stay last, so new text goes in front of it.
    // A total length of 11 gives position 10; a length of 0 is held at 0.
    int32_t start = std::max(0, text->TotalLength() - 1);
    int32_t count = 0;
    // `start` may come back smaller than it went in, when an inline in front of it was moved into
    // the new text. The tag below relies on that corrected value. With nothing counted there is no
    // range to tag.
    if (!ImportStoryNodes(node, text, start, count, defaultParagraphStyle, reusableInlines) || count <= 0)
        return;
    // Type 6 is tagged with the id that MapEiId returns; the other types keep the id of the
    // content.
    const int32_t taggedId = objectType == 6 ? DLDocument::MapEiId(objectId, 1) : objectId;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    if (!tags)
        return;
    // The tag takes its name from the content node and covers the characters from `start` on,
    // `count` of them, as the import left both values.
    InterfacePtr<ITwDLDataTagTextAttr> tag(
        tags->CreateTag(PMString(Name(node), PMString::kDontTranslateDuringCall), tagIndex, objectType, taggedId));
    if (tag)
        Done(tags->ApplyTag(text, start, count, tag));
}

// Inserts the node's children at `start` and reports the covered range through `start` and
// `count`. `index` is the running insertion position, while `count` leaves out text inserted while
// a table is open. A failed text insertion gives false and ends the import; failures to style or
// to place an inline anchor do not.
bool ArdoContentUpdater::ImportStoryNodes(const DOMElement* node, ITextModel* story, int32_t& start,
                                          int32_t& count, UID defaultParagraphStyle, std::set<UID>& reusableInlines)
{
    // Formats last from one instruction to the next within a node. The reset keeps those of the
    // node imported before from leaking into this one.
    fFormat = FormatState();
    int32_t index = start;
    for (const DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        // Asked again for each child, because a table instruction may have changed which text
        // model receives the next run.
        ITextModel* text = fTables.CurrentText(story);
        switch (child->getNodeType()) {
        case DOMNode::TEXT_NODE: {
            const std::wstring run = TwUCSConv::ToWString(child->getNodeValue());
            if (run.empty())
                break;
            // (The character before, not the paragraph's start: that would
            // search back through a long paragraph at every run.)
            const bool startsParagraph = index == 0 || text->GetChar(index - 1) == kTextChar_CR;
            InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
            if (!commands || !Run(commands->InsertCmd(index, run)))
                return false;
            const auto length = static_cast<int32_t>(run.size());
            TwKeepInsPointAlone(text, index, length);
            // The default style goes on a run that opens a paragraph. A run that continues one
            // leaves the paragraph's style alone.
            UID applied = startsParagraph ? defaultParagraphStyle : kInvalidUID;
            if (applied != kInvalidUID)
                Run(commands->ApplyStyleCmd(index, length, applied, kParaAttrStrandBoss));
            // `applied` tells the method which style the paragraph was just given, so that the
            // same style is not applied twice.
            if (startsParagraph)
                ApplyParagraphFormat(text, index, length, applied);
            ApplyCharacterFormat(text, index, length);
            if (fTables.GetOpenTables().empty())
                count += length;
            // The position moves on inside tables too, unlike `count` above.
            index += length;
            break;
        }
        case DOMNode::ELEMENT_NODE: {
            const auto* element = static_cast<const DOMElement*>(child);
            // Other elements are skipped whole; their own text is not read here.
            if (Name(element) != L"GRAPHIC")
                break;
            const std::wstring preview = TwGetStringAttribute(element, "preview");
            // The mere presence of "inlineid" marks an inline graphic; its value is not used. The
            // inline to reuse is named by "INDDinlineUID", which is read strictly and throws when
            // it is not a number.
            if (element->hasAttribute(TwUCSConv("inlineid").GetText())) {
                UID reused = kInvalidUID;
                const int32_t inlineUID = StrictId(element, "INDDinlineUID");
                // An inline is reused when its id is positive and the caller offered it in the
                // set. Otherwise `reused` stays invalid and ProcessInlineItem makes a new one.
                if (inlineUID > 0 && reusableInlines.count(UID(static_cast<uint32_t>(inlineUID))) != 0) {
                    const UID candidate(static_cast<uint32_t>(inlineUID));
                    const int32_t at = text->GetOwnedItemIndex(candidate);
                    InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
                    if (at >= 0 && commands && Run(commands->MoveOwnedItemCmd(at, index))) {
                        reused = candidate;
                        // Taken out of the set, so a second graphic naming the same inline gets an
                        // object of its own.
                        reusableInlines.erase(candidate);
                        // Taking a character from before `start` pulls the rest one place to the
                        // left. With start 8, index 10 and count 2, an inline moved from 2 ends up
                        // at 9: start becomes 7, count 3, and index 10 is still the place after
                        // it.
                        if (at < start)
                            --start;
                        // An inline from at or behind the position moves to `index` itself and
                        // pushes the following text back. Moved from 12 to 10, it leaves 11 as the
                        // next position.
                        if (at >= index)
                            ++index;
                        ++count;
                    }
                }
                const int32_t inserted = ProcessInlineItem(
                    element, text, preview, TwGetDoubleAttribute(element, "width", 0),
                    TwGetDoubleAttribute(element, "height", 0), index, DLXMLContent::GetRelatedNodeId(element),
                    reused, TwGetIntAttribute(element, "binaryId", 0));
                // ProcessInlineItem returns 1 for a new anchor character and 0 for a reused
                // inline, which was counted above, so nothing is counted twice.
                count += inserted;
                index += inserted;
            } else if (!fTables.GetOpenTables().empty()) {
                ParseTableCellGraphicContent(element, story, preview, TwGetIntAttribute(element, "binaryId", 0));
            } else {
                // A graphic of the node itself ends its text.
                fTables.ReleaseText();
                return true;
            }
            break;
        }
        case DOMNode::PROCESSING_INSTRUCTION_NODE: {
            const auto* instruction = static_cast<const DOMProcessingInstruction*>(child);
            const std::wstring target = TwUCSConv::ToWString(instruction->getTarget());
            const std::wstring data = TwUCSConv::ToWString(instruction->getData());
            if (ReadFormatInstruction(target, data))
                break;
            // `index` goes in by reference, since opening a table or moving to a cell may change
            // where the following text belongs. The result is true for a TABLE instruction that
            // Table() confirms, and then the table's anchors join the tagged range.
            if (ProcessTableInstruction(story, target, data, index)) {
                count += CountTableAnchors(fTables.CurrentText(story), index);
            } else if (target == L"ArdoINSPOINT") {
                const int32_t inserted = InsertInsertionPoint(fTables.CurrentText(story), index, data);
                count += inserted;
                index += inserted;
            }
            break;
        }
        default:
            break;
        }
    }
    fTables.ReleaseText();
    return true;
}

// Stores a format for the runs that follow and changes no text itself. True means that the
// instruction is used up; the four flag instructions are, whatever their data.
bool ArdoContentUpdater::ReadFormatInstruction(const std::wstring& target, const std::wstring& data)
{
    if (target == L"CBOLD") {
        // Data other than "on" switches the format off, and the italic and small caps flags work
        // in the same way with their own words.
        fFormat.bold = data == L"on";
        return true;
    }
    if (target == L"CITALIC") {
        fFormat.italic = data == L"on";
        return true;
    }
    if (target == L"CCAP") {
        fFormat.smallCaps = data == L"small_lowercase";
        return true;
    }
    if (target == L"CSCRIPT") {
        // The codes are 1 for superscript, 2 for subscript and 0 for normal, and
        // ApplyCharacterFormat later uses them as the attribute value.
        fFormat.scriptPosition = data == L"superscript" ? 1 : data == L"subscript" ? 2 : 0;
        return true;
    }
    if (target == L"CPI")
        fFormat.characterStyleName = ParseCPIValue(data);
    else if (target == L"PSTYLENAME")
        fFormat.paragraphStyleName = data;
    else if (target == L"PBN")
        ParsePBNValue(data, fFormat.listKind, fFormat.listLevel);
    // The three style instructions also end here after their data was stored. The caller then
    // tries them as table instructions, where their names match nothing, so the false does no
    // harm.
    return false;
}

std::wstring ArdoContentUpdater::ParseCPIValue(const std::wstring& data)
{
    // The name is the fourth field and counts when the first is "on": the fields on, x, y, Heading
    // give Heading. Other data gives an empty name, which ApplyCharacterFormat takes as the
    // default character style.
    const auto fields = TwSplitFields(data);
    if (fields.empty() || fields[0] != L"on" || fields.size() < 4)
        return std::wstring();
    return fields[3];
}

// Walks the fields by position, since optional ones shift those behind them. Each early return
// keeps what was read so far, so short data still gives list kind 2, with the former level if none
// was readable. The list kind then holds for the following paragraphs until another PBN
// instruction or the next node.
void ArdoContentUpdater::ParsePBNValue(const std::wstring& data, int32_t& listKind, int32_t& listLevel)
{
    const auto fields = TwSplitFields(data);
    if (fields.empty())
        return;
    // Kind 2 is assumed from the start and changes to 1 when the letter at the end of the walk is
    // B.
    listKind = 2;
    size_t at = 1;  // the list letter
    if (at >= fields.size())
        return;
    const auto level = ReadInt(fields[at++]);
    if (!level)
        return;
    listLevel = *level;
    if (at >= fields.size())
        return;
    const auto format = ReadInt(fields[at++]);
    if (!format)
        return;
    // Traced with a format that has no letter: the level is field 1, the format field 2, and two
    // more are skipped. If field 5 is "-1", three are skipped after it and the deciding letter is
    // field 9. A format letter moves it to field 10, and a field 5 other than "-1" moves it by one
    // as well; both together give field 11.
    if (HasFormatLetter(*format))
        ++at;
    at += 2;
    if (at >= fields.size())
        return;
    if (fields[at++] != L"-1")
        ++at;
    at += 3;
    if (at >= fields.size())
        return;
    std::wstring letter = fields[at];
    if (letter == L"B" || letter == L"b")
        listKind = 1;
}

// Works in a fixed order: clear local overrides, set the character style, add the overrides of the
// current format. Clearing later would take the new bold or italic away again.
void ArdoContentUpdater::ApplyCharacterFormat(ITextModel* text, int32_t position, int32_t length)
{
    InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
    if (!commands)
        return;
    // Inserted text can take over the overrides of the text beside it. If the range has none, the
    // clearing command is saved.
    const bool plain = RunAlready(text, kCharAttrStrandBoss, position, length,
                                  [](IAttributeStrand& runs, int32_t at, int32_t* runLength) {
                                      return runs.GetLocalOverrides(at, runLength).IsEmpty();
                                  });
    if (!plain)
        Run(commands->ClearOverridesCmd(position, length, kCharAttrStrandBoss));

    IDocument* document = GetDocument();
    UID style = kInvalidUID;
    // Without a style name the default character style is set explicitly, so the run does not keep
    // a style taken over from its neighbour.
    if (!fFormat.characterStyleName.empty()) {
        style = ArdoFindCharStyleByPath(document, fFormat.characterStyleName);
    } else if (InterfacePtr<IStyleNameTable> styles(StyleTable(document, IID_ICHARSTYLENAMETABLE)); styles) {
        style = styles->GetDefaultStyleUID();
    }
    if (style != kInvalidUID && !TwRunHasStyle(text, kCharAttrStrandBoss, position, length, style))
        Run(commands->ApplyStyleCmd(position, length, style, kCharAttrStrandBoss));

    // A value other than 1 or 2 is treated as normal, so it cannot disturb the key below.
    const int32_t script = fFormat.scriptPosition == 1 || fFormat.scriptPosition == 2 ? fFormat.scriptPosition : 0;
    // Packs the format into a key: bold 1, italic 2, small caps 4, and the script code from bit 3
    // on. Bold superscript gives 1 | 1 << 3 = 9; italic small caps with subscript gives 2 | 4 | 2
    // << 3 = 22.
    const int32_t mix = (fFormat.bold ? 1 : 0) | (fFormat.italic ? 2 : 0) | (fFormat.smallCaps ? 4 : 0) | script << 3;
    // The attribute list depends on nothing but the key, so it is built once and reused for later
    // runs. A new kind of override has to enter the key too, or runs would receive the list of
    // another format.
    auto made = fCharacterOverrides.find(mix);
    if (made == fCharacterOverrides.end()) {
        AttributeBossList list;
        if (fFormat.bold || fFormat.italic) {
            // Bold and italic share one attribute that holds a font style name. The combination
            // therefore needs its own name, since a second entry would replace the first.
            const wchar_t* name =
                fFormat.bold && fFormat.italic ? L"Bold Italic" : fFormat.bold ? L"Bold" : L"Italic";
            AddValue<ITextAttrString>(list, kFontStyleAttr, PMString(name, PMString::kDontTranslateDuringCall));
        }
        if (fFormat.smallCaps)
            AddInt(list, kCapitalizationAttr, 2);
        if (script != 0)
            AddInt(list, kPositionAttr, script);
        made = fCharacterOverrides.emplace(mix, std::move(list)).first;
    }
    const AttributeBossList& overrides = made->second;
    // Plain text has key 0 and an empty list, so no command runs.
    if (!overrides.IsEmpty())
        Run(commands->ApplyCmd(position, length, overrides, kCharAttrStrandBoss));
}

// `appliedStyle` goes in as the style the paragraph was just given, kInvalidUID for none, and
// comes back as the named style if that was applied. The list step then chooses between setting
// the whole list style and adding its list attributes as overrides.
void ArdoContentUpdater::ApplyParagraphFormat(ITextModel* text, int32_t position, int32_t length, UID& appliedStyle)
{
    InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
    if (!commands)
        return;
    IDocument* document = GetDocument();
    if (!fFormat.paragraphStyleName.empty()) {
        InterfacePtr<IStyleNameTable> styles(StyleTable(document, IID_IPARASTYLENAMETABLE));
        const UID style = TwFindStyleByExactName(styles, fFormat.paragraphStyleName);
        // The style is recorded after its command has succeeded; otherwise the list step below
        // goes on with the former one.
        if (style != kInvalidUID && style != appliedStyle &&
            Run(commands->ApplyStyleCmd(position, length, style, kParaAttrStrandBoss)))
            appliedStyle = style;
    }
    if (fFormat.listKind == 0)
        return;
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    // The two list kinds take their style name from different server preferences; the level then
    // helps to pick the style.
    const std::wstring listStyleName = fFormat.listKind == 2 ? login.GetServerPref60() : login.GetServerPref62();
    InterfacePtr<IStyleNameTable> styles(StyleTable(document, IID_IPARASTYLENAMETABLE));
    const UID listStyle = TwFindStyleByName(styles, listStyleName, fFormat.listLevel);
    // Nothing to add when no list style is found or the paragraph already has it.
    if (listStyle == kInvalidUID || listStyle == appliedStyle)
        return;
    if (appliedStyle == kInvalidUID) {
        Run(commands->ApplyStyleCmd(position, length, listStyle, kParaAttrStrandBoss));
        return;
    }
    // The paragraph keeps its style and takes the list from the list style.
    AttributeBossList overrides;
    // The level comes from the content and not from the list style. The list type and list text
    // are copied below from what the list style defines.
    AddValue<ITextAttrInt16>(overrides, kListLevelAttr, static_cast<int16_t>(fFormat.listLevel));
    InterfacePtr<ITextAttributes> listAttributes(::GetDataBase(document), listStyle, IID_ITEXTATTRIBUTES);
    if (listAttributes) {
        const AttributeBossList defined = listAttributes->GetAttributes();
        for (ClassID listAttr : {kListTypeAttr, kListTextAttr})
            overrides.ApplyAttributes(defined.Select(listAttr));
    }
    Run(commands->ApplyCmd(position, length, overrides, kParaAttrStrandBoss));
}

int32_t ArdoContentUpdater::InsertInsertionPoint(ITextModel* text, int32_t index, const std::wstring& data)
{
    const auto fields = TwSplitFields(data);
    // The id is read when the first field is 1: the fields 1, 42 give id 42, while 2, 42 leave it
    // at 0.
    int32_t kind = 0;
    int32_t id = 0;
    ReadInts(fields, 0, {&kind});
    if (kind == 1)
        ReadInts(fields, 1, {&id});
    return TwInsertInsPoint(text, index, id);
}

// Changes the content object in the session's store, not the document's text. A missing manager,
// node or content leaves everything as it is.
void ArdoContentUpdater::UpdateNodeText(const DOMElement* node, int32_t nodeId, int32_t objectType, int32_t objectId)
{
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    DLXMLContent* content = contents && node != nullptr ? contents->GetContent(objectType, objectId, true, false)
                                                         : nullptr;
    if (content == nullptr)
        return;
    for (const DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::TEXT_NODE)
            continue;
        // The node is looked up by id in the stored content, since `node` may belong to another
        // XML document.
        if (DOMElement* target = content->FindNodeById(nodeId))
            target->setTextContent(child->getNodeValue());
    }
    // GetContent hands over a reference, which has to be given back once the work is done.
    content->Release();
}

// ---- Tables ----

bool ArdoContentUpdater::ProcessTableInstruction(ITextModel* story, const std::wstring& target,
                                                 const std::wstring& data, int32_t& index)
{
    // The one case that can return true, which makes the caller count the table's anchors. Opening
    // a table or a cell is left to fTables; the other instructions change the table that is
    // current at this moment.
    if (target == L"TABLE")
        return fTables.Table(story, data, index);
    if (target == L"TABLECELL") {
        fTables.Cell(story, data, index);
        return false;
    }
    const auto fields = TwSplitFields(data);
    static const wchar_t* const kTableTargets[] = {L"TATTR", L"TCDIMENSIONS", L"TRDIMENSIONS", L"TEINSET"};
    // Leaves early for foreign targets such as an insertion point, before a table is looked up.
    if (std::find_if(std::begin(kTableTargets), std::end(kTableTargets),
                     [&target](const wchar_t* known) { return target == known; }) == std::end(kTableTargets))
        return false;
    InterfacePtr<ITableModel> table(fTables.QueryCurrentTable(::GetDataBase(story)));
    if (!table)
        return false;
    InterfacePtr<ITableCommands> commands(table, IID_ITABLECOMMANDS);
    if (target == L"TCDIMENSIONS" && commands) {
        // The fields are the column, then the width and two more measures. The fields 2, 80, 20
        // set width 80 and second value 20 on column 2 alone; the third attribute is left out
        // while its value is 0.
        int32_t column = 0;
        double width = 0, second = 0, third = 0;
        ReadInts(fields, 0, {&column});
        ReadReals(fields, 1, {&width, &second, &third});
        AttributeBossList list;
        AddReal(list, kColumnWidthAttr, width);
        AddReal(list, kColumnSecondAttr, second);
        if (third != 0)
            AddReal(list, kColumnThirdAttr, third);
        Done(commands->ApplyColumnOverrides(column, 1, list));
    } else if (target == L"TRDIMENSIONS" && commands) {
        // Here two whole numbers come first, so the measures start at field 2 and not at field 1
        // as for columns.
        int32_t row = 0, mode = 0;
        double height = 0, second = 0, third = 0;
        ReadInts(fields, 0, {&row, &mode});
        ReadReals(fields, 2, {&height, &second, &third});
        AttributeBossList list;
        AddReal(list, kRowHeightAttr, height);
        AddReal(list, kRowSecondAttr, second);
        if (third != 0)
            AddReal(list, kRowThirdAttr, third);
        AddInt(list, kRowModeAttr, mode);
        Done(commands->ApplyRowOverrides(row, 1, list));
    } else if (target == L"TEINSET" && commands && !fTables.GetOpenCells().empty()) {
        double insets[4] = {0, 0, 0, 0};
        ReadReals(fields, 0, {&insets[0], &insets[1], &insets[2], &insets[3]});
        // The insets belong to the cell opened last; without an open cell the instruction is
        // ignored.
        const OpenCell& cell = fTables.GetOpenCells().back();
        AttributeBossList list;
        for (size_t i = 0; i < 4; ++i)
            AddReal(list, kCellInsetAttrs[i], insets[i]);
        Done(commands->ApplyCellOverrides(table->GetCellArea({cell.row, cell.column}), list));
    }
    // TATTR only closes what the writer opened; nothing to apply.
    return false;
}

// ---- Images ----

std::wstring ArdoContentUpdater::InlinePreviewName(const std::wstring& given)
{
    // A name that already has the prefix is kept, so passing a name through again does not change
    // it. Other names are replaced by a fresh random one: photo.png becomes inl_, a UUID and .png,
    // with nothing of the old name left.
    if (given.size() >= 4 && given.compare(0, 4, L"inl_") == 0)
        return given;
    const std::string uuid = boost::uuids::to_string(boost::uuids::random_generator()());
    return L"inl_" + std::wstring(uuid.begin(), uuid.end()) + L".png";
}

std::wstring ArdoContentUpdater::DownloadBinary(int32_t binaryId)
{
    // Callers take an empty path as nothing to place and leave the frame's content alone.
    DLDocument document(::GetUIDRef(GetDocument()));
    return document.DownloadBinary(binaryId);
}

// Reads the preview name from the frame itself, so callers have to set it there first. An empty
// result means there is no preview to place; a preview above the size limit throws instead.
std::wstring ArdoContentUpdater::ExtractPreviewFile(const UIDRef& frame)
{
    if (!fFromPackage)
        return std::wstring();
    // The preview name comes with the content: only its plain name counts,
    // inside the extract folder.
    const std::wstring previewName = DLPageItem(frame).GetPreviewName();
    const std::wstring plain = TwPlainFileName(previewName);
    if (plain.empty() || plain != previewName)
        return std::wstring();
    // A package is a gzip-compressed tar archive and a preview an image of a
    // few megabytes: any other archive, or a larger preview, is refused
    // before it is inflated.
    ArdoCompression package(fPackagePath);
    package.SetMaxEntrySize(kMaxPreviewBytes);
    if (!package.OpenForReading(ArdoCompression::kTarOnly))
        return std::wstring();
    std::wstring result;
    bool tooLarge = false;
    if (package.FindEntry(L"previews/" + plain)) {
        boost::system::error_code error;
        // The error code form does not throw. If the folder cannot be made, the stream below fails
        // to open and the result stays empty.
        boost::filesystem::create_directories(TwWidePath(fExtractFolder), error);
        const boost::filesystem::path destination = TwWidePath(fExtractFolder) / TwWidePath(plain);
        std::ofstream out(destination.string(), std::ios::binary | std::ios::trunc);
        const void* data = nullptr;
        size_t size = 0;
        int64_t offset = 0;
        while (out && package.ReadBlock(data, size, offset)) {
            // Each block comes with its offset in the file, so it is written at that place and not
            // simply appended.
            out.seekp(offset);
            out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        // The loop ends in the same way after the last block and at the size limit, so the limit
        // has to be asked about separately.
        tooLarge = package.EntryTooLarge();
        if (out.good() && !tooLarge) {
            out.close();
            result = TwPathWide(destination);
        } else {
            // Closed before the removal, since Windows does not delete a file that is still open
            // for writing. No partial image is left under the preview's name.
            out.close();
            boost::filesystem::remove(destination, error);
        }
    }
    // Asked once more for the case where FindEntry itself gave up because of the size and the
    // block above did not run.
    tooLarge = tooLarge || package.EntryTooLarge();
    package.Close();
    // Thrown after the package is closed. The shift turns bytes into MiB: 16777216 >> 20 is 16.
    if (tooLarge)
        throw TwImportImageException(L"The preview " + plain + L" of the package " + fPackagePath +
                                     L" is larger than " + std::to_wstring(kMaxPreviewBytes >> 20) + L" MiB");
    return result;
}

// Positions the placed image from the matrix stored with the content. If the matrix or the preview
// size is incomplete, `fit` decides between scaling the image to the frame and leaving it alone.
// The result tells whether a transform was set.
bool ArdoContentUpdater::ApplyPreviewMatrix(const UIDRef& frame, const DOMElement* graphic, bool fit)
{
    const UIDRef image = GetGraphicItems(frame);
    // Resolutions are 16.16 fixed point numbers, so 72 << 16 stands for 72 per inch. That default
    // makes the resolution factor below 1 when the image reports none.
    uint32_t pixelWidth = 0, pixelHeight = 0, xResolution = 72 << 16, yResolution = 72 << 16;
    if (image != UIDRef::gNull) {
        InterfacePtr<IImageDataAccess> access(image, IID_IIMAGEDATAACCESS);
        InterfacePtr<IImageAttributes> attributes(image.GetDataBase(),
                                                  access ? access->GetImageAttributesUID() : kInvalidUID,
                                                  IID_IIMAGEATTRIBUTES);
        if (attributes) {
            attributes->GetTag(100, pixelWidth);
            attributes->GetTag(101, pixelHeight);
            attributes->GetTag(108, xResolution);
            attributes->GetTag(109, yResolution);
        }
    }
    static const char* const kMatrix[] = {"mat00", "mat10", "mat01", "mat11", "mat02", "mat12"};
    bool complete = graphic != nullptr;
    double m[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; complete && i < 6; ++i) {
        // One missing entry makes the whole matrix unusable and ends the loop. The names are in
        // the order the PMMatrix constructor takes: the four linear values, then the two offsets.
        complete = graphic->hasAttribute(TwUCSConv(kMatrix[i]).GetText());
        m[i] = TwGetDoubleAttribute(graphic, kMatrix[i], 0);
    }
    InterfacePtr<IGeometry> geometry(frame, IID_IGEOMETRY);
    InterfacePtr<ITransform> transform(image, IID_ITRANSFORM);
    const bool sized = graphic != nullptr && graphic->hasAttribute(TwUCSConv("previewwidth").GetText()) &&
                       graphic->hasAttribute(TwUCSConv("previewheight").GetText());
    // An image that reports no pixels cannot be scaled to the preview: an
    // error of the update.
    if (complete && sized && geometry && transform && (pixelWidth == 0 || pixelHeight == 0))
        throw TwImportImageException(L"The placed image reports a pixel size of 0");
    if (complete && sized && geometry && transform) {
        PMMatrix matrix(m[0], m[1], m[2], m[3], m[4], m[5]);
        // Scales from image units to the preview's pixels. A preview width of 400 for an image of
        // 800 pixels at 144 per inch gives 400 / 800 * 144 / 72 = 1. The conversion to double
        // prevents an integer division.
        const double sx = TwGetIntAttribute(graphic, "previewwidth", 0) / double(pixelWidth) *
                          (xResolution / 65536.0) / 72.0;
        const double sy = TwGetIntAttribute(graphic, "previewheight", 0) / double(pixelHeight) *
                          (yResolution / 65536.0) / 72.0;
        PMMatrix parent = transform->GetInnerToParentMatrix();
        // Drops the offset of the image's present matrix, so its inverse undoes scaling and
        // rotation but no shift.
        parent = PMMatrix(parent.A(), parent.B(), parent.C(), parent.D(), 0, 0);
        const PMRect bounds = geometry->GetPathBoundingBox();
        // The product must keep this order, since matrices do not commute: preview scale, stored
        // matrix, inverse of the present linear part, and at the end the shift to the frame's top
        // left corner.
        matrix = PMMatrix(sx, 0, 0, sy, 0, 0) * matrix;
        matrix = matrix * parent.Inverse();
        matrix = matrix * PMMatrix(1, 0, 0, 1, bounds.Left(), bounds.Top());
        IDataBase* db = image.GetDataBase();
        db->BeginTransaction();
        transform->SetInnerToParentMatrix(matrix);
        db->EndTransaction();
        return true;
    }
    if (fit && image != UIDRef::gNull) {
        FitImageToFrame(frame, image);
        return true;
    }
    return false;
}

// True means that an image was placed. A binary id has priority, and a binary that cannot be
// downloaded does not fall back to the package. A file that was obtained but cannot be placed
// throws.
bool ArdoContentUpdater::PlaceFrameImage(const UIDRef& frame, int32_t binaryId)
{
    if (binaryId != 0) {
        const std::wstring path = DownloadBinary(binaryId);
        if (path.empty())
            return false;
        if (!OxPageItem(frame).PlaceFile(path, false, false))
            ThrowPlacing(path);
        return true;
    }
    if (!fFromPackage)
        return false;
    // Uses the preview name stored on the frame, so the caller has to set it before this call.
    const std::wstring path = ExtractPreviewFile(frame);
    if (path.empty())
        return false;
    if (!OxPageItem(frame).PlaceFile(path, true, false))
        ThrowPlacing(path);
    return true;
}

// Tags the frame, fills it, then records the result both in the XML and on the frame. The graphic
// element is created when the node has none, because "src" and "preview" need an element to live
// on.
void ArdoContentUpdater::PlaceImage(const UIDRef& frame, DOMElement* node, int32_t nodeId, int32_t objectType,
                                    int32_t objectId)
{
    ArdoItemCheckSuspendedScope suspension;
    if (frame == UIDRef::gNull || node == nullptr)
        return;
    ArdoCheckinMessageScopedPause pause;
    CommandSequence sequence;
    DLPageItem item(frame);
    item.SetTagObjectType(objectType);
    item.SetTagObjectId(objectId);
    item.SetTagIndex(nodeId);
    item.SetTagName(Name(node));

    auto* graphic = const_cast<DOMElement*>(FirstGraphic(node));
    if (graphic == nullptr) {
        DOMDocument* document = node->getOwnerDocument();
        if (document == nullptr)
            return;
        graphic = document->createElement(TwUCSConv("GRAPHIC").GetText());
        // With no first child, insertBefore appends, so an empty node works too.
        node->insertBefore(graphic, node->getFirstChild());
    }
    // A graphic related to another node is tagged with that node's id instead of its own; 0 means
    // that there is no relation.
    const int32_t related = DLXMLContent::GetRelatedNodeId(graphic);
    if (related != 0)
        item.SetTagIndex(related);
    const int32_t binaryId = StrictId(graphic, "binaryId");
    item.SetBinaryId(binaryId);
    std::wstring preview = TwGetStringAttribute(graphic, "preview");
    if (preview.empty())
        preview = item.GetPreviewName();

    OxPageItem frameItem(frame);
    // A failed download leaves the frame's content as it was, but the attributes at the end are
    // still written.
    if (binaryId != 0) {
        const std::wstring path = DownloadBinary(binaryId);
        if (!path.empty()) {
            if (!frameItem.PlaceFile(path, false, false))
                ThrowPlacing(path);
            ApplyPreviewMatrix(frame, graphic, false);
        }
    } else if (fFromPackage) {
        // Has to come before the extraction, which reads the name back from the frame.
        item.SetPreviewName(preview);
        const std::wstring path = ExtractPreviewFile(frame);
        // Unlike a binary, a package preview that cannot be placed does not stop the update. The
        // error code is cleared below for the commands that follow.
        if (!path.empty() && frameItem.PlaceFile(path, true, false))
            ApplyPreviewMatrix(frame, graphic, true);
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    } else if (frameItem.IsGraphicFrame()) {
        // The content names no image and there is no package, so a picture left from before is
        // removed.
        frameItem.ClearGraphicContent();
    }

    // Outside an inline the name follows from the ids and stays the same from one update to the
    // next: type 6, object 120, node 15 give prev_6_120_15.png. It uses the node's own id even
    // where the tag took the related one.
    if (frameItem.IsInFrame())
        preview = InlinePreviewName(preview);
    else
        preview = L"prev_" + std::to_wstring(objectType) + L"_" + std::to_wstring(objectId) + L"_" +
                  std::to_wstring(nodeId) + L".png";
    // "src" names the file linked to the placed content; empty when the
    // frame holds none.
    InterfacePtr<IHierarchy> hierarchy(frame, IID_IHIERARCHY);
    IDFile file;
    Utils<ILinkFileUtils> links;
    // The frame must have exactly one child for the link to be unambiguous. The tests run from
    // left to right, so the child is not read without a hierarchy.
    const bool linked = hierarchy && hierarchy->GetChildCount() == 1 && links &&
                        links->GetFileOfLink(UIDRef(frame.GetDataBase(), hierarchy->GetChildUID(0)), file);
    SetAttribute(graphic, "src", linked ? L"file://" + file.GrabWString() : std::wstring());
    // The XML and the frame get the same preview name, so that the one can be found from the
    // other.
    SetAttribute(graphic, "preview", preview);
    item.SetPreviewName(preview);
    item.SetHasPreview(true);
    item.SetPreviewChanged(true);
}

// Returns the number of characters added to the text: 1 for a new inline, 0 for a reused one or a
// failure. The caller moves its position by that number, so it has to match the text exactly.
int32_t ArdoContentUpdater::ProcessInlineItem(const DOMElement* graphic, ITextModel* text,
                                              const std::wstring& previewName, double width, double height,
                                              int32_t index, int32_t relatedNodeId, UID reused, int32_t binaryId)
{
    ArdoItemCheckSuspendedScope suspension;
    IDataBase* db = ::GetDataBase(text);
    UIDRef frame;
    int32_t result = 0;
    bool fit = false;
    if (reused != kInvalidUID) {
        // The inline object is just the holder; the frame to fill is its first child.
        InterfacePtr<IHierarchy> holder(db, reused, IID_IHIERARCHY);
        if (!holder || holder->GetChildCount() == 0)
            return 0;
        frame = UIDRef(db, holder->GetChildUID(0));
    } else {
        // A frame inside a new inline object, then its anchor in the text.
        db->BeginTransaction();
        const UID holder = db->NewUID(kInlineBoss);
        InterfacePtr<IOwnedItem> owned(db, holder, IID_IOWNEDITEM);
        InterfacePtr<IAnchoredObjectData> placing(db, holder, IID_IANCHOREDOBJECTDATA);
        if (owned)
            owned->SetTextModelUID(::GetUID(text));
        if (placing)
            placing->SetPosition(IAnchoredObjectData::kInline);
        db->EndTransaction();
        Utils<IRectFrameUtils> frames;
        InterfacePtr<ITextModelCmds> commands(text, IID_ITEXTMODELCMDS);
        // The frame is made before the anchor is inserted, so the text gets no anchor character
        // without a frame behind it.
        frame = frames ? frames->CreateRectangleFrame(UIDRef(db, holder), PMRect(0, 0, width, height), 2, false, {})
                       : UIDRef::gNull;
        if (frame == UIDRef::gNull || !commands ||
            !Run(commands->InsertOwnedItemCmd(index, kTextChar_ObjectReplacementCharacter, holder))) {
            ErrorUtils::PMSetGlobalErrorCode(kSuccess);
            return 0;
        }
        result = 1;
        // A new frame has no earlier image position, so the image may be fitted to it. A reused
        // one keeps its transform when the content stores no usable matrix.
        fit = true;
    }
    DLPageItem item(frame);
    item.SetBinaryId(binaryId);
    // The inline inherits the entity id and type from the first frame of its story.
    const UIDRef firstFrame = TwGetFirstFrameOfStory(::GetUIDRef(text));
    if (firstFrame != UIDRef::gNull) {
        const DLPageItem first(firstFrame);
        item.SetEiId(first.GetEiIdRaw());
        item.SetEiType(first.GetEiType());
    }
    // Set ahead of PlaceFrameImage, which may look the preview up in the package by this name.
    item.SetPreviewName(InlinePreviewName(previewName));
    if (PlaceFrameImage(frame, binaryId) && graphic != nullptr && Name(graphic) == L"GRAPHIC")
        ApplyPreviewMatrix(frame, graphic, fit);
    // Listeners hear of the frame after its image is in place, and also when there was no image to
    // place.
    if (relatedNodeId != 0)
        TellFramePlaced(frame, relatedNodeId);
    return result;
}

// Makes a frame of the cell's size, fills it and hands it to the cell as its graphic. It adds no
// character to the text, so the caller changes neither position nor count.
void ArdoContentUpdater::ParseTableCellGraphicContent(const DOMElement* graphic, ITextModel* story,
                                                      const std::wstring& previewName, int32_t binaryId)
{
    if (fTables.GetOpenCells().empty() || fTables.GetOpenTables().empty())
        return;
    const OpenCell cell = fTables.GetOpenCells().back();
    IDataBase* db = ::GetDataBase(story);
    InterfacePtr<ITableModel> table(db, cell.table, IID_ITABLEMODEL);
    // In a merged cell just the anchor address carries content. If columns 1 and 2 of row 0 are
    // merged, the address 0, 1 goes on and 0, 2 is left out.
    if (!table || table->GetCellAnchor({cell.row, cell.column}) != GridAddress{cell.row, cell.column})
        return;
    const PMRect bounds = table->GetCellBounds({cell.row, cell.column});
    Utils<IRectFrameUtils> frames;
    const UIDRef firstFrame = TwGetFirstFrameOfStory(::GetUIDRef(story));
    InterfacePtr<IHierarchy> firstHierarchy(firstFrame, IID_IHIERARCHY);
    Utils<ILayerUtils> layers;
    // The new frame needs a parent to be created in, and the layer of the story's first frame
    // serves for that. A story without a frame therefore gets no cell graphic.
    const UID layer = layers && firstHierarchy ? layers->GetSpreadLayerUID(firstHierarchy) : kInvalidUID;
    const UIDRef frame = frames && layer != kInvalidUID
                             ? frames->CreateRectangleFrame(UIDRef(db, layer), bounds, 2, false, {})
                             : UIDRef::gNull;
    if (frame == UIDRef::gNull)
        return;
    // The layer was a temporary parent; the frame is detached because it is to belong to the cell.
    Utils<IHierarchyUtils>()->RemoveFromHierarchy(frame);
    DLPageItem item(frame);
    item.SetBinaryId(binaryId);
    if (firstFrame != UIDRef::gNull) {
        const DLPageItem first(firstFrame);
        item.SetEiId(first.GetEiIdRaw());
        item.SetEiType(first.GetEiType());
    }
    item.SetPreviewName(InlinePreviewName(previewName));
    PlaceFrameImage(frame, binaryId);
    // The frame is new, so without a stored matrix the image is fitted to the cell's bounds.
    ApplyPreviewMatrix(frame, graphic, true);
    InterfacePtr<ITableCommands> commands(table, IID_ITABLECOMMANDS);
    // Comes last, so the cell receives a frame that already has its image and its tags.
    if (commands)
        Done(commands->SetCellGraphic({cell.row, cell.column}, frame.GetUID()));
}
