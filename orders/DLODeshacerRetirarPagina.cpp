#include "DLODeshacerRetirarPagina.h"

#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLDocument.h"
#include "IArdoContentManager.h"
#include "InterfacePtr.h"
#include "TwFileUtils.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"

#include <boost/filesystem/path.hpp>

#include <utility>
#include <vector>

DLODeshacerRetirarPagina::DLODeshacerRetirarPagina(bool signal) : DLOrden(kDLODeshacerRetirarPagina, signal) {}

void DLODeshacerRetirarPagina::Ejecutar()
{
    const int first = fEis.empty() ? 0 : *fEis.begin();
    DLDocument document = fEis.empty() ? DLDocument() : DLDocument::FindOpenDocumentWithEi(first, fDocumentType);
    if (!document.IsValid()) {
        SetResult(kNoSuchEi, L"Id EI: " + std::to_wstring(first));
        return;
    }

    // The EIs by their flags (content, layout), each group ascending; the
    // groups in the order of their first EI.
    std::vector<std::pair<std::pair<bool, bool>, std::vector<int>>> groups;
    for (int ei : fEis) {
        bool content = false;
        bool layout = false;
        document.GetEiFlagEditable2(ei, content);
        document.GetEiFlagEditable(ei, layout);
        const std::pair<bool, bool> flags(content, layout);
        auto group = groups.begin();
        while (group != groups.end() && group->first != flags)
            ++group;
        if (group == groups.end())
            groups.push_back({flags, {ei}});
        else
            group->second.push_back(ei);
    }
    for (const auto& [flags, eis] : groups) {
        SCUndoCheckOut command;
        for (int ei : eis)
            command.AddEIId(ei);
        command.SetThirdEditingFlag(flags.first);
        command.SetSecondEditingFlag(flags.second);
        command.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
        ArdoServerCall call;
        if (!call.Execute(command, nullptr, true)) {
            SetServerFailure(command, TwTranslate(L"Unlocking entity failure"));
            return;
        }
    }

    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    if (contents) {
        contents->ReleaseDocument(document.GetDocumentId());
        contents->SaveContext();
    }
    std::wstring path;
    if (document.GetFilePath(path)) {
        boost::filesystem::path annotations = TwWidePath(path);
        annotations.replace_extension(".xal");
        TwRemoveFileIfExists(TwPathWide(annotations));
    }
    document.CloseAfterCheckin();
}
