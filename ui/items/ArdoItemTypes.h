/*
 * Turns server records into typed snapshots. A record enters through a constructor or
 * UpdateFromServer, lands in fValues, and comes out through GetValues or the single getters. One
 * macro declares this common part in each class, so a Values struct must stand before the macro
 * line and the record type must already be complete there. Links between items are counted
 * references kept in ArdoRelatedItem, which makes a Values struct holding one impossible to copy
 * or move. Such values have to be filled in place.
 */
#pragma once

// The fourteen item classes, one per server object type. Each keeps the
// values of its type as the server sends them (its Values, in declaration
// order), read from the object record by one table of fields that serves
// both the record constructor and UpdateFromServer. The default
// constructor leaves every value empty (temporary items, never cached).

#include "ArdoItem.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The slot of a related item: holds one reference, released when replaced
// and when the holder goes.
class ArdoRelatedItem {
public:
    // An empty slot is a normal state: Get and GetRetained both answer null until Reset brings an
    // item.
    ArdoRelatedItem() = default;
    // Going through Reset keeps the release in one place; passing null gives back the held
    // reference and takes no new one.
    ~ArdoRelatedItem() { Reset(nullptr); }
    // Two slots with the same pointer would each release a reference that was taken only once.
    // Deleting the copy also leaves the class without a move, so moving a slot is refused as well.
    ArdoRelatedItem(const ArdoRelatedItem&) = delete;
    ArdoRelatedItem& operator=(const ArdoRelatedItem&) = delete;

    // Takes over the caller's reference.
    void Reset(ArdoItem* item);
    // Borrowed: the pointer carries no reference of its own and can dangle after the next Reset or
    // the slot's end. Use GetRetained to keep the item longer.
    ArdoItem* Get() const { return fItem; }
    // The item with one more reference for the caller, or null.
    ArdoItem* GetRetained() const;

private:
    // When not null, one reference to the item belongs to this slot, whoever else holds the item.
    ArdoItem* fItem = nullptr;
};

// Declarations every item class has.
#define ARDO_ITEM_CLASS(Class, Record)                          \
public:                                                         \
    static constexpr int kTypeCode = Record::kTypeCode;         \
    Class();                                                    \
    explicit Class(const SOBase& record);                       \
    std::wstring GetTypeName() const override;                  \
    const std::string& GetTypeKey() const override;             \
    void UpdateFromServer(const SOBase& record) override;       \
    const Values& GetValues() const { return fValues; }         \
                                                                \
private:                                                        \
    void Read(const Record& record);                            \
    Values fValues;                                             \
                                                                \
public:

class ArdoItemPublication : public ArdoItem {
public:
    // The macro below names Values in fValues and in the return type of GetValues, and the
    // compiler resolves those names from the top down, so this struct has to come first.
    struct Values {
        int ceId = 0;
        int intField5 = 0;
        std::wstring stylesDoc;
        std::wstring shortName;
    };
    // kTypeCode is taken from the record type at compile time, so class and record cannot disagree
    // about it. The expansion passes through a private section for Read and fValues and ends with
    // public, which is why the getters after it stay reachable.
    ARDO_ITEM_CLASS(ArdoItemPublication, SOPublication)
    int GetCEId() const override { return fValues.ceId; }
    // Answers a copy, so the caller's text stays unchanged when a later UpdateFromServer replaces
    // the values.
    std::wstring GetShortName() const { return fValues.shortName; }
};

