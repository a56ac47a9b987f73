/*
 * Puts the style-name attribute in front of the list that TwStyle handles, so that a name kept
 * outside the list still takes part in resetting, writing, key lookup and applying.
 * ApplyNamedStyle is a separate step that puts the taken name on a text range through a host
 * command. The attribute is dereferenced unchecked, so the subclass constructor has to set it
 * before any other call.
 */
#include "TwNamedStyle.h"

#include "IClipboard.h"
#include "ICommand.h"
#include "IDocument.h"
#include "IStyles.h"
#include "TwOxHostUtils.h"

TwNamedStyle::TwNamedStyle(IDocument* source) : TwStyle(source) {}

TwNamedStyle::~TwNamedStyle() = default;

void TwNamedStyle::Reset()
{
    fStyleName->Reset();
    TwStyle::Reset();
}

bool TwNamedStyle::Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                         XERCES_CPP_NAMESPACE::DOMElement* element)
{
    const bool nameWritten = fStyleName->Write(textIndex, document, element);
    // The qualified call clears the listed attributes alone; the virtual Reset would also clear
    // the name that has just been written.
    if (nameWritten)
        TwStyle::Reset();
    TwStyle::Write(textIndex, document, element);
    return nameWritten;
}

void TwNamedStyle::SetHostObject(ITextModel* hostObject)
{
    fStyleName->SetHostObject(hostObject);
    TwStyle::SetHostObject(hostObject);
}

bool TwNamedStyle::SetValueForKey(const std::wstring& key, const std::wstring& value)
{
    if (key == fStyleName->GetKey())
        return fStyleName->SetValueForKey(key, value);
    return TwStyle::SetValueForKey(key, value);
}

bool TwNamedStyle::Apply(TwAttrList list)
{
    // The result for the name is dropped: the caller learns only what the list returned.
    fStyleName->Apply(list);
    return TwStyle::Apply(list);
}

TwAttributes* TwNamedStyle::FindAttribute(const wchar_t* key) const
{
    if (key != nullptr && std::wstring(key) == fStyleName->GetKey())
        return fStyleName.get();
    return TwStyle::FindAttribute(key);
}

void TwNamedStyle::ApplyNamedStyle(int32_t start, int32_t length, PMIID styleTable, ClassID strand) const
{
    if (!fStyleName->IsSet())
        return;
    ITextModel* story = fStyleName->GetHostObject();
    InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
    if (!commands)
        return;
    // The named styles are those of the document the user works on.
    IActiveContext* context = GetActiveContext();
    IPMUnknown* front = context != nullptr ? context->GetContextDocument() : nullptr;
    InterfacePtr<IDocument> document(front, IID_IDOCUMENT);
    if (!document)
        return;
    InterfacePtr<IStyleNameTable> styles(document->GetDocWorkSpace(), styleTable);
    if (!styles)
        return;
    const UID style = styles->FindByFullPath(PMString(fStyleName->GetValue()));
    // A range that already has the style ends here too, so no command is processed for it.
    if (style == kInvalidUID || TwRunHasStyle(story, strand, start, length, style))
        return;
    InterfacePtr<ICommand> command(commands->ApplyStyleCmd(start, length, style, strand));
    if (command)
        CmdUtils::ProcessCommand(command.get());
}
