#pragma once

// PDF export. The session's workspace keeps the list of export presets
// (0x2513); each preset is an object with export preferences (0x2507). The
// presets other than the host's own are kept across runs (in the user's
// configuration folder). Presets are added and deleted by commands (0x2514,
// 0x2515) whose data (0xBC06) names the workspace, the preset and its index;
// the add command carries the new preset's preferences (0x2507). The
// export command (0x2505) takes a copy of a preset's preferences, the file
// (0xE03), the pages and the document name (0x16318) and writes one PDF page
// per page at the page's size, with the frames' outlines and text. Hidden
// items and items on hidden or non-printing layers are left out.

#include "HostLayoutIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>

class IPDFExportPrefs : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPDFEXPORTPREFS;
    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& name) = 0;
    virtual PMString GetDescription() const = 0;
    virtual void SetDescription(const PMString& description) = 0;
    // The preset's ".joboptions" settings, kept as they were read.
    virtual std::string GetJobOptions() const = 0;
    virtual void SetJobOptions(const std::string& bytes) = 0;
    // How bleed is taken: 0 none, 1 the preset's, 2 the document's.
    virtual int32_t GetBleedMode() const = 0;
    virtual void SetBleedMode(int32_t mode) = 0;
    // Crop marks: 0 off, 1 on.
    virtual int32_t GetCropMarks() const = 0;
    virtual void SetCropMarks(int32_t marks) = 0;
    virtual void CopyPrefs(const IPDFExportPrefs* other) = 0;
    // Reads a ".joboptions" file of this host into these settings (name and
    // description included); false when the file cannot be read or is not
    // such a file.
    virtual bool ReadJobOptionsFile(const std::string& path) = 0;
    // Writes these settings as a ".joboptions" file; false when it cannot be
    // written.
    virtual bool WriteJobOptionsFile(const std::string& path) const = 0;
};

// The data of the preset commands (interface 0xBC06): the workspace whose
// list is changed, the preset's name and its index in the list (-2 for a
// new preset at the end).
class IPDFExportStyleCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPDFEXPORTSTYLECMDDATA;
    virtual void Set(const UIDRef& workspace, const PMString& name, int32_t index) = 0;
    virtual UIDRef GetWorkspace() const = 0;
    virtual PMString GetName() const = 0;
    virtual int32_t GetIndex() const = 0;
};

// The presets (interface 0x2513 on the session's workspace).
class IPDFExportStyleList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPDFEXPORTSTYLELIST;
    virtual int32_t GetNumStyles() const = 0;
    virtual UIDRef GetNthStyleRef(int32_t index) const = 0;
    virtual PMString GetNthStyleName(int32_t index) const = 0;
    // A preset the host ships (its name is in brackets) and one that cannot
    // be changed.
    virtual bool IsNthStyleDefault(int32_t index) const = 0;
    virtual bool IsNthStyleReadOnly(int32_t index) const = 0;
    // Adds a preset (a copy of the preferences under the name); answers its
    // reference. A name that exists is replaced, unless read-only.
    virtual UIDRef AddStyle(const PMString& name, const IPDFExportPrefs* prefs) = 0;
    virtual bool DeleteStyle(const PMString& name) = 0;
    // Reads a ".joboptions" file into a new preset named after the file.
    virtual UIDRef ImportStyle(const std::string& path) = 0;
    // Writes the preset's settings as a ".joboptions" file.
    virtual bool ExportStyle(int32_t index, const std::string& path) const = 0;
    // The host's dialog that edits the preset at the index; true when the
    // user confirmed it (the preset then holds the changes).
    virtual bool EditStyle(int32_t index) = 0;
};

// The pages to export and the document's name (interface 0x16318).
class IOutputPages : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IOUTPUTPAGES;
    virtual void SetPages(const UIDList& pages) = 0;
    virtual const UIDList& GetPages() const = 0;
    virtual void SetName(const PMString& name) = 0;
    virtual PMString GetName() const = 0;
};

// Turns the host's progress bars off while it lives.
class SuppressProgressBarDisplay {
public:
    SuppressProgressBarDisplay();
    ~SuppressProgressBarDisplay();
    SuppressProgressBarDisplay(const SuppressProgressBarDisplay&) = delete;
    SuppressProgressBarDisplay& operator=(const SuppressProgressBarDisplay&) = delete;
    // True while one lives.
    static bool IsSuppressed();
};