// The CE id answered here becomes part of the tab key in ArdoItemsView: groups of CE 3 and CE 5
// end in two lists even though their item type is the same.
class ArdoItemInstanceGroup : public ArdoItem {
public:
    struct Values {
        bool isTemplate = false;
        int stageId = 0;
        // Dates are kept as text, and the empty string stands for no value, as in a temporary
        // item.
        std::string wantedInitialDate;
        std::string wantedFinalDate;
        int intField3 = 0;
        std::wstring stringField12;
        int intField13 = 0;
        int ceId = 0;
        int copyNumber = 0;
        bool manualNumeration = false;
        int intField17 = 0;
        std::wstring stylesDoc;
        // This one member makes the whole struct non-copyable, so take GetValues by reference and
        // set the members of fValues one by one.
        ArdoRelatedItem related;
    };
    ARDO_ITEM_CLASS(ArdoItemInstanceGroup, SOInstanceGroup)
    int GetCEId() const override { return fValues.ceId; }
    // Each call hands out a new reference that the caller must release; two calls need two
    // releases. With no related item it answers null and nothing is owed.
    ArdoItem* GetRelatedItem() const override { return fValues.related.GetRetained(); }
    bool IsManualNumeration() const { return fValues.manualNumeration; }
    std::wstring GetStylesDoc() const { return fValues.stylesDoc; }
};

class ArdoItemPubInstance : public ArdoItem {
public:
    struct Values {
        int stageId = 0;
        int ceId = 0;
        int intField3 = 0;
        int intField8 = 0;
        std::wstring identityCode;
        int intField11 = 0;
        int schemaId = 0;
        int intField14 = 0;
        int intField12 = 0;
        int flatPlanType = 0;
        int generatorDocNames = 0;
        int generatorPdfNames = 0;
        int intField20 = 0;
        std::wstring stylesDoc;
        int intField21 = 0;
        std::string closedDate;
        int closedBy = 0;
        bool trackChanges = false;
        bool notifyPublicity = false;
        double price = 0;
        int useNumFolio = 0;  // a byte: 0 manual, 1 InDesign, 2 order
        bool lastPageBeforeFirst = false;
        int dummyLayout = 0;
        std::vector<ArdoItem::PageStageInfo> pageStages;
        // Released with the item: destroying the instance destroys fValues, whose slot then gives
        // its reference back.
        ArdoRelatedItem related;
    };
    ARDO_ITEM_CLASS(ArdoItemPubInstance, SOPubInstance)
    int GetCEId() const override { return fValues.ceId; }
    // As with the instance group, the caller releases what it gets, and null means there is no
    // related item.
    ArdoItem* GetRelatedItem() const override { return fValues.related.GetRetained(); }
    std::wstring GetIdentityCode() const { return fValues.identityCode; }
    int GetFlatPlanType() const { return fValues.flatPlanType; }
    int GetGeneratorDocNames() const { return fValues.generatorDocNames; }
    int GetGeneratorPdfNames() const { return fValues.generatorPdfNames; }
    std::wstring GetStylesDoc() const { return fValues.stylesDoc; }
    std::string GetClosedDate() const { return fValues.closedDate; }
    int GetClosedBy() const { return fValues.closedBy; }
    bool GetTrackChanges() const { return fValues.trackChanges; }
    bool GetNotifyPublicity() const { return fValues.notifyPublicity; }
    double GetPrice() const { return fValues.price; }
    // A temporary item answers 0, the same as a manual setting, since 0 is also the default.
    int GetUseNumFolio() const { return fValues.useNumFolio; }
    bool GetLastPageBeforeFirst() const { return fValues.lastPageBeforeFirst; }
    int GetDummyLayout() const { return fValues.dummyLayout; }
    // The name of the stage within the item's CE (empty when unknown).
    std::wstring GetStageName() const;
};

// ArdoItemsView casts to this class to read the function-object type, by which it splits these
// items into further tabs.
class ArdoItemObjFunc : public ArdoItem {
public:
    struct Values {
        // Second part of the tab key: objects of types 2 and 6 within one CE go to separate lists.
        int objFuncType = 0;
        int colour = 0;
        int intField7 = 0;
        int reorderContextId = 0;
        int stageId = 0;
        int intField16 = 0;
        int ceId = 0;
        int intField11 = 0;
        int intField14 = 0;
        int classId = 0;
        int schemaId = 0;
        int intField19 = 0;
        int contentsSequence = 0;
        bool trackChanges = false;
        int intField32 = 0;
        int intField33 = 0;
        std::string dateTimeField34;
        std::wstring stringField21;
        std::wstring stringField22;
        std::wstring classText;
        std::wstring stringField27;
        int intField26 = 0;
        ArdoRelatedItem related;
        std::vector<ArdoItem::PageStageInfo> pageStages;
    };
    ARDO_ITEM_CLASS(ArdoItemObjFunc, SOObjFuncReal)
    int GetCEId() const override { return fValues.ceId; }
    ArdoItem* GetRelatedItem() const override { return fValues.related.GetRetained(); }
    int GetObjFuncType() const { return fValues.objFuncType; }
    bool GetTrackChanges() const { return fValues.trackChanges; }
};

