#pragma once

// The session, the application and the documents it has open, the plug-in
// list and the user-interface locale.

#include "HostClassIDs.h"
#include "IPMUnknown.h"

#include <string>

class IApplication;
class IDocument;
class IDocumentList;

class ISession : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISESSION;

    virtual IApplication* QueryApplication() const = 0;
    // The session's workspace: the object (in the session's own database)
    // on which session-wide preferences and plug-in data live.
    virtual IPMUnknown* QueryWorkspace() const = 0;
};

// The session of the running host, not referenced; null when none runs.
ISession* GetExecutionContextSession();

class IApplication : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IAPPLICATION;

    virtual IDocumentList* QueryDocumentList() const = 0;
};

// The open documents, in the order they were opened.
class IDocumentList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDOCUMENTLIST;

    virtual int32_t GetDocCount() const = 0;
    // Not referenced; null out of range.
    virtual IDocument* GetNthDoc(int32_t index) const = 0;
    // The document the user works in (the last one made or opened, unless
    // set), null when none is open.
    virtual IDocument* GetFrontDocument() const = 0;
    virtual void SetFrontDocument(IDocument* document) = 0;
    // The open document saved to or opened from that file (the same file,
    // whatever path names it), null when none.
    virtual IDocument* FindDocument(const std::string& path) const = 0;
};

// The loaded plug-ins (interface 0x10E).
class IPlugInList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IPLUGINLIST;

    // 1 with the plug-in file's full path, 0 when the id is not loaded.
    virtual int32_t GetPluginFile(PluginID id, std::string& path) const = 0;
    virtual int32_t GetPluginCount() const = 0;
    virtual PluginID GetNthPluginID(int32_t index) const = 0;
};

// The language of the host's user interface.
class PMLocaleId {
public:
    explicit PMLocaleId(int32_t userInterfaceId = kEnglishLanguage) : fUserInterfaceId(userInterfaceId) {}
    int32_t GetUserInterfaceId() const { return fUserInterfaceId; }

    static constexpr int32_t kEnglishLanguage = 0;
    static constexpr int32_t kSpanishLanguage = 6;

private:
    int32_t fUserInterfaceId;
};

class WLocaleSetting {
public:
    static PMLocaleId GetLocale();
};
