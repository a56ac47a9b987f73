/*
 * Joins the translated name of the refused work to a shared translated ending, then logs the text
 * and stores it as the result.
 */
#include "DLONotAvailable.h"

#include "ArdoLog.h"
#include "TwTranslate.h"

DLONotAvailable::DLONotAvailable(int kind, std::wstring what, bool signal)
    : DLOrden(kind, signal), fWhat(std::move(what))
{
}

void DLONotAvailable::Ejecutar()
{
    const std::wstring text = TwTranslate(fWhat.c_str()) + TwTranslate(L" is not available in this client.");
    ARDO_LOG(warning) << L"Refused a local request: " << text;
    SetResult(kResultCode, text);
}
