/*
 * Builds typed items out of server records, refreshes them, and gives single item types their
 * derived names, comparisons and clean-up. FromServerItem finds the record's type code in
 * kItemClasses, answers the cached item if there is one, and otherwise runs the class's
 * constructor and adds the result to the cache. Constructor and UpdateFromServer both end in Read,
 * which runs the class's field table in order, one closure after another writing into the item. A
 * closure for a related record calls FromServerItem again, so one read can make further items; a
 * per-thread counter bounds that recursion.
 */
#include "ArdoItemTypes.h"

#include "ArdoCEManager.h"
#include "ArdoGlobalData.h"
#include "ArdoLoginData.h"
#include "DLRepositorioLocal.h"
#include "TwDateUtils.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <cwctype>
#include <functional>
#include <iomanip>
#include <sstream>

namespace {

// Reading a record ------------------------------------------------------------------------

// What one field of a record is read into: the item's name and text, its
// aux data and channels, or one of the class's values.
template <class Values>
struct Target {
    // Read, a member of the item class, hands out its name, text and values by reference here, so
    // that the closures of this namespace can write them without being members themselves. The
    // references are good just for the one ReadFields call.
    ArdoItem& item;
    std::wstring& name;
    std::wstring& text;
    Values& values;
};

// A closure captures member pointers and conversions but no item, which is why a single table can
// serve every item of its class.
template <class Values, class Record>
using Field = std::function<void(Target<Values>&, const Record&)>;
// The order of the entries is the order in which they run. It matters where an entry reads a value
// that an earlier one has written, as the last entry of the page table does.
template <class Values, class Record>
using FieldTable = std::vector<Field<Values, Record>>;

// Member and Got are deduced separately, so a getter may return a type other than the member's, as
// long as it can be assigned to it. The member pointer fixes Values and the getter fixes Record,
// so calls need no template arguments.
template <class Values, class Record, class Member, class Got>
Field<Values, Record> Value(Member Values::*member, Got (Record::*getter)() const)
{
    // The pointers are captured by copy because the closure lives on in a static table long after
    // this function has returned.
    return [=](Target<Values>& target, const Record& record) { target.values.*member = (record.*getter)(); };
}

// A value converted as it is read.
template <class Values, class Record, class Member, class Got, class Convert>
Field<Values, Record> Value(Member Values::*member, Got (Record::*getter)() const, Convert convert)
{
    // The lambda is not mutable, so `convert` has to be callable as a const object; plain
    // functions such as Thousandths and lambdas without state are.
    return [=](Target<Values>& target, const Record& record) {
        target.values.*member = convert((record.*getter)());
    };
}

// Nothing in the argument tells which Values is meant, so the caller spells it, as in
// Name<Page>(&R::GetName), while Record is deduced from the getter.
template <class Values, class Record>
Field<Values, Record> Name(std::wstring (Record::*getter)() const)
{
    return [=](Target<Values>& target, const Record& record) { target.name = (record.*getter)(); };
}

// A class whose table has no Text entry keeps whatever its text already was when a record is read.
template <class Values, class Record>
Field<Values, Record> Text(std::wstring (Record::*getter)() const)
{
    return [=](Target<Values>& target, const Record& record) { target.text = (record.*getter)(); };
}

// Neither template argument can be deduced from a bare field number, so both are spelled at the
// call. The number indexes the record's array directly, bypassing the named getters.
template <class Values, class Record>
Field<Values, Record> AuxData(uint64_t field)
{
    return [=](Target<Values>& target, const Record& record) { target.item.SetAuxData(record.GetArrayField(field)); };
}

template <class Values, class Record>
Field<Values, Record> Channels(uint64_t field)
{
    return [=](Target<Values>& target, const Record& record) { target.item.SetChannels(record.GetArrayField(field)); };
}

// How deep related records are followed: a reply's shared records may
// nest a record in itself.
constexpr int kMaxRelatedDepth = 8;
// Counts the related records being followed on this thread at the moment. Being thread-local, it
// needs no lock, and a deep read on one thread does not use up the depth of another.
thread_local int gRelatedDepth = 0;

// The nested object record becomes the related item (no refresh); the old
// one is released first. An item is never its own related item (it would
// hold itself forever).
template <class Values, class Record>
Field<Values, Record> Related(ArdoRelatedItem Values::*member, std::unique_ptr<SOBase> (Record::*getter)() const)
{
    // The slot is emptied before anything else, so a refresh whose record has no parent leaves no
    // stale one behind. An item read at depth 0 gets its related item at depth 1, and so on; an
    // item read at depth 8 is still made, but its own slot stays empty.
    return [=](Target<Values>& target, const Record& record) {
        ArdoRelatedItem& slot = target.values.*member;
        slot.Reset(nullptr);
        std::unique_ptr<SOBase> nested = (record.*getter)();
        if (nested == nullptr || gRelatedDepth >= kMaxRelatedDepth)
            return;
        // The counter is raised just around the nested call and must come down on both ways out.
        // If an exception skipped the decrement, the thread would lose one level for good, and
        // after eight such losses no related item would be loaded on it.
        ++gRelatedDepth;
        ArdoItem* related = nullptr;
        try {
            // Passing true takes a cached item as it stands. Refreshing it here would run its
            // whole table again, its own related record included, for each item that points to it.
            // An unknown type code gives null, which leaves the slot empty.
            related = ArdoItem::FromServerItem(*nested, true);
        } catch (...) {
            --gRelatedDepth;
            throw;
        }
        --gRelatedDepth;
        // The item can meet itself on a refresh, when it is already in the cache under its id and
        // type. The reference that came with the result is then given back; otherwise the slot
        // takes it over, so it is not retained a second time.
        if (related == &target.item)
            related->Release();
        else
            slot.Reset(related);
    };
}

// A list of records, rebuilt in record order, each element made by `make`.
template <class Values, class Record, class Container, class Element, class Make>
Field<Values, Record> List(Container Values::*member, int (Record::*count)() const,
                           bool (Record::*get)(int, Element&) const, Make make)
{
    // Clearing first makes a refresh replace the list instead of adding to it. An index whose
    // getter fails is skipped, so the list can be shorter than the count. Inserting at the end
    // with a position is a call that both vectors and ordered sets accept, so Container may be
    // either.
    return [=](Target<Values>& target, const Record& record) {
        Container& list = target.values.*member;
        list.clear();
        for (int i = 0; i < (record.*count)(); ++i) {
            Element element;
            if ((record.*get)(i, element))
                list.insert(list.end(), make(element));
        }
    };
}

// Converts while reading, so that the values hold the item's own PageStageInfo and do not depend
// on the record type.
template <class Values, class Record>
Field<Values, Record> PageStages(std::vector<ArdoItem::PageStageInfo> Values::*member,
                                 int (Record::*count)() const, bool (Record::*get)(int, SDPageStageInfo&) const)
{
    return List(member, count, get, [](const SDPageStageInfo& info) {
        return ArdoItem::PageStageInfo(info.GetStageId(), info.GetPageCount());
    });
}

// Values and Record are deduced from the table, which lets Read pass the target as a braced list.
// If a field throws, the fields before it keep their new values and those after it their old ones.
template <class Values, class Record>
void ReadFields(const FieldTable<Values, Record>& table, Target<Values> target, const Record& record)
{
    for (const auto& field : table)
        field(target, record);
}

// The tables, in each class's declaration order ------------------------------------------------

using Publication = ArdoItemPublication::Values;
const FieldTable<Publication, SOPublication>& PublicationFields()
{
    using R = SOPublication;
    // Built at the first call, under the language's thread-safe initialisation of local statics,
    // and then just read; the tables below work the same way. Member and getter names need not
    // agree: ceId comes from GetIntField3 here but from GetCEId in the next table, so check the
    // pair before copying a line.
    static const FieldTable<Publication, R> table = {
        Name<Publication>(&R::GetName),
        Value(&Publication::ceId, &R::GetIntField3),
        Value(&Publication::intField5, &R::GetIntField5),
        Value(&Publication::stylesDoc, &R::GetDocStylesName),
        Value(&Publication::shortName, &R::GetShortName),
    };
    return table;
}

using InstanceGroup = ArdoItemInstanceGroup::Values;
const FieldTable<InstanceGroup, SOInstanceGroup>& InstanceGroupFields()
{
    using R = SOInstanceGroup;
    // The last entry follows the parent record, so reading a group can also make the parent's item
    // or pick it up from the cache.
    static const FieldTable<InstanceGroup, R> table = {
        Name<InstanceGroup>(&R::GetName),
        Value(&InstanceGroup::isTemplate, &R::GetIsTemplate),
        Value(&InstanceGroup::stageId, &R::GetStage),
        Value(&InstanceGroup::wantedInitialDate, &R::GetWIDate),
        Value(&InstanceGroup::wantedFinalDate, &R::GetWFDate),
        Value(&InstanceGroup::intField3, &R::GetGroupContextB),
        Value(&InstanceGroup::stringField12, &R::GetStringField12),
        Value(&InstanceGroup::intField13, &R::GetIntField13),
        Value(&InstanceGroup::ceId, &R::GetCEId),
        Value(&InstanceGroup::copyNumber, &R::GetCopyNumber),
        Value(&InstanceGroup::manualNumeration, &R::GetManualNumeration),
        Value(&InstanceGroup::intField17, &R::GetIntField17),
        Value(&InstanceGroup::stylesDoc, &R::GetDocStylesName),
        Related(&InstanceGroup::related, &R::GetParent),
    };
    return table;
}

using PubInstance = ArdoItemPubInstance::Values;
const FieldTable<PubInstance, SOPubInstance>& PubInstanceFields()
{
    using R = SOPubInstance;
    // Of GetUseNumFolio just the low byte is kept: 0x101 reads as 1 and 0x100 as 0. Fields 16 and
    // 27 are taken straight from the record's array and have to match its layout, since no getter
    // name guards them.
    static const FieldTable<PubInstance, R> table = {
        Name<PubInstance>(&R::GetName),
        Text<PubInstance>(&R::GetObservations),
        Value(&PubInstance::stageId, &R::GetStage),
        Value(&PubInstance::ceId, &R::GetCEId),
        Value(&PubInstance::intField3, &R::GetIntField3),
        Value(&PubInstance::intField8, &R::GetGroupContextB),
        Value(&PubInstance::identityCode, &R::GetIdentityCode),
        Value(&PubInstance::intField11, &R::GetIntField11),
        Value(&PubInstance::schemaId, &R::GetSchemaId),
        Value(&PubInstance::intField14, &R::GetIntField14),
        Value(&PubInstance::intField12, &R::GetIntField12),
        AuxData<PubInstance, R>(16),
        Value(&PubInstance::flatPlanType, &R::GetFlatPlan),
        Value(&PubInstance::generatorDocNames, &R::GetGeneratorDocName),
        Value(&PubInstance::generatorPdfNames, &R::GetGeneratorPdfName),
        Value(&PubInstance::intField20, &R::GetIntField20),
        Value(&PubInstance::stylesDoc, &R::GetDocStylesName),
        Value(&PubInstance::intField21, &R::GetIntField21),
        Value(&PubInstance::closedDate, &R::GetClosedDate),
        Value(&PubInstance::closedBy, &R::GetClosedBy),
        Value(&PubInstance::trackChanges, &R::GetTrackChanges),
        Value(&PubInstance::notifyPublicity, &R::GetSendPublicityNotify),
        Value(&PubInstance::price, &R::GetPrice),
        Value(&PubInstance::useNumFolio, &R::GetUseNumFolio, [](int value) { return value & 0xFF; }),
        Value(&PubInstance::lastPageBeforeFirst, &R::GetLastPageBeforeFirst),
        Value(&PubInstance::dummyLayout, &R::GetDummyLayoutId),
        PageStages(&PubInstance::pageStages, &R::GetPageStageInfoCount, &R::GetPageStageInfo),
        Channels<PubInstance, R>(27),
        Related(&PubInstance::related, &R::GetParent),
    };
    return table;
}

using ObjFunc = ArdoItemObjFunc::Values;
const FieldTable<ObjFunc, SOObjFuncReal>& ObjFuncFields()
{
    using R = SOObjFuncReal;
    // The classText entry also supplies the type name: GetTypeName of this class returns it in
    // place of a fixed label, so two function objects may show different type names.
    static const FieldTable<ObjFunc, R> table = {
        Name<ObjFunc>(&R::GetName),
        Text<ObjFunc>(&R::GetObservations),
        Value(&ObjFunc::objFuncType, &R::GetIntField3),
        Value(&ObjFunc::colour, &R::GetColor),
        Value(&ObjFunc::intField7, &R::GetIntField7),
        Value(&ObjFunc::reorderContextId, &R::GetIntField9),
        Value(&ObjFunc::stageId, &R::GetStage),
        Value(&ObjFunc::intField16, &R::GetIntField16),
        Value(&ObjFunc::ceId, &R::GetCEId),
        Value(&ObjFunc::intField11, &R::GetGroupContextB),
        Value(&ObjFunc::intField14, &R::GetIntField14),
        Value(&ObjFunc::classId, &R::GetClassId),
        Value(&ObjFunc::schemaId, &R::GetSchemaId),
        Value(&ObjFunc::intField19, &R::GetIntField19),
        Value(&ObjFunc::contentsSequence, &R::GetContentsSequence),
        Value(&ObjFunc::trackChanges, &R::GetTrackChanges),
        Value(&ObjFunc::intField32, &R::GetIntField32),
        Value(&ObjFunc::intField33, &R::GetIntField33),
        Value(&ObjFunc::dateTimeField34, &R::GetDateTimeField34),
        Value(&ObjFunc::stringField21, &R::GetInstPubName),
        Value(&ObjFunc::stringField22, &R::GetStringField22),
        Value(&ObjFunc::classText, &R::GetStringField31),
        Value(&ObjFunc::stringField27, &R::GetDocStylesName),
        Value(&ObjFunc::intField26, &R::GetIntField26),
        Related(&ObjFunc::related, &R::GetParent),
        AuxData<ObjFunc, R>(25),
        PageStages(&ObjFunc::pageStages, &R::GetPageStageInfoCount, &R::GetPageStageInfo),
        Channels<ObjFunc, R>(30),
    };
    return table;
}

// Gutters travel in thousandths; a page without colour is white.
double Thousandths(int value) { return value / 1000.0; }
// The conversion is one-way: a record's 0 is stored as 0xFFFFFF, so the values cannot tell "no
// colour" from an explicit white. Other colours pass unchanged.
int PageColour(int colour) { return colour == 0 ? 0xFFFFFF : colour; }

using Page = ArdoItemPage::Values;
const FieldTable<Page, SOPage>& PageFields()
{
    using R = SOPage;
    // The closing entry overwrites the name that the first one took from the record, so page
    // number 12 gives the name "12". It has to stay behind the pageNumber entry; placed earlier,
    // it would use the number from the previous read. The gutter conversion turns 12500 into 12.5.
    static const FieldTable<Page, R> table = {
        Name<Page>(&R::GetName),
        Text<Page>(&R::GetObservations),
        Value(&Page::pageNumber, &R::GetNumFolio),
        Value(&Page::numberOfInks, &R::GetNumInks),
        Value(&Page::documentId, &R::GetDocumentId),
        Value(&Page::documentVersion, &R::GetDocumentVersion),
        Value(&Page::pagesInDoc, &R::GetNumPagDoc),
        Value(&Page::columns, &R::GetHModules),
        Value(&Page::rows, &R::GetVModules),
        Value(&Page::templateId, &R::GetTemplateId),
        Value(&Page::intField9, &R::GetIntField9),
        Value(&Page::horizontalGutter, &R::GetHGutter, Thousandths),
        Value(&Page::verticalGutter, &R::GetVGutter, Thousandths),
        Value(&Page::stageId, &R::GetStage),
        Value(&Page::colour, &R::GetIntField31, PageColour),
        Value(&Page::intField10, &R::GetIntField10),
        Value(&Page::intField14, &R::GetIntField14),
        Value(&Page::intField33, &R::GetIntField33),
        Value(&Page::lastCheckInDate, &R::GetLastCheckinDate),
        Value(&Page::boolField41, &R::GetBoolField41),
        Value(&Page::reorderContextId, &R::GetIntField5),
        Value(&Page::intField11, &R::GetGroupContextB),
        Value(&Page::ceId, &R::GetCEId),
        Value(&Page::boolField15, &R::GetBoolField15),
        Value(&Page::pubInstanceName, &R::GetInstPubName),
        Value(&Page::documentListName, &R::GetDocumentListName),
        Value(&Page::layoutCheckedOutBy, &R::GetLayoutCheckedOutBy),
        Value(&Page::contentCheckedOutBy, &R::GetContentCheckedOutBy),
        Value(&Page::folioData, &R::GetFolio),
        Value(&Page::templateText, &R::GetTemplateName),
        Value(&Page::documentName, &R::GetDocumentName),
        Related(&Page::parent, &R::GetParent),
        Value(&Page::inDesignNumber, &R::GetInDesignNumber),
        Value(&Page::pdfValid, &R::GetPDFValid),
        Value(&Page::intField43, &R::GetIntField43),
        List(&Page::objFuncs, &R::GetObjfuncPageCount, &R::GetObjfuncPage,
             [](const SDObjfuncPage& record) { return record.GetObjFuncId(); }),
        Value(&Page::intField42, &R::GetIntField42),
        AuxData<Page, R>(37),
        Channels<Page, R>(38),
        // A page is named by its number.
        [](Target<Page>& target, const R&) { target.name = std::to_wstring(target.values.pageNumber); },
    };
    return table;
}

using Ei = ArdoItemEi::Values;
const FieldTable<Ei, SOInfEntity>& EiFields()
{
    using R = SOInfEntity;
    // The objFuncs list keeps the function objects' ids alone and drops the rest of each relation
    // record. Nothing here calls Related, so reading such an item makes no further items.
    static const FieldTable<Ei, R> table = {
        Name<Ei>(&R::GetName),
        Text<Ei>(&R::GetObservations),
        Value(&Ei::eiTypeId, &R::GetEntityClassId),
        Value(&Ei::stageId, &R::GetStage),
        Value(&Ei::intField6, &R::GetIntField6),
        Value(&Ei::reorderContextId, &R::GetIntField7),
        Value(&Ei::intField9, &R::GetIntField9),
        Value(&Ei::intField10, &R::GetGroupContextB),
        Value(&Ei::ceId, &R::GetCEId),
        Value(&Ei::intField12, &R::GetIntField12),
        Value(&Ei::lastCheckInDate, &R::GetLastCheckinDate),
        Value(&Ei::intField13, &R::GetIntField13),
        Value(&Ei::creationDate, &R::GetCreationDate),
        Value(&Ei::pubInstanceName, &R::GetInstPubName),
        Value(&Ei::stringField15, &R::GetStringField15),
        Value(&Ei::checkedOutBy, &R::GetCheckedOutBy),
        Value(&Ei::createdBy, &R::GetCreatedBy),
        Value(&Ei::schemaId, &R::GetSchemaId),
        Value(&Ei::intField23, &R::GetIntField23),
        Value(&Ei::contentsSequence, &R::GetContentsSequence),
        Value(&Ei::isTemplate, &R::GetIsTemplate),
        Value(&Ei::intField5, &R::GetIntField5),
        Value(&Ei::intField29, &R::GetIntField29),
        List(&Ei::objFuncs, &R::GetObjfuncEiCount, &R::GetObjfuncEi,
             [](const SDObjfuncEi& record) { return record.GetObjFuncId(); }),
        Value(&Ei::intField21, &R::GetIntField21),
        Value(&Ei::intField30, &R::GetIntField30),
        Value(&Ei::intField31, &R::GetIntField31),
        Value(&Ei::intField32, &R::GetIntField32),
        Value(&Ei::intField33, &R::GetIntField33),
        Value(&Ei::intField34, &R::GetIntField34),
        Value(&Ei::stringField35, &R::GetContentCheckedOutBy),
        Value(&Ei::intField36, &R::GetIntField36),
        Value(&Ei::intField37, &R::GetInDesignPage),
        AuxData<Ei, R>(27),
        Channels<Ei, R>(28),
    };
    return table;
}

using Document = ArdoItemDocument::Values;
const FieldTable<Document, SODocument>& DocumentFields()
{
    using R = SODocument;
    // previewFileName is more than display data: the destructor uses it to find the local preview
    // file to delete. Pointing this entry at another getter would change which file is removed.
    static const FieldTable<Document, R> table = {
        Name<Document>(&R::GetName),
        Value(&Document::version, &R::GetVersion),
        Value(&Document::checkedOut, &R::GetCheckedOut),
        Value(&Document::previewFileName, &R::GetStringField9),
        AuxData<Document, R>(8),
    };
    return table;
}

using Library = ArdoItemLibrary::Values;
const FieldTable<Library, SOLibrary>& LibraryFields()
{
    using R = SOLibrary;
    // checkedOutBy is a user id here; GetCheckedOutByName turns it into a name when asked, so the
    // name is not stored with the item.
    static const FieldTable<Library, R> table = {
        Name<Library>(&R::GetName),
        Value(&Library::version, &R::GetVersion),
        Value(&Library::checkedOutBy, &R::GetCheckedOutById),
        AuxData<Library, R>(8),
    };
    return table;
}

using Publicity = ArdoItemPublicity::Values;
const FieldTable<Publicity, SOPublicity>& PublicityFields()
{
    using R = SOPublicity;
    // There is no Name entry, so a read leaves the item's name as it was. The custom fields are
    // copied with their kind, because CompareFieldValues later picks its way of comparing by it.
    static const FieldTable<Publicity, R> table = {
        Text<Publicity>(&R::GetObservations),
        Value(&Publicity::ceId, &R::GetIntField15),
        Value(&Publicity::intField3, &R::GetIntField3),
        Value(&Publicity::code, &R::GetCode),
        Value(&Publicity::horizontalUnit, &R::GetHUnit),
        Value(&Publicity::width, &R::GetWidth),
        Value(&Publicity::verticalUnit, &R::GetVUnit),
        Value(&Publicity::height, &R::GetHeight),
        Value(&Publicity::file, &R::GetFile),
        Value(&Publicity::folio, &R::GetFolio),
        Value(&Publicity::colour, &R::GetColor),
        Value(&Publicity::oddEven, &R::GetOddEven),
        Value(&Publicity::intField16, &R::GetIntField16),
        List(&Publicity::fields, &R::GetPubFieldCount, &R::GetPubField, [](const SDPubField& record) {
            // The values are given by position, so their order has to follow that of PubField:
            // name, id, kind, value.
            return ArdoItemPublicity::PubField{record.GetName(), record.GetFieldId(), record.GetKind(),
                                               record.GetValue()};
        }),
    };
    return table;
}

using Task = ArdoItemTask::Values;
const FieldTable<Task, SOTask>& TaskFields()
{
    using R = SOTask;
    // Two pairs of dates are easily swapped: the wanted ones come from GetInitialDate and
    // GetFinalDate, the actual ones from the GetReal getters. Both receivers, user and department,
    // are stored as read; GetReceptorName chooses between them.
    static const FieldTable<Task, R> table = {
        Name<Task>(&R::GetName),
        Text<Task>(&R::GetObservations),
        Value(&Task::stringField8, &R::GetStringField8),
        Value(&Task::intField3, &R::GetIntField3),
        Value(&Task::receptorUserId, &R::GetReceiverUserId),
        Value(&Task::receptorDepartmentId, &R::GetOtherReceiverId),
        Value(&Task::assignerUserId, &R::GetAssignerId),
        Value(&Task::wantedInitialDate, &R::GetInitialDate),
        Value(&Task::wantedFinalDate, &R::GetFinalDate),
        Value(&Task::initialDate, &R::GetRealInitialDate),
        Value(&Task::finalDate, &R::GetRealFinalDate),
        Value(&Task::assignationDate, &R::GetAssignationDate),
        Value(&Task::receptionDate, &R::GetReceptionDate),
        Value(&Task::confirmationDate, &R::GetConfirmationDate),
        Value(&Task::responseDate, &R::GetResponseDate),
        Value(&Task::receptorDepartmentName, &R::GetOtherReceiverName),
        Value(&Task::assignerName, &R::GetAssignerName),
        Value(&Task::receptorUserName, &R::GetReceiverName),
        Value(&Task::realizationPercent, &R::GetRealizationPercent),
        Value(&Task::intField14, &R::GetIntField14),
        Value(&Task::intField15, &R::GetIntField15),
        Value(&Task::nameText, &R::GetNameText),
        Value(&Task::generator, &R::GetGeneratorId),
        Value(&Task::isObsolete, &R::GetObsolete),
        Value(&Task::state, &R::GetAccepted),
        Value(&Task::intField27, &R::GetIntField27),
        Value(&Task::intField28, &R::GetIntField28),
        Value(&Task::identityCode, &R::GetIdentityCode),
    };
    return table;
}

using User = ArdoItemUser::Values;
const FieldTable<User, SOUser>& UserFields()
{
    using R = SOUser;
    // The item's name is the full name; the login is kept apart as a value of its own.
    static const FieldTable<User, R> table = {
        Name<User>(&R::GetFullName),
        Value(&User::login, &R::GetLogin),
    };
    return table;
}

using Department = ArdoItemDepartment::Values;
const FieldTable<Department, SODepartment>& DepartmentFields()
{
    static const FieldTable<Department, SODepartment> table = {Name<Department>(&SODepartment::GetName)};
    return table;
}

using Binary = ArdoItemBinary::Values;
const FieldTable<Binary, SOBinaries>& BinaryFields()
{
    using R = SOBinaries;
    static const FieldTable<Binary, R> table = {
        Name<Binary>(&R::GetName),
        Value(&Binary::intField4, &R::GetIntField4),
        Value(&Binary::checkedOutBy, &R::GetCheckedOutBy),
        Value(&Binary::fileName, &R::GetFileName),
        Value(&Binary::thumbnail1, &R::GetStringField9),
        Value(&Binary::thumbnail2, &R::GetStringField10),
        Value(&Binary::fileTypeName, &R::GetFileTypeName),
        Value(&Binary::stageId, &R::GetStage),
        Value(&Binary::fileTypeId, &R::GetFileTypeId),
        AuxData<Binary, R>(7),
    };
    return table;
}

using Sketch = ArdoItemSketch::Values;
const FieldTable<Sketch, SOSketches>& SketchFields()
{
    using R = SOSketches;
    // The last entry passes the whole record on to the module manager, which rebuilds its modules
    // from it. It goes through `modules` without a check, so Values must already hold a manager
    // when a record is read.
    static const FieldTable<Sketch, R> table = {
        Name<Sketch>(&R::GetName),
        Value(&Sketch::ownerId, &R::GetOwnerId),
        Value(&Sketch::ownerName, &R::GetOwnerName),
        [](Target<Sketch>& target, const R& record) { target.values.modules->Load(record); },
    };
    return table;
}

// The classes by type code, with the label each type is shown under.
struct ItemClass {
    // Matched against a record's object type and, together with the record's id, the key under
    // which the item is cached.
    int code;
    // The untranslated text; Label translates it at each call. Null marks a class that names
    // itself.
    const wchar_t* label;
    // Makes an item from a record without checking the record's type, so the entry has to be
    // chosen by that type first.
    ArdoItem* (*make)(const SOBase& record);
    // Makes an item without a record, for asking the class something when no item is at hand, as
    // TypeName does.
    ArdoItem* (*makeEmpty)();
};

// Taking the code from the class keeps the table and the constructors in step. The lambdas capture
// nothing, so they convert to function pointers, and the spelled return type is needed for that:
// without it they would return Class*, which does not match the pointer types above.
template <class Class>
constexpr ItemClass Entry(const wchar_t* label)
{
    return {Class::kTypeCode, label, [](const SOBase& record) -> ArdoItem* { return new Class(record); },
            []() -> ArdoItem* { return new Class; }};
}

// A type that is not listed here cannot be made: FromServerItem returns null for its records. A
// new class needs an entry here as well as its ARDO_ITEM_COMMON line below.
constexpr ItemClass kItemClasses[] = {
    Entry<ArdoItemPublication>(L"Publication"),
    Entry<ArdoItemInstanceGroup>(L"Instance group"),
    Entry<ArdoItemPubInstance>(L"Publication instance"),
    Entry<ArdoItemObjFunc>(nullptr),  // the function object's own class text
    Entry<ArdoItemPage>(L"Page"),
    Entry<ArdoItemEi>(L"Information entity"),
    Entry<ArdoItemDocument>(L"Document"),
    Entry<ArdoItemLibrary>(L"Library"),
    Entry<ArdoItemPublicity>(L"Advertisement"),
    Entry<ArdoItemTask>(L"Task"),
    Entry<ArdoItemUser>(L"User"),
    Entry<ArdoItemDepartment>(L"Department"),
    Entry<ArdoItemBinary>(L"Binaries"),
    Entry<ArdoItemSketch>(L"Sketch"),
};

// The result points into the static table, so it stays valid for the whole run and must not be
// freed; an unknown code gives null.
const ItemClass* FindClass(int code)
{
    for (const ItemClass& entry : kItemClasses)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// Both an unknown code and a class without a fixed label give an empty text.
std::wstring Label(int code)
{
    const ItemClass* entry = FindClass(code);
    return entry != nullptr && entry->label != nullptr ? TwTranslate(entry->label) : std::wstring();
}

}  // namespace

// Making items ----------------------------------------------------------------------------

ArdoItem* ArdoItem::FromServerItem(const SOBase& record, bool noRefresh)
{
    // The record's own type code decides the class, so callers need not know what they were sent,
    // but they must be ready for null.
    const ItemClass* entry = FindClass(record.GetObjectType());
    if (entry == nullptr)
        return nullptr;
    // Id and type code are looked up together, so a page and a document with the same id remain
    // two items. With noRefresh the cached item comes back unchanged, even if the record is newer.
    if (ArdoItem* cached = ArdoCacheItems::GetInstance().Find(record.GetId(), entry->code)) {
        if (!noRefresh)
            cached->UpdateFromServer(record);
        return cached;
    }
    // The constructor reads the complete record, related items included, before Add runs. While it
    // runs, the new item is therefore not yet in the cache, and a lookup for it from a nested
    // record does not find it through this call.
    ArdoItem* item = entry->make(record);
    ArdoCacheItems::GetInstance().Add(item);
    return item;
}

// GetTypeName is virtual and needs an object, so an empty item is made for the question. It is not
// put in the cache or shared, which is why it can be deleted directly instead of released. For
// function objects the answer is the class text of an empty item.
std::wstring ArdoItem::TypeName(int typeCode)
{
    const ItemClass* entry = FindClass(typeCode);
    if (entry == nullptr)
        return std::wstring();
    std::unique_ptr<ArdoItem> temporary(entry->makeEmpty());
    return temporary->GetTypeName();
}

// Takes over the caller's reference and does not retain. A caller that merely borrows the item has
// to retain it first, or the later release here would drop a reference that belongs to someone
// else. Null empties the slot.
void ArdoRelatedItem::Reset(ArdoItem* item)
{
    if (fItem != nullptr)
        fItem->Release();
    fItem = item;
}

// The caller gets a reference of its own and has to release it. An empty slot gives null, with
// nothing to release.
ArdoItem* ArdoRelatedItem::GetRetained() const
{
    if (fItem != nullptr)
        fItem->Retain();
    return fItem;
}

// What every class has: both constructors (the id is the record's and stays
// the item's), the refresh from a record of its own type, its key and label.
#define ARDO_ITEM_COMMON(Class, Record, table)                                             \
    Class::Class() : ArdoItem(kTypeCode) {}                                                \
    Class::Class(const SOBase& record) : ArdoItem(kTypeCode)                               \
    {                                                                                      \
        fId = record.GetId();                                                              \
        Read(Record(record.GetArray()));                                                   \
    }                                                                                      \
    void Class::UpdateFromServer(const SOBase& record)                                     \
    {                                                                                      \
        if (record.GetObjectType() == kTypeCode)                                           \
            Read(Record(record.GetArray()));                                               \
    }                                                                                      \
    void Class::Read(const Record& record) { ReadFields(table(), {*this, fName, fText, fValues}, record); } \
    const std::string& Class::GetTypeKey() const { return ArdoObjectTypeNames.at(kTypeCode); }
// Kept apart from ARDO_ITEM_COMMON because ArdoItemObjFunc takes the common part but defines
// GetTypeName itself.
#define ARDO_ITEM_LABEL(Class) \
    std::wstring Class::GetTypeName() const { return Label(kTypeCode); }

// Class, record type and table have to belong together. The constructors take the record's type on
// trust from FromServerItem's lookup, whereas UpdateFromServer compares it and silently ignores a
// record of another type. GetTypeKey uses at, so each type code also needs its entry in
// ArdoObjectTypeNames.
ARDO_ITEM_COMMON(ArdoItemPublication, SOPublication, PublicationFields)
ARDO_ITEM_LABEL(ArdoItemPublication)
ARDO_ITEM_COMMON(ArdoItemInstanceGroup, SOInstanceGroup, InstanceGroupFields)
ARDO_ITEM_LABEL(ArdoItemInstanceGroup)
ARDO_ITEM_COMMON(ArdoItemPubInstance, SOPubInstance, PubInstanceFields)
ARDO_ITEM_LABEL(ArdoItemPubInstance)
ARDO_ITEM_COMMON(ArdoItemObjFunc, SOObjFuncReal, ObjFuncFields)
std::wstring ArdoItemObjFunc::GetTypeName() const { return fValues.classText; }
ARDO_ITEM_COMMON(ArdoItemPage, SOPage, PageFields)
ARDO_ITEM_LABEL(ArdoItemPage)
ARDO_ITEM_COMMON(ArdoItemEi, SOInfEntity, EiFields)
ARDO_ITEM_LABEL(ArdoItemEi)
ARDO_ITEM_COMMON(ArdoItemDocument, SODocument, DocumentFields)
ARDO_ITEM_LABEL(ArdoItemDocument)
ARDO_ITEM_COMMON(ArdoItemLibrary, SOLibrary, LibraryFields)
ARDO_ITEM_LABEL(ArdoItemLibrary)
ARDO_ITEM_COMMON(ArdoItemPublicity, SOPublicity, PublicityFields)
ARDO_ITEM_LABEL(ArdoItemPublicity)
ARDO_ITEM_COMMON(ArdoItemTask, SOTask, TaskFields)
ARDO_ITEM_LABEL(ArdoItemTask)
ARDO_ITEM_COMMON(ArdoItemUser, SOUser, UserFields)
ARDO_ITEM_LABEL(ArdoItemUser)
ARDO_ITEM_COMMON(ArdoItemDepartment, SODepartment, DepartmentFields)
ARDO_ITEM_LABEL(ArdoItemDepartment)
ARDO_ITEM_COMMON(ArdoItemBinary, SOBinaries, BinaryFields)
ARDO_ITEM_LABEL(ArdoItemBinary)
ARDO_ITEM_COMMON(ArdoItemSketch, SOSketches, SketchFields)
ARDO_ITEM_LABEL(ArdoItemSketch)

// Behaviour of single types ------------------------------------------------------------------

std::wstring ArdoItemPubInstance::GetStageName() const
{
    // The stage is looked up by ceId and stage id together, so the stage id alone does not
    // identify the name.
    return ArdoCEManager::GetInstance().GetInstPubStageName(fValues.ceId, fValues.stageId);
}

// A checked downcast that relies on the type code instead of run-time type information. Null and
// items of other types give null. No reference is added, so the result is usable just as long as
// the caller's own hold on the item lasts.
ArdoItemPage* ArdoItemPage::FromItem(ArdoItem* item)
{
    return item != nullptr && item->GetType() == kTypeCode ? static_cast<ArdoItemPage*>(item) : nullptr;
}

std::wstring ArdoItemPage::GetDocumentVersionText() const { return std::to_wstring(fValues.documentVersion); }

std::wstring ArdoItemPage::GetParentName() const
{
    // The parent can be absent because the record had none or because the depth limit cut it off;
    // both give an empty name.
    return fValues.parent.Get() != nullptr ? fValues.parent.Get()->GetName() : std::wstring();
}

std::wstring ArdoItemEi::GetEiTypeName() const
{
    // Looked up at each call, so the name follows the global data rather than the moment the item
    // was read. An id without an entry gives an empty name.
    const auto& types = ArdoGlobalData::GetInstance().GetEITypes(false);
    auto found = types.find(fValues.eiTypeId);
    return found != types.end() ? found->second.GetName() : std::wstring();
}

// The preview file lies in the user's local preview folder; only the plain
// file name of the server's text is used, so the text cannot name a file
// elsewhere.
ArdoItemDocument::~ArdoItemDocument()
{
    // The values are still intact in the destructor's body; members are destroyed after it.
    // Without a plain file name the user's folder is not even looked up.
    const std::wstring fileName = TwPlainFileName(fValues.previewFileName);
    if (fileName.empty())
        return;
    // A destructor is noexcept by default, so an exception leaving it would end the program. The
    // folder lookup and the path conversions therefore sit inside the try as well.
    try {
        const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
        const boost::filesystem::path path = TwWidePath(repository.GetPreviewPath()) / TwWidePath(fileName);
        // The overloads with an error code report failure without throwing. A missing file, or a
        // folder of that name, does not count as a regular file and is left alone, and a removal
        // that fails is ignored.
        boost::system::error_code error;
        if (boost::filesystem::is_regular_file(path, error))
            boost::filesystem::remove(path, error);
    } catch (...) {
        // No local folder for this user: there is no preview to remove.
    }
}

std::wstring ArdoItemLibrary::GetCheckedOutByName() const
{
    return ArdoGlobalData::GetInstance().GetUser(fValues.checkedOutBy);
}

bool ArdoItemPublicity::FindField(int fieldId, PubField& field) const
{
    // If several fields carry the same id, the first in record order is found.
    auto found = std::find_if(fValues.fields.begin(), fValues.fields.end(),
                              [fieldId](const PubField& each) { return each.fieldId == fieldId; });
    // On failure `field` keeps what the caller had in it, so the return value must be checked
    // before using it.
    if (found == fValues.fields.end())
        return false;
    field = *found;
    return true;
}

namespace {

// Narrows a difference to int while keeping its sign: 2147483647 minus -1 is 2147483648 and comes
// back as 2147483647. The cast drops fractions, so 0.5 would turn into 0; the callers pass
// differences of whole numbers.
int Clamp(long double value)
{
    return static_cast<int>(std::clamp<long double>(value, INT_MIN, INT_MAX));
}

// Texts in natural order, ignoring case: runs of digits compare by value.
int NaturalCompare(const std::wstring& a, const std::wstring& b)
{
    // The two positions advance separately because equal numbers can differ in length: after
    // "a007" and "a7" they stand at 4 and 2.
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::iswdigit(a[i]) && std::iswdigit(b[j])) {
            // Find where the two digit runs end before comparing, since the number of digits
            // decides first.
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && std::iswdigit(a[endA]))
                ++endA;
            while (endB < b.size() && std::iswdigit(b[endB]))
                ++endB;
            // Skip leading zeros but leave the last digit, so "000" is compared as "0" and not as
            // an empty run.
            size_t startA = i;
            size_t startB = j;
            while (startA + 1 < endA && a[startA] == L'0')
                ++startA;
            while (startB + 1 < endB && b[startB] == L'0')
                ++startB;
            // Without leading zeros the longer run is the larger number: "10" has two digits and
            // goes after "9". No number is built, so runs of any length compare without overflow.
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB ? -1 : 1;
            // With the same number of digits, character order equals numeric order: "12" goes
            // before "15".
            const int digits = a.compare(startA, endA - startA, b, startB, endB - startB);
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            // Runs of the same value count as equal even if written differently, so "007" and "7"
            // tie here and the rest of the texts decides.
            i = endA;
            j = endB;
            continue;
        }
        // Also reached when just one side is at a digit. The order is that of the upper-case
        // character codes, not of a language's alphabet, and the folding follows the C locale in
        // force.
        const wint_t left = std::towupper(a[i]);
        const wint_t right = std::towupper(b[j]);
        if (left != right)
            return left < right ? -1 : 1;
        ++i;
        ++j;
    }
    // Here at least one text is used up without a difference, and the one with characters left
    // goes after: "Page" comes before "Page 2".
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