class ArdoItemPage : public ArdoItem {
public:
    struct Values {
        int pageNumber = 0;
        int numberOfInks = 0;
        int documentId = 0;
        int documentVersion = 0;
        int pagesInDoc = 0;
        int columns = 0;
        int rows = 0;
        int templateId = 0;
        // GetSideCode answers this value. The default 0 is also a real code, the one that needs
        // the page number to find the side, so 0 alone does not show that the field was left
        // unset.
        int intField9 = 0;
        double horizontalGutter = 0;
        double verticalGutter = 0;
        int stageId = 0;
        int colour = 0;
        int intField10 = 0;
        int intField14 = 0;
        int intField33 = 0;
        std::string lastCheckInDate;
        bool boolField41 = false;
        int reorderContextId = 0;
        int intField11 = 0;
        int ceId = 0;
        bool boolField15 = false;
        std::wstring pubInstanceName;
        std::wstring documentListName;
        std::wstring layoutCheckedOutBy;
        std::wstring contentCheckedOutBy;
        std::wstring folioData;
        std::wstring templateText;
        std::wstring documentName;
        // GetRelatedItem hands out this slot, so code that knows only ArdoItem reaches a page's
        // parent by the same call as other relations.
        ArdoRelatedItem parent;
        int inDesignNumber = 0;
        bool pdfValid = false;
        int intField43 = 0;
        // A set drops repeated ids and iterates in ascending order: 9, 4, 9 is kept as 4, 9.
        std::set<int> objFuncs;
        int intField42 = 0;
    };
    ARDO_ITEM_CLASS(ArdoItemPage, SOPage)
    int GetCEId() const override { return fValues.ceId; }
    // Adds a reference for the caller to release; the page keeps its own, so the parent outlives
    // the page for as long as the caller holds on.
    ArdoItem* GetRelatedItem() const override { return fValues.parent.GetRetained(); }
    // The item itself when it is a page, else null.
    static ArdoItemPage* FromItem(ArdoItem* item);
    std::wstring GetDocumentVersionText() const;
    std::wstring GetParentName() const;
    int GetPagesInDoc() const { return fValues.pagesInDoc; }
    // The page's side in its document (0 by the page number's parity, 1
    // single, 2 left, 3 right), carried in record field 9.
    int GetSideCode() const { return fValues.intField9; }
    int GetColumns() const { return fValues.columns; }
    std::string GetLastCheckInDate() const { return fValues.lastCheckInDate; }
    std::wstring GetLayoutCheckedOutBy() const { return fValues.layoutCheckedOutBy; }
    std::wstring GetContentCheckedOutBy() const { return fValues.contentCheckedOutBy; }
    std::wstring GetFolioData() const { return fValues.folioData; }
    std::wstring GetDocumentName() const { return fValues.documentName; }
    int GetInDesignNumber() const { return fValues.inDesignNumber; }
    bool IsPdfValid() const { return fValues.pdfValid; }
};

