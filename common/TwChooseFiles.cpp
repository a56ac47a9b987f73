#include "TwChooseFiles.h"

#include "ArdoLog.h"
#include "TwModalDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

std::vector<std::wstring> Paths(const juce::Array<juce::File>& files)
{
    std::vector<std::wstring> paths;
    for (const juce::File& file : files)
        if (file != juce::File())
            paths.emplace_back(file.getFullPathName().toWideCharPointer());
    return paths;
}

// The component of the browser a person starts with: its name box, or its
// list where the name box only shows what the list selects.
juce::Component* StartingComponent(juce::FileBrowserComponent& browser, bool several)
{
    for (juce::Component* child : browser.getChildren()) {
        if (auto* box = dynamic_cast<juce::TextEditor*>(child); box != nullptr && !several && !box->isReadOnly())
            return box;
        if (auto* list = dynamic_cast<juce::ListBox*>(child); list != nullptr && several)
            return list;
    }
    return &browser;
}

// The browser reads its folder on a thread of its own: the window opens once
// its list holds what the folder has (a second at most), so that keys typed
// as soon as it shows act on the whole list.
void WaitForTheList(juce::FileBrowserComponent& browser, const juce::File& folder,
                    const juce::WildcardFileFilter& filter)
{
    juce::ListBoxModel* rows = nullptr;
    for (juce::Component* child : browser.getChildren())
        if (auto* list = dynamic_cast<juce::ListBox*>(child))
            rows = list->getModel();
    if (rows == nullptr)
        return;
    int expected = 0;
    for (const juce::DirectoryEntry& entry : juce::RangedDirectoryIterator(
             folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        if (entry.isDirectory() ? filter.isDirectorySuitable(entry.getFile()) : filter.isFileSuitable(entry.getFile()))
            ++expected;
    const juce::uint32 until = juce::Time::getMillisecondCounter() + 1000;
    while (rows->getNumRows() < expected && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep(5);
}

std::vector<std::wstring> ToolkitChooser(const juce::String& title, const juce::File& folder,
                                         const juce::String& patterns, bool several)
{
    const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                      (several ? juce::FileBrowserComponent::canSelectMultipleItems : 0);
    juce::WildcardFileFilter filter(patterns, "*", title);
    juce::FileBrowserComponent browser(flags, folder, &filter, nullptr);
    juce::FileChooserDialogBox box(title, {}, browser, false,
                                   browser.findColour(juce::AlertWindow::backgroundColourId));
    box.setUsingNativeTitleBar(true);
    box.centreWithDefaultSize(nullptr);
    WaitForTheList(browser, folder, filter);
    // The keyboard goes to the name box or the list once the window shows
    // (the first of the window's components; the window itself takes none).
    juce::Component* starting = StartingComponent(browser, several);
    starting->setExplicitFocusOrder(1);
    box.setWantsKeyboardFocus(false);
    box.enterModalState(false);
    const int result = TwRunModalLoop(box, starting);
    box.setVisible(false);
    if (result == 0)
        return {};
    juce::Array<juce::File> chosen;
    for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
        chosen.add(browser.getSelectedFile(i));
    return Paths(chosen);
}

}  // namespace

std::vector<std::wstring> TwChooseFilesToOpen(const std::wstring& title, const std::wstring& folder,
                                              const std::wstring& patterns, bool several)
{
    if (!TwCanShowWindows()) {
        ARDO_LOG(warning) << TwNoWindowsReason() << L": file chooser \"" << title << L"\" not shown";
        return {};
    }
    const juce::String name(title.c_str());
    juce::File start(juce::String(folder.c_str()));
    if (!start.isDirectory())
        start = juce::File::getCurrentWorkingDirectory();
    const juce::String wildcards = patterns.empty() ? juce::String("*") : juce::String(patterns.c_str());
    if (!juce::FileChooser::isPlatformDialogAvailable())
        return ToolkitChooser(name, start, wildcards, several);
    juce::FileChooser chooser(name, start, wildcards, true);
    const bool chosen = several ? chooser.browseForMultipleFilesToOpen() : chooser.browseForFileToOpen();
    return chosen ? Paths(chooser.getResults()) : std::vector<std::wstring>();
}