// A conversion that throws counts as 0, so a malformed value ties with a real zero instead of
// breaking off a sort. Number cannot be deduced and is spelled by the caller.
template <class Number, class Convert>
Number ReadOrZero(const std::wstring& text, Convert convert)
{
    try {
        return convert(text, "C");
    } catch (...) {
        return 0;
    }
}

// A "%Y%m%d" date as seconds since 1970 (0 when it does not read).
long double DateSeconds(const std::wstring& text)
{
    // The classic locale keeps the reading independent of the user's settings. The zeroed date
    // stands at midnight and timegm takes it as UTC, so daylight saving does not shift it:
    // "19700102" gives 86400.
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    std::tm date{};
    stream >> std::get_time(&date, L"%Y%m%d");
    return stream.fail() ? 0 : static_cast<long double>(timegm(&date));
}

}  // namespace

// The sign of the result carries the order; its size means nothing, since differences may be
// clamped and the other kinds give -1, 0 or 1.
int ArdoItemPublicity::CompareFieldValues(const PubField& a, const PubField& b)
{
    // Fields of two kinds go by kind: "equal" across kinds would not be
    // transitive.
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    // Both fields have the same kind from here on, so looking at one of them is enough.
    switch (a.kind) {
    case SOAuxData::kText:
    case SOAuxData::kPath:
        return NaturalCompare(a.value, b.value);
    case SOAuxData::kInteger:
    case SOAuxData::kBoolean:
    case SOAuxData::kColour:
        // The subtraction is done in long double because the difference of two ints may not fit in
        // an int; an overflow could turn the order round.
        return Clamp(static_cast<long double>(ReadOrZero<int>(a.value, TwStringToInt)) -
                     ReadOrZero<int>(b.value, TwStringToInt));
    case SOAuxData::kDecimal: {
        // By sign: a difference truncated to whole numbers would make values
        // less than 1 apart equal, and "equal" not transitive (0.3, 0.9,
        // 1.5).
        const double x = ReadOrZero<double>(a.value, TwStringToDouble);
        const double y = ReadOrZero<double>(b.value, TwStringToDouble);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case SOAuxData::kDate:
        // Dates far apart exceed an int: from 1 January 1900 to 1 January 2000 is 3155673600
        // seconds, which is clamped to 2147483647 and still has the right sign.
        return Clamp(DateSeconds(a.value) - DateSeconds(b.value));
    default:
        // Two fields of a kind not listed above have no order and count as equal.
        return 0;
    }
}

std::wstring ArdoItemTask::GetAssignerName() const
{
    // The id decides whether there is an assigner: with id 0 the name is withheld even if the
    // record carried one.
    return fValues.assignerUserId != 0 ? fValues.assignerName : std::wstring();
}

std::wstring ArdoItemTask::GetReceptorName() const
{
    // A user takes precedence over a department. With user id 5 and department id 3 the user's
    // name is returned, even if it is empty; with user id 0 it is the department's, and with both
    // 0 an empty text.
    if (fValues.receptorUserId != 0)
        return fValues.receptorUserName;
    return fValues.receptorDepartmentId != 0 ? fValues.receptorDepartmentName : std::wstring();
}

std::wstring ArdoItemBinary::GetFileExtension() const
{
    // The path's extension includes its dot: "photo.old.tif" gives ".tif" and the result is "tif".
    // The empty case is returned first because substr(1) on an empty string throws. The case of
    // the letters is kept.
    const std::wstring extension = TwWidePath(fValues.fileName).extension().wstring();
    return extension.empty() ? extension : extension.substr(1);
}

void ArdoItemSketch::ModuleManager::ModulePage::AddPair(int first, int second)
{
    // Sorting after each addition keeps the pairs ordered by second value, then by first, whenever
    // they are read: adding (1,5), (3,2) and (2,2) ends as (2,2), (3,2), (1,5). Equal pairs are
    // kept, not merged.
    fPairs.emplace_back(first, second);
    std::sort(fPairs.begin(), fPairs.end(), [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first);
    });
}