class ArdoItemEi : public ArdoItem {
public:
    struct Values {
        int eiTypeId = 0;
        int stageId = 0;
        int intField6 = 0;
        int reorderContextId = 0;
        int intField9 = 0;
        int intField10 = 0;
        int ceId = 0;
        int intField12 = 0;
        std::string lastCheckInDate;
        int intField13 = 0;
        std::string creationDate;
        std::wstring pubInstanceName;
        std::wstring stringField15;
        std::wstring checkedOutBy;
        std::wstring createdBy;
        int schemaId = 0;
        int intField23 = 0;
        int contentsSequence = 0;
        bool isTemplate = false;
        int intField5 = 0;
        int intField29 = 0;
        // Holds bare ids and no references, so an entry does not keep the item it names alive.
        std::set<int> objFuncs;
        int intField21 = 0;
        int intField30 = 0;
        int intField31 = 0;
        int intField32 = 0;
        int intField33 = 0;
        int intField34 = 0;
        std::wstring stringField35;
        int intField36 = 0;
        int intField37 = 0;
    };
    ARDO_ITEM_CLASS(ArdoItemEi, SOInfEntity)
    int GetCEId() const override { return fValues.ceId; }
    bool IsTemplate() const { return fValues.isTemplate; }
    // The name of the entity's type in the server's list (empty when unknown).
    std::wstring GetEiTypeName() const;
};

// The one item class here with a destructor of its own: the end of an item also ends its preview
// file on disk, so its lifetime matters beyond memory.
class ArdoItemDocument : public ArdoItem {
public:
    struct Values {
        int version = 0;
        bool checkedOut = false;
        std::wstring previewFileName;
    };
    ARDO_ITEM_CLASS(ArdoItemDocument, SODocument)
    // Removes the local preview file of the document, when there is one.
    ~ArdoItemDocument() override;
    bool GetCheckedOut() const { return fValues.checkedOut; }
    // The destructor removes the preview file, so keep a reference to the item while using this
    // name.
    std::wstring GetPreviewFileName() const { return fValues.previewFileName; }
    // The template document's file name (its name) and version.
    std::wstring GetFileName() const { return fName; }
    int GetVersion() const { return fValues.version; }
};

class ArdoItemLibrary : public ArdoItem {
public:
    struct Values {
        int version = 0;
        // A user's id, unlike the checkedOutBy texts of entities and binaries; GetCheckedOutByName
        // answers the matching name.
        int checkedOutBy = 0;
    };
    ARDO_ITEM_CLASS(ArdoItemLibrary, SOLibrary)
    // The name of the user who has the library checked out.
    std::wstring GetCheckedOutByName() const;
};

class ArdoItemPublicity : public ArdoItem {
public:
    // One further field of an advertisement.
    struct PubField {
        std::wstring name;
        // The key FindField searches by; the vector does not keep it unique.
        int fieldId = 0;
        // Decides how CompareFieldValues orders two values. Fields whose kinds differ are ordered
        // by kind, whatever their values say.
        int kind = 0;
        // Kept as text for every kind, so a comparison has to interpret it according to kind.
        std::wstring value;
    };
    struct Values {
        int ceId = 0;
        int intField3 = 0;
        std::wstring code;
        int horizontalUnit = 0;
        int width = 0;
        int verticalUnit = 0;
        int height = 0;
        std::wstring file;
        int folio = 0;
        int colour = 0;
        int oddEven = 0;
        int intField16 = 0;
        // Order matters when an id occurs twice: with ids 5, 8, 5 a search for 5 copies the first
        // entry and never reaches the third.
        std::vector<PubField> fields;
    };
    ARDO_ITEM_CLASS(ArdoItemPublicity, SOPublicity)
    int GetType() const override { return kTypeCode; }
    int GetCEId() const override { return fValues.ceId; }
    // Copies the first field with that id; false when there is none.
    bool FindField(int fieldId, PubField& field) const;
    // Orders two field values by their kind's order; fields of different
    // kinds by kind.
    static int CompareFieldValues(const PubField& a, const PubField& b);
};

