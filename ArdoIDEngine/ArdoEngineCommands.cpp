// The engine commands whose work this engine does not do yet: each fails
// with the internal error and a text that names its code, so the server
// learns at once that this engine cannot serve it.

#include "ArdoEngineCommands.h"
#include "TwException.h"
#include "TwTranslate.h"

namespace {

[[noreturn]] void NotAvailable(const SoapCommand& command)
{
    BOOST_THROW_EXCEPTION(TwSoapException(
        SCErrInternal, TwTranslate(L"This engine cannot run the command: ") + std::to_wstring(command.GetCode())));
}

}  // namespace

void SCMakePdfEng::Execute() { NotAvailable(*this); }
void SCMakeDocumentPdfEng::Execute() { NotAvailable(*this); }
void SCPlaceEisEng::Execute() { NotAvailable(*this); }
void SCMakeRelatedEditorEng::Execute() { NotAvailable(*this); }
void SCMergeRelatedInDesignDocEng::Execute() { NotAvailable(*this); }
void SCApplyPasteDocBoxesEng::Execute() { NotAvailable(*this); }