void ArdoItemSketch::ModuleManager::Load(const SOSketches& record)
{
    // Modules are rebuilt from nothing at each load, so references to earlier modules do not
    // survive a refresh.
    fModules.clear();
    for (int i = 0; i < record.GetSketchPageGeometryCount(); ++i) {
        SDSketchPageGeometry geometry;
        if (!record.GetSketchPageGeometry(i, geometry))
            continue;
        // The geometry's page number serves as the module id, so several geometries with the same
        // number feed one module.
        const int moduleId = geometry.GetPageNumber();
        for (int j = 0; j < geometry.GetPairCount(); ++j) {
            int first = 0;
            int second = 0;
            if (!geometry.GetPair(j, first, second))
                continue;
            // The module is looked up for each pair and made at the first pair that can be read,
            // so a geometry without readable pairs leaves no empty module. Looking it up again
            // also avoids holding an iterator across an insertion, which may invalidate it.
            // Modules stand in the order in which they first appear.
            auto module = std::find_if(fModules.begin(), fModules.end(),
                                       [moduleId](const ModulePage& page) { return page.GetModuleId() == moduleId; });
            if (module == fModules.end())
                module = fModules.insert(fModules.end(), ModulePage(moduleId));
            module->AddPair(first, second);
        }
    }
}
