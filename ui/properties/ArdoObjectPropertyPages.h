#pragma once

// The fifteen property pages, one per object type that has properties.
// Each builds the common properties and then its own rows for an item of
// its type and class (nothing for another one), and most have an editing
// rule of their own on top of the base rule.

#include "ArdoObjectProperty.h"
#include "TwTranslate.h"

#include <initializer_list>
#include <utility>

#include <string>
#include <vector>

#define ARDO_PAGE_BASICS(Type, Title)                                       \
    int GetItemType() const override { return Type; }                       \
    std::wstring GetTitle() const override { return TwTranslate(Title); }

// Entities, template documents and libraries: the searchable pages.
class ArdoObjectPropertyEI : public ArdoObjectProperty {
public:
    ArdoObjectPropertyEI() { ArdoObjectPropertyEI::BuildFilterFields(); }
    ARDO_PAGE_BASICS(6, L"Entity Information")
    void Search(const std::vector<ArdoFilterCondition>& conditions, ArdoSearchResults& results) override;
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    void BuildFilterFields() override;
    bool IsEditable(const std::string& key, ArdoItem* item) override;
};

class ArdoObjectPropertyDocument : public ArdoObjectProperty {
public:
    ArdoObjectPropertyDocument() { ArdoObjectPropertyDocument::BuildFilterFields(); }
    ARDO_PAGE_BASICS(7, L"Document")
    void Search(const std::vector<ArdoFilterCondition>& conditions, ArdoSearchResults& results) override;
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    void BuildFilterFields() override;
};

class ArdoObjectPropertyLibrary : public ArdoObjectProperty {
public:
    ArdoObjectPropertyLibrary() { ArdoObjectPropertyLibrary::BuildFilterFields(); }
    ARDO_PAGE_BASICS(8, L"Library")
    void Search(const std::vector<ArdoFilterCondition>& conditions, ArdoSearchResults& results) override;
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    void BuildFilterFields() override;
    bool CanImport() const override;
    // Asks for the library files, then imports them.
    void Import() override;
    // Sends the files (full paths) as new libraries named after each file
    // without its extension and applies the reply's update group.
    static void ImportFiles(const std::vector<std::wstring>& paths);
};

// The publishing structure.
class ArdoObjectPropertyPage : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(5, L"Page")
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    bool IsEditable(const std::string& key, ArdoItem* item) override;
};

class ArdoObjectPropertyPublication : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(1, L"Publication")
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    bool IsEditable(const std::string& key, ArdoItem* item) override;
};

class ArdoObjectPropertyPublicationInstance : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(3, L"Publication Instance")
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    bool IsEditable(const std::string& key, ArdoItem* item) override;
    bool ShowsObservations() const override { return true; }
};

class ArdoObjectPropertyGroupInstance : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(2, L"Group Instance")
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    bool IsEditable(const std::string& key, ArdoItem* item) override;
};

// The remaining types.
class ArdoObjectPropertyAd : public ArdoObjectProperty {
public:
    ArdoObjectPropertyAd() { ArdoObjectPropertyAd::BuildFilterFields(); }
    ARDO_PAGE_BASICS(9, L"Advert")
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    void BuildFilterFields() override;
    bool IsEditable(const std::string&, ArdoItem*) override { return true; }
};

class ArdoObjectPropertyBinary : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(16, L"Binary")
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    bool IsEditable(const std::string& key, ArdoItem* item) override;
};

class ArdoObjectPropertyRealFunctionObject : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(4, L"Real Function Object")
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    bool IsEditable(const std::string& key, ArdoItem* item) override;
    bool ShowsObservations() const override { return true; }
};

class ArdoObjectPropertyTask : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(12, L"Task")
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    bool IsEditable(const std::string& key, ArdoItem* item) override;
};

class ArdoObjectPropertySketch : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(18, L"Sketch")
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
    bool IsEditable(const std::string& key, ArdoItem* item) override;
};

class ArdoObjectPropertyUser : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(13, L"User")
    void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item) override;
};

// The common properties of whatever item it is given.
class ArdoObjectPropertyDepartment : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(14, L"Deparment")
};

// Shows nothing.
class ArdoObjectPropertyFolder : public ArdoObjectProperty {
public:
    ARDO_PAGE_BASICS(10, L"Folder")
    void BuildProperties(std::vector<ArdoProperty>&, ArdoItem*) override {}
};

#undef ARDO_PAGE_BASICS

// Writes the rows of a page as one line each: the editable flag of every
// row is the page's rule for its key, the label translated and beside the
// value unless told otherwise.
class ArdoPropertyRows {
public:
    ArdoPropertyRows(ArdoObjectProperty& page, ArdoItem* item, std::vector<ArdoProperty>& out)
        : fPage(page), fItem(item), fOut(out)
    {
    }
    void Text(const wchar_t* label, const char* key, const std::wstring& value, bool beside = true);
    void Integer(const wchar_t* label, const char* key, int value);
    void Decimal(const wchar_t* label, const char* key, double value);
    void Date(const wchar_t* label, const char* key, const std::string& value);
    void Boolean(const wchar_t* label, const char* key, bool value);
    void Colour(const wchar_t* label, const char* key, int value);
    void List(const wchar_t* label, const char* key, int value, const ArdoPropertyChoices& choices,
              bool reloadAfterSave = false);

private:
    bool Editable(const char* key) { return fPage.IsEditable(key, fItem); }

    ArdoObjectProperty& fPage;
    ArdoItem* fItem;
    std::vector<ArdoProperty>& fOut;
};

// Choices from the caches' lists: (id, name) of every entry, maps in
// ascending id, lists in their order, with a filter on the entries.
template <class Entries, class Keep>
ArdoPropertyChoices ArdoChoicesOf(const Entries& entries, Keep keep)
{
    ArdoPropertyChoices choices;
    for (const auto& entry : entries) {
        if constexpr (requires { entry.second; }) {
            if (keep(entry.second))
                choices.push_back({entry.second.GetId(), entry.second.GetName()});
        } else {
            if (keep(entry))
                choices.push_back({entry.GetId(), entry.GetName()});
        }
    }
    return choices;
}
template <class Entries>
ArdoPropertyChoices ArdoChoicesOf(const Entries& entries)
{
    return ArdoChoicesOf(entries, [](const auto&) { return true; });
}
// Fixed choices, their texts translated.
ArdoPropertyChoices ArdoFixedChoices(std::initializer_list<std::pair<int, const wchar_t*>> entries);
// The single blank choice (id 0, one blank).
ArdoPropertyChoices ArdoBlankChoice();