class ArdoItemTask : public ArdoItem {
public:
    struct Values {
        std::wstring stringField8;
        int intField3 = 0;
        int receptorUserId = 0;
        int receptorDepartmentId = 0;
        int assignerUserId = 0;
        std::string wantedInitialDate;
        std::string wantedFinalDate;
        std::string initialDate;
        std::string finalDate;
        std::string assignationDate;
        std::string receptionDate;
        std::string confirmationDate;
        std::string responseDate;
        std::wstring receptorDepartmentName;
        std::wstring assignerName;
        // Takes precedence in GetReceptorName; the department's name is used only when this one is
        // empty.
        std::wstring receptorUserName;
        int realizationPercent = 0;
        int intField14 = 0;
        int intField15 = 0;
        std::wstring nameText;
        int generator = 0;
        bool isObsolete = false;
        // Starts at -1 because 0 is a real answer: a default of 0 would make a task without a
        // record read as rejected.
        int state = -1;  // 1 accepted, 0 rejected, -1 pending
        int intField27 = 0;
        int intField28 = 0;
        std::wstring identityCode;
    };
    ARDO_ITEM_CLASS(ArdoItemTask, SOTask)
    std::string GetConfirmationDate() const { return fValues.confirmationDate; }
    std::string GetResponseDate() const { return fValues.responseDate; }
    std::wstring GetNameText() const { return fValues.nameText; }
    std::wstring GetAssignerName() const;
    // The receptor user's name, else the receptor department's, else empty.
    std::wstring GetReceptorName() const;
};

class ArdoItemUser : public ArdoItem {
public:
    struct Values {
        std::wstring login;
    };
    ARDO_ITEM_CLASS(ArdoItemUser, SOUser)
    std::wstring GetLogin() const { return fValues.login; }
};

class ArdoItemDepartment : public ArdoItem {
public:
    // Has no members, but the macro still needs the type for fValues and GetValues.
    struct Values {};
    ARDO_ITEM_CLASS(ArdoItemDepartment, SODepartment)
};

class ArdoItemBinary : public ArdoItem {
public:
    struct Values {
        int intField4 = 0;
        std::wstring checkedOutBy;
        std::wstring fileName;
        std::wstring thumbnail1;
        std::wstring thumbnail2;
        std::wstring fileTypeName;
        int stageId = 0;
        // Stored separately from the file name, while GetFileExtension goes by fileName, so the
        // two need not agree.
        int fileTypeId = 0;
    };
    ARDO_ITEM_CLASS(ArdoItemBinary, SOBinaries)
    int GetFileTypeId() const { return fValues.fileTypeId; }
    // The file name's extension without its dot; empty when it has none.
    std::wstring GetFileExtension() const;
};

class ArdoItemSketch : public ArdoItem {
public:
    // The modules of a sketch: per module id, its position pairs sorted by
    // the second value, then the first.
    class ModuleManager {
    public:
        class ModulePage {
        public:
            // The id is set once and has no setter. Being explicit, the constructor keeps a plain
            // int from turning into a page unnoticed.
            explicit ModulePage(int moduleId) : fModuleId(moduleId) {}
            // Declaring the destructor suppresses the implicit move, so when fModules grows, its
            // pages are copied together with their pairs.
            virtual ~ModulePage() = default;
            int GetModuleId() const { return fModuleId; }
            // Refers to the page's own vector; it ends with the page, so copy the pairs to keep
            // them across a Load.
            const std::vector<std::pair<int, int>>& GetPairs() const { return fPairs; }
            void AddPair(int first, int second);

        private:
            int fModuleId = 0;
            // In the documented order the pairs (5,2), (1,3), (4,2) stand as (4,2), (5,2), (1,3):
            // second values first, ties by the first value.
            std::vector<std::pair<int, int>> fPairs;
        };
        virtual ~ModuleManager() = default;
        // Rebuilds the modules from the geometry list of a sketch record.
        void Load(const SOSketches& record);
        // Load rebuilds this vector, so references and iterators into it must not be kept across a
        // call.
        const std::vector<ModulePage>& GetModules() const { return fModules; }

    private:
        std::vector<ModulePage> fModules;
    };
    struct Values {
        int ownerId = 0;
        std::wstring ownerName;
        // Created together with the struct, so even a temporary sketch has a manager, with no
        // modules in it, and readers need no null test. The unique pointer also makes Values
        // non-copyable.
        std::unique_ptr<ModuleManager> modules = std::make_unique<ModuleManager>();
    };
    ARDO_ITEM_CLASS(ArdoItemSketch, SOSketches)
};

#undef ARDO_ITEM_CLASS
