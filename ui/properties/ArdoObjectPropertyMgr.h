#pragma once

// The process-wide registry of property pages: one page per object type
// that has properties, made (and their filter fields built, which asks the
// server for the auxiliary-data definitions of libraries, template
// documents and entities) on first use, kept until exit.

#include <map>
#include <memory>

class ArdoObjectProperty;

class ArdoObjectPropertyMgr {
public:
    // Made on the first call, from any thread.
    static ArdoObjectPropertyMgr& GetInstance();
    virtual ~ArdoObjectPropertyMgr();

    ArdoObjectPropertyMgr(const ArdoObjectPropertyMgr&) = delete;
    ArdoObjectPropertyMgr& operator=(const ArdoObjectPropertyMgr&) = delete;

    // The page of that object type code; null for a code without one. The
    // registry keeps it.
    ArdoObjectProperty* GetPage(int objectType) const;
    const std::map<int, std::unique_ptr<ArdoObjectProperty>>& GetPages() const { return fPages; }

private:
    ArdoObjectPropertyMgr();

    std::map<int, std::unique_ptr<ArdoObjectProperty>> fPages;
};
