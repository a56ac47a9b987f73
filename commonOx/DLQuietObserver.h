#pragma once

// ArdoModel's document observer (IID_IDLDOCOBSERVER on a document) stays
// quiet while a QuietDocumentObserver lives; its former state comes back
// afterwards (nothing without the observer).

#include "ISubject.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"
#include "UIDRef.h"

class QuietDocumentObserver {
public:
    explicit QuietDocumentObserver(const UIDRef& document) : fObserver(document, IID_IDLDOCOBSERVER)
    {
        fWasEnabled = fObserver && fObserver->IsEnabled();
        if (fObserver)
            fObserver->SetEnabled(false);
    }
    ~QuietDocumentObserver()
    {
        if (fObserver)
            fObserver->SetEnabled(fWasEnabled);
    }
    QuietDocumentObserver(const QuietDocumentObserver&) = delete;
    QuietDocumentObserver& operator=(const QuietDocumentObserver&) = delete;

private:
    InterfacePtr<IObserver> fObserver;
    bool fWasEnabled = false;
};
