// PDF export: the presets of the session, the export command and the
// writing of the PDF with MuPDF: pages, their text (set as the host's text
// setting sets it, in the fonts it measured with, embedded), tables, placed
// images and frame outlines, and the document's hyperlinks as link
// annotations.

#include "HostDataBase.h"
#include "HostFontManager.h"
#include "HostImages.h"
#include "HostLayoutInternal.h"
#include "HostTextSetting.h"
#include "HostSession.h"
#include "ICommandData.h"
#include "IHyperlinks.h"
#include "ILayout.h"
#include "HostPdfPresets.h"
#include "IPDFExport.h"
#include "ITableModel.h"
#include "ITextModel.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace HostInternal;

namespace {

// The number of SuppressProgressBarDisplay objects alive. It is a count and not a flag, so that
// when two of them nest, the end of the inner one leaves the display suppressed until the outer
// one goes too.
int gSuppressed = 0;

// ---- The ".joboptions" files of this host ----

const char* const kJobOptionsHeader = "%ArdoHost PDF export settings";

// A text on one line: "\" and line breaks escaped.
std::string EscapeLine(const std::string& text)
{
    // The backslash itself is doubled, which lets UnescapeLine tell a line break from a backslash
    // followed by the letter n. JobOptions::Read works line by line, so a raw break in a name
    // would cut the name short and turn its rest into an unknown setting.
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Undoes EscapeLine in one pass from the left, taking a backslash and the character after it as a
// pair. The stored text C:\\new gives C:\new, since the first backslash uses up the second and the
// n stays a letter. A pair other than n and r gives its second character, and a single backslash
// at the very end is kept.
std::string UnescapeLine(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// The settings as this host writes them: the header, the four settings it
// knows, then the lines of other settings it keeps as they were read.
struct JobOptions {
    std::string name;
    std::string description;
    int32_t bleedMode = 0;
    int32_t cropMarks = 0;
    // Whole lines, each closed with a line break by Read, so that Write can append them after the
    // known settings as they are.
    std::string otherLines;

    std::string Write() const
    {
        std::ostringstream out;
        out << kJobOptionsHeader << "\n";
        out << "Name: " << EscapeLine(name) << "\n";
        out << "Description: " << EscapeLine(description) << "\n";
        out << "BleedMode: " << bleedMode << "\n";
        out << "CropMarks: " << cropMarks << "\n";
        out << otherLines;
        return out.str();
    }

    // False when the text is not this host's settings.
    bool Read(const std::string& text)
    {
        std::istringstream lines(text);
        std::string line;
        // This tests for a prefix, so whatever follows the header on its line is accepted. Nothing
        // has been assigned yet when it fails, and the object stays as it was.
        if (!std::getline(lines, line) || line.rfind(kJobOptionsHeader, 0) != 0)
            return false;
        // A value that is no number, or is too large for an int, leaves the field as it was, which
        // is 0 in a fresh object, and reading goes on. stoi stops at the first character that does
        // not belong to the number, so "2 mm" reads as 2.
        auto number = [](const std::string& value, int32_t& out) {
            try {
                out = std::stoi(value);
            } catch (const std::exception&) {
            }
        };
        while (std::getline(lines, line)) {
            // rfind at position 0 tests only the start of the line, and the number given to substr
            // is the length of the key just tested, such as 6 for "Name: ". A key without its
            // space matches none of them and lands in otherLines. Those lines are appended, so a
            // second Read into the same object would double them; the callers pass a fresh one.
            if (line.rfind("Name: ", 0) == 0)
                name = UnescapeLine(line.substr(6));
            else if (line.rfind("Description: ", 0) == 0)
                description = UnescapeLine(line.substr(13));
            else if (line.rfind("BleedMode: ", 0) == 0)
                number(line.substr(11), bleedMode);
            else if (line.rfind("CropMarks: ", 0) == 0)
                number(line.substr(11), cropMarks);
            else
                otherLines += line + "\n";
        }
        return true;
    }
};

// Gives the bytes unchanged. An empty file gives an empty string and true; false means that the
// file could not be opened or that the stream reported a read error.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return !in.bad();
}

// Written through a temporary file beside the target, renamed once whole.
bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // The process number keeps two running hosts from writing into one temporary file. As the name
    // only extends the target's path, both lie in one folder, so the rename can replace the target
    // in one step.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Closing writes out what the stream still buffers, so a full disk shows in the test
        // below. Left to the destructor, that failure would go unnoticed and a cut file would be
        // renamed over the good one.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// A preset of the workspace's list changed: the list keeps it (defined
// below).
void PresetChanged(IPMUnknown* preset);

// The settings of one preset, or those a command carries on its own boss. The setters go through
// Change, and whole sets of settings pass between objects as the text JobOptions writes, which
// takes the unknown lines along with the known settings.
class PDFExportPrefsImpl final : public CPMUnknown<IPDFExportPrefs> {
public:
    using CPMUnknown::CPMUnknown;
    PMString GetName() const override { return fName; }
    void SetName(const PMString& name) override { Change([&] { fName = name; }); }
    PMString GetDescription() const override { return fDescription; }
    void SetDescription(const PMString& description) override { Change([&] { fDescription = description; }); }
    std::string GetJobOptions() const override { return Options().Write(); }
    void SetJobOptions(const std::string& bytes) override
    {
        JobOptions options;
        // Text without this host's header is dropped silently and the settings stay;
        // ReadJobOptionsFile, by contrast, tells its caller.
        if (options.Read(bytes))
            Apply(options);
    }
    int32_t GetBleedMode() const override { return fBleedMode; }
    void SetBleedMode(int32_t mode) override { Change([&] { fBleedMode = mode; }); }
    int32_t GetCropMarks() const override { return fCropMarks; }
    void SetCropMarks(int32_t marks) override { Change([&] { fCropMarks = marks; }); }
    void CopyPrefs(const IPDFExportPrefs* other) override
    {
        // The text holds the name too, so the copy takes over the other object's name. A caller
        // that wants a name of its own sets it afterwards, as PDFExportStyleListImpl::Add does.
        if (other != nullptr)
            SetJobOptions(other->GetJobOptions());
    }
    bool ReadJobOptionsFile(const std::string& path) override
    {
        std::string bytes;
        JobOptions options;
        if (!ReadWholeFile(path, bytes) || !options.Read(bytes))
            return false;
        Apply(options);
        return true;
    }
    bool WriteJobOptionsFile(const std::string& path) const override { return WriteWholeFile(path, GetJobOptions()); }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        // The same calls serve reading and writing, so their order is the stored format: moving
        // one makes data stored earlier unreadable. The bytes of fOtherLines travel as one UTF-16
        // unit each and are narrowed again, which brings UTF-8 sequences back unchanged.
        fName.ReadWrite(stream);
        fDescription.ReadWrite(stream);
        std::u16string bytes(fOtherLines.begin(), fOtherLines.end());
        stream->XferUTF16(bytes);
        fOtherLines.assign(bytes.begin(), bytes.end());
        stream->XferInt32(fBleedMode);
        stream->XferInt32(fCropMarks);
    }

private:
    template <class F>
    void Change(F&& change)
    {
        // PresetChanged comes last because it may write the file of presets at once, and that file
        // must get the new values.
        PreDirty();
        change();
        PresetChanged(this);
    }
    JobOptions Options() const
    {
        return JobOptions{fName.GetUTF8String(), fDescription.GetUTF8String(), fBleedMode, fCropMarks, fOtherLines};
    }
    void Apply(const JobOptions& options)
    {
        // One Change around the five assignments means one PresetChanged, so the file of presets
        // is written once and does not catch a preset with half of its settings.
        Change([&] {
            fName = PMString(options.name.c_str(), PMString::kDontTranslateDuringCall);
            fDescription = PMString(options.description.c_str(), PMString::kDontTranslateDuringCall);
            fBleedMode = options.bleedMode;
            fCropMarks = options.cropMarks;
            fOtherLines = options.otherLines;
        });
    }
    PMString fName;
    PMString fDescription;
    std::string fOtherLines;
    int32_t fBleedMode = 0;
    int32_t fCropMarks = 0;
};

struct DefaultPreset {
    const char* name;
    const char* description;
};

// The brackets carry meaning: IsNthStyleDefault knows the host's presets by them, which keeps
// these entries from being edited, deleted or written into the user's file. An entry added here
// needs them as well.
const DefaultPreset kDefaultPresets[] = {
    {"[High Quality Print]", "For quality printing on desktop printers and proofers."},
    {"[Press Quality]", "For high-quality prepress printing."},
    {"[Smallest File Size]", "For on-screen display, e-mail and the Internet."},
    {"[PDF/X-1a:2001]", "For blind exchange of print-ready content."},
    {"[PDF/X-4:2008]", "For print-ready content with live transparency."},
};

// Empty until HostSetPresetEditor fills it, and EditStyle takes an empty one for a cancelled
// dialog. Being static inside the function, it is built at its first use, whatever the order of
// start-up.
std::function<bool(IPDFExportPrefs*)>& PresetEditor()
{
    static std::function<bool(IPDFExportPrefs*)> editor;
    return editor;
}

// The file that keeps the user's presets across runs: in the user's
// configuration folder, each preset's settings after a line
// "%%preset <length in bytes>".
std::string PresetsFile()
{
    // An XDG_CONFIG_HOME that is not an absolute path is passed over for HOME: with HOME at
    // /home/u the file is /home/u/.config/ArdoHost/PDFExportPresets. The empty result, when
    // neither serves, makes Save and Styles do without a file.
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folder = std::string(home) + "/.config";
    else
        return {};
    return folder + "/ArdoHost/PDFExportPresets";
}

// The workspace's presets as UIDs in order, the host's first and then the user's. The list is
// built at its first use by Styles(), and Add and DeleteStyle touch fStyles only after Find, which
// goes through it. Names are the key for adding and deleting; an index is only a position and
// shifts when an earlier preset is deleted.
class PDFExportStyleListImpl final : public CPMUnknown<IPDFExportStyleList> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetNumStyles() const override { return static_cast<int32_t>(Styles().size()); }
    UIDRef GetNthStyleRef(int32_t index) const override
    {
        const auto& styles = Styles();
        // An index outside the list gives the null reference, which GetNthStyleName turns into an
        // empty name and IsNthStyleDefault into false.
        return index >= 0 && static_cast<size_t>(index) < styles.size()
                   ? UIDRef(::GetDataBase(this), styles[static_cast<size_t>(index)])
                   : UIDRef::gNull;
    }
    PMString GetNthStyleName(int32_t index) const override
    {
        InterfacePtr<IPDFExportPrefs> prefs(GetNthStyleRef(index), IID_IPDFEXPORTPREFS);
        return prefs ? prefs->GetName() : PMString();
    }
    bool IsNthStyleDefault(int32_t index) const override
    {
        const std::wstring name = GetNthStyleName(index).GetWideString();
        // The name alone decides: "[Press Quality]" counts as the host's, "Press Quality" as the
        // user's. The size test comes first because front and back may not be called on an empty
        // name.
        return name.size() > 1 && name.front() == L'[' && name.back() == L']';
    }
    bool IsNthStyleReadOnly(int32_t index) const override { return IsNthStyleDefault(index); }
    UIDRef AddStyle(const PMString& name, const IPDFExportPrefs* prefs) override
    {
        const UIDRef added = Add(name, prefs);
        // The setters inside Add save as well, but a new preset enters fStyles only after the last
        // of them has run. This is the save that puts it into the file.
        Save();
        return added;
    }
    bool DeleteStyle(const PMString& name) override
    {
        const int32_t index = Find(name);
        if (index < 0 || IsNthStyleReadOnly(index))
            return false;
        ::GetDataBase(this)->DeleteUID(fStyles[static_cast<size_t>(index)]);
        fStyles.erase(fStyles.begin() + index);
        Save();
        return true;
    }
    UIDRef ImportStyle(const std::string& path) override
    {
        // The preset is named after its file, not after the Name line in it: "/tmp/My
        // Print.joboptions" gives "My Print". Only the last extension goes, and a dot at the very
        // start is kept, so that a name such as ".joboptions" does not become empty.
        std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0)
            base.erase(dot);
        std::string bytes;
        JobOptions options;
        if (!ReadWholeFile(path, bytes) || !options.Read(bytes))
            return UIDRef::gNull;
        options.name = base;
        IDataBase* db = ::GetDataBase(this);
        // AddStyle takes preferences as an object, so the settings read go through a scratch
        // preset. It is not in fStyles, and a save started by its setter leaves it out. AddStyle
        // copies from it, so it is deleted whether or not the name was accepted, after this method
        // has let go of its pointer.
        const UID scratch = db->NewUID(kPDFExportStyleBoss);
        InterfacePtr<IPDFExportPrefs> read(db, scratch, IID_IPDFEXPORTPREFS);
        read->SetJobOptions(options.Write());
        const UIDRef ref = AddStyle(read->GetName(), read.get());
        read.reset();
        db->DeleteUID(scratch);
        return ref;
    }
    bool ExportStyle(int32_t index, const std::string& path) const override
    {
        InterfacePtr<IPDFExportPrefs> prefs(GetNthStyleRef(index), IID_IPDFEXPORTPREFS);
        return prefs && prefs->WriteJobOptionsFile(path);
    }
    bool EditStyle(int32_t index) override
    {
        InterfacePtr<IPDFExportPrefs> prefs(GetNthStyleRef(index), IID_IPDFEXPORTPREFS);
        // False stands alike for an index outside the list, for one of the host's presets and for
        // a cancelled dialog.
        if (!prefs || IsNthStyleReadOnly(index))
            return false;
        // Without a user to ask, the dialog is cancelled (its default button).
        const bool confirmed = PresetEditor() && PresetEditor()(prefs.get());
        Save();
        return confirmed;
    }
    // Writes the user's presets into the file of presets (called when the
    // list changes and when a preset's settings change).
    void Save() const
    {
        // Without a folder there is nowhere to write. A list that was not built yet is empty, and
        // writing it would wipe the user's presets from the file. While Styles() loads, its
        // setters also end up here, and a save then would replace the file before or while its
        // presets are taken in.
        const std::string file = PresetsFile();
        if (file.empty() || !fMade || fLoading)
            return;
        std::string bytes;
        for (size_t i = 0; i < fStyles.size(); ++i) {
            if (IsNthStyleDefault(static_cast<int32_t>(i)))
                continue;
            InterfacePtr<IPDFExportPrefs> prefs(GetNthStyleRef(static_cast<int32_t>(i)), IID_IPDFEXPORTPREFS);
            const std::string options = prefs->GetJobOptions();
            // The length counts the bytes after the line break, and the next preset starts right
            // behind them. Settings of 120 bytes follow the 13 bytes of "%%preset 120" and its
            // line break, so the next preset starts at byte 133. Thanks to the length, a settings
            // line that looks like a marker does no harm.
            bytes += "%%preset " + std::to_string(options.size()) + "\n" + options;
        }
        // An error here needs no message of its own: without the folder the write below fails and
        // reports it. The presets in memory stay as they are, and the next change tries the file
        // again.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
        if (!WriteWholeFile(file, bytes))
            std::fprintf(stderr, "ArdoHost: the PDF export presets cannot be kept in %s\n", file.c_str());
    }
private:
    // Puts the preferences under the name, in a new preset or over the user's preset of that name,
    // which keeps its UID and its place in the list. An empty name or the name of one of the
    // host's presets gives the null reference. Without preferences, a new preset starts with the
    // default settings and an existing one keeps its own.
    UIDRef Add(const PMString& name, const IPDFExportPrefs* prefs)
    {
        if (name.IsEmpty())
            return UIDRef::gNull;
        const int32_t existing = Find(name);
        if (existing >= 0 && IsNthStyleReadOnly(existing))
            return UIDRef::gNull;
        IDataBase* db = ::GetDataBase(this);
        UID uid = existing >= 0 ? fStyles[static_cast<size_t>(existing)] : db->NewUID(kPDFExportStyleBoss);
        InterfacePtr<IPDFExportPrefs> target(db, uid, IID_IPDFEXPORTPREFS);
        // The copy brings the source's name with it, so SetName must come after it; the other way
        // round the preset would end up under the source's name.
        if (prefs != nullptr)
            target->CopyPrefs(prefs);
        target->SetName(name);
        if (existing < 0)
            fStyles.push_back(uid);
        return UIDRef(db, uid);
    }
    int32_t Find(const PMString& name) const
    {
        const auto& styles = Styles();
        for (size_t i = 0; i < styles.size(); ++i) {
            if (GetNthStyleName(static_cast<int32_t>(i)) == name)
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    // The host's presets, then the user's from the file of presets.
    const std::vector<UID>& Styles() const
    {
        // The first call builds the list and later ones return it. The method is const because
        // readers such as GetNumStyles start it, hence the mutable members.
        if (fMade)
            return fStyles;
        // Both flags are set before the first preset is made. The setters below report each change
        // through PresetChanged to Save, which fLoading sends back until the list is complete.
        fMade = true;
        fLoading = true;
        // Clears fLoading on whichever way the function is left, including the early return
        // without a file and an exception. Were it to stay set, Save would do nothing from then
        // on.
        struct Loaded {
            bool& loading;
            ~Loaded() { loading = false; }
        } loaded{fLoading};
        IDataBase* db = ::GetDataBase(this);
        for (const auto& preset : kDefaultPresets) {
            const UID uid = db->NewUID(kPDFExportStyleBoss);
            InterfacePtr<IPDFExportPrefs> prefs(db, uid, IID_IPDFEXPORTPREFS);
            prefs->SetName(PMString(preset.name, PMString::kDontTranslateDuringCall));
            prefs->SetDescription(PMString(preset.description, PMString::kDontTranslateDuringCall));
            fStyles.push_back(uid);
        }
        std::string bytes;
        const std::string file = PresetsFile();
        // No file is the normal case before the user has made a preset, so it passes without a
        // message and leaves the host's presets alone in the list.
        if (file.empty() || !ReadWholeFile(file, bytes))
            return fStyles;
        size_t at = 0;
        while (at < bytes.size()) {
            const size_t end = bytes.find('\n', at);
            const std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // Length 0 marks a line that is no marker or has no readable number, and the test
            // below treats it as damage. For "%%preset 120" at byte 0, end is 12, the settings are
            // bytes 13 to 132, and at moves on to 133.
            size_t length = 0;
            try {
                length = line.rfind("%%preset ", 0) == 0 ? std::stoul(line.substr(9)) : 0;
            } catch (const std::exception&) {
                length = 0;
            }
            // Without a sound length there is no telling where the next preset starts, so reading
            // stops here. The presets taken in before this point stay in the list.
            if (end == std::string::npos || length == 0 || end + 1 + length > bytes.size()) {
                std::fprintf(stderr, "ArdoHost: %s is damaged; the presets after byte %zu are left out\n",
                             file.c_str(), at);
                break;
            }
            JobOptions options;
            // Settings that cannot be read or have no name are passed over alone. Their length was
            // sound, so the loop still finds the preset after them.
            if (options.Read(bytes.substr(end + 1, length)) && !options.name.empty()) {
                const UID uid = db->NewUID(kPDFExportStyleBoss);
                InterfacePtr<IPDFExportPrefs> prefs(db, uid, IID_IPDFEXPORTPREFS);
                prefs->SetJobOptions(options.Write());
                fStyles.push_back(uid);
            }
            at = end + 1 + length;
        }
        return fStyles;
    }
    mutable bool fMade = false;
    mutable bool fLoading = false;
    mutable std::vector<UID> fStyles;
};

void PresetChanged(IPMUnknown* preset)
{
    // The export and add commands carry the same preferences class on their own bosses, so the
    // class test is what keeps a change to a command's settings from writing the file. The list
    // sits on the root object of the preset's database; when it is not there, or is of another
    // class, the cast gives null and nothing is saved.
    IDataBase* db = ::GetDataBase(preset);
    if (db == nullptr || db->GetClass(::GetUID(preset)) != kPDFExportStyleBoss)
        return;
    InterfacePtr<IPDFExportStyleList> list(UIDRef(db, db->GetRootUID()), IID_IPDFEXPORTSTYLELIST);
    if (auto* impl = dynamic_cast<PDFExportStyleListImpl*>(list.get()))
        impl->Save();
}

// The data of the preset commands.
class PDFExportStyleCmdDataImpl final : public CPMUnknown<IPDFExportStyleCmdData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(const UIDRef& workspace, const PMString& name, int32_t index) override
    {
        fWorkspace = workspace;
        fName = name;
        fIndex = index;
    }
    UIDRef GetWorkspace() const override { return fWorkspace; }
    PMString GetName() const override { return fName; }
    int32_t GetIndex() const override { return fIndex; }

private:
    UIDRef fWorkspace;
    PMString fName;
    // Negative until Set is called, so a delete command that was given no data fails instead of
    // deleting the first preset.
    int32_t fIndex = -2;
};

// A command on the workspace's list of presets that its data names.
class PresetCommand : public Command {
public:
    explicit PresetCommand(IPMUnknown* boss) : Command(boss) { SetUndoability(kAutoUndo); }
    void Do() override
    {
        InterfacePtr<IPDFExportStyleCmdData> data(this, IID_IPDFEXPORTSTYLECMDDATA);
        // Data without a database leads to the null reference and so to no list, and one test
        // covers both cases. Past it, list and data are both there, and the Apply of a derived
        // command need not check them.
        InterfacePtr<IPDFExportStyleList> list(
            data && data->GetWorkspace().GetDataBase() != nullptr ? data->GetWorkspace() : UIDRef::gNull,
            IID_IPDFEXPORTSTYLELIST);
        if (!list) {
            Fail("the preset command has no list of presets");
            return;
        }
        Apply(*list, *data);
    }

protected:
    virtual void Apply(IPDFExportStyleList& list, const IPDFExportStyleCmdData& data) = 0;
};

// Adds the command's preferences under the data's name.
class AddPDFExportStyleCmd final : public PresetCommand {
public:
    using PresetCommand::PresetCommand;

protected:
    void Apply(IPDFExportStyleList& list, const IPDFExportStyleCmdData& data) override
    {
        // The preferences are those on the command's own boss, which the caller fills before
        // running it. AddStyle copies them, so the preset does not depend on the command
        // afterwards.
        InterfacePtr<IPDFExportPrefs> prefs(this, IID_IPDFEXPORTPREFS);
        if (!prefs || list.AddStyle(data.GetName(), prefs.get()) == UIDRef::gNull)
            Fail("the preset \"" + data.GetName().GetUTF8String() + "\" cannot be added");
    }
};

// Deletes the preset at the data's index.
class DeletePDFExportStyleCmd final : public PresetCommand {
public:
    using PresetCommand::PresetCommand;

protected:
    void Apply(IPDFExportStyleList& list, const IPDFExportStyleCmdData& data) override
    {
        const int32_t index = data.GetIndex();
        // DeleteStyle takes a name, so the index is turned into one first. It refuses the host's
        // presets, which makes the command fail for them as it does for an index outside the list.
        if (index < 0 || index >= list.GetNumStyles() || !list.DeleteStyle(list.GetNthStyleName(index)))
            Fail("the preset at " + std::to_string(index) + " cannot be deleted");
    }
};

class OutputPagesImpl final : public CPMUnknown<IOutputPages> {
public:
    using CPMUnknown::CPMUnknown;
    void SetPages(const UIDList& pages) override { fPages = pages; }
    const UIDList& GetPages() const override { return fPages; }
    void SetName(const PMString& name) override { fName = name; }
    PMString GetName() const override { return fName; }

private:
    UIDList fPages;
    PMString fName;
};

// ---- What a page shows ----

// A character drawn on a page: its baseline start (page space, y
// downwards), size and font (an index into the file's fonts, -1 Courier).
// Spaces are drawn too, so that the text reads with its words apart.
struct PdfGlyph {
    float x = 0, y = 0, size = 0;
    int unicode = 0;
    int font = -1;
};

// A placed image: its pixels (RGB, on white where they were transparent)
// over its bounds, clipped to its frame.
struct PdfImage {
    fz_rect box{};
    fz_rect clip{};
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// A character of a story set on a page: its cell on its line (page space,
// y downwards); paragraph ends and other invisible characters have an
// empty cell and are not drawn.
struct PdfCell {
    UID story;
    int32_t index = 0;
    fz_rect box{};
    // Also true for a space, so that PlaceHyperlinks can carry a link across the gap between two
    // words.
    bool drawn = false;
};

// The part of a story a text column on the page holds, and its top left.
struct PdfColumn {
    UID story;
    // Positions in the story, with end one past the last character.
    int32_t start = 0, end = 0;
    fz_point topLeft{};
};

// A link annotation: over `box`, to a URI or to a point of a page of the
// file.
struct PdfLink {
    fz_rect box{};
    std::string uri;
    // An index into the exported pages, not the document's page number; -1 means that uri is the
    // destination.
    int targetPage = -1;
    fz_point target{};
};

// What DescribePage gathers from one page and WritePages paints. Coordinates are points from the
// page's top left, y downwards. A page without geometry stays 0 by 0 but keeps its place, so an
// index into the described pages matches the list of pages to export.
struct PdfPage {
    float width = 0, height = 0;
    std::vector<fz_rect> outlines;
    std::vector<fz_rect> cellOutlines;  // tables' cells, thinner
    std::vector<PdfImage> images;
    std::vector<PdfGlyph> glyphs;
    std::vector<PdfCell> cells;
    std::vector<PdfColumn> columns;
    std::vector<PdfLink> links;
};

// The font files of an export's text: a font's index by its file and face.
using PdfFonts = std::vector<std::pair<std::string, long>>;

// Finds the font by file and face, or appends it. Glyphs store the index and WritePages loads the
// fonts in this same order, so entries may be added at the end but not removed or moved.
int PdfFontIndex(PdfFonts& fonts, const HostFont* font)
{
    if (font == nullptr)
        return -1;
    const auto key = std::make_pair(font->GetFilePath(), font->GetFaceIndex());
    const auto found = std::find(fonts.begin(), fonts.end(), key);
    if (found != fonts.end())
        return static_cast<int>(found - fonts.begin());
    fonts.push_back(key);
    return static_cast<int>(fonts.size()) - 1;
}

bool IsShown(IDataBase* db, UID uid)
{
    InterfacePtr<IItemVisibility> visibility(db, uid, IID_IITEMVISIBILITY);
    // An item that has no visibility interface counts as shown.
    return !visibility || !visibility->IsHidden();
}

PMRect SpreadBounds(IDataBase* db, UID uid)
{
    InterfacePtr<IGeometry> geometry(db, uid, IID_IGEOMETRY);
    // The empty rectangle tells the callers to leave the item's outline or image out. Otherwise
    // the bounds include the stroke, so they can be larger than the path.
    if (!geometry || geometry->GetPathBoundingBox().IsEmpty())
        return PMRect();
    return geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry));
}

// Both rectangles are in spread coordinates; taking away the page's top left gives page space. On
// a page whose left edge is at 612, an item from 648 to 748 lies from 36 to 136.
fz_rect ToPage(const PMRect& r, const PMRect& page)
{
    return fz_make_rect(static_cast<float>(r.Left() - page.Left()), static_cast<float>(r.Top() - page.Top()),
                        static_cast<float>(r.Right() - page.Left()), static_cast<float>(r.Bottom() - page.Top()));
}

// The glyphs of a line set by the setter (page space) and, for the
// hyperlinks, the cell of each of its characters in `story`.
void AddLine(HostTextSetter& setter, const std::wstring& text, int32_t textStart, const HostSetLine& line,
             const PMRect& page, UID story, PdfFonts& fonts, PdfPage& out)
{
    const auto baseline = static_cast<float>(line.baseline - page.Top());
    const auto top = static_cast<float>(line.top - page.Top());
    const auto glyph = [&](int32_t index, PMReal x, int unicode) {
        const HostFont* font = setter.FontAt(index);
        // For 12 pt text without a font, the glyph below becomes Courier at 10 pt, whose advance
        // of 6 pt is half of 12.
        const auto size = static_cast<float>(setter.SizeAt(index));
        // Without the measured font, Courier (0.6 em) at the half-em advance
        // the setting gave.
        out.glyphs.push_back({static_cast<float>(x - page.Left()), baseline, font != nullptr ? size : size * 5 / 6,
                              unicode, PdfFontIndex(fonts, font)});
    };
    for (int32_t i = line.start; i < line.start + line.count; ++i) {
        // Positions on a line count in the whole story, while text starts at textStart and the
        // line's x and width at its own first character. With textStart 100 and a line from 140,
        // character 142 is text[42] and x[2].
        const size_t at = static_cast<size_t>(i - line.start);
        const wchar_t c = text[static_cast<size_t>(i - textStart)];
        const bool drawn = HostTextSetter::Draws(c);
        if (drawn || c == L' ')
            glyph(i, line.x[at], static_cast<int>(c));
        // A space's cell is as wide as the space: a link over words covers
        // the spaces between them.
        const auto x0 = static_cast<float>(line.x[at] - page.Left());
        const float x1 = drawn || c == L' ' ? x0 + static_cast<float>(line.width[at]) : x0;
        // Table text comes with no story and gets no cells, so links and anchors do not find it.
        // An invisible character of a story does get one, of no width, which lets FindAnchor place
        // an anchor on a paragraph end.
        if (story != kInvalidUID)
            out.cells.push_back(
                {story, i, fz_make_rect(x0, top, x1, top + static_cast<float>(line.height)), drawn || c == L' '});
    }
    // The hyphen is not in the story, so it takes the last character's font and size, stands at
    // that character's right edge and gets no cell.
    if (line.hyphenated && line.count > 0) {
        const size_t last = static_cast<size_t>(line.count - 1);
        glyph(line.start + line.count - 1, line.x[last] + line.width[last], '-');
    }
}

// A table at its anchor's line: its cells' outlines and their text.
void AddTable(IDataBase* db, UID tableFrame, const PMPoint& topLeft, const PMRect& page, PdfFonts& fonts,
              PdfPage& out)
{
    const HostSetTable table(db, tableFrame, topLeft);
    for (const HostSetTable::Cell& cell : table.cells) {
        out.cellOutlines.push_back(ToPage(cell.box, page));
        for (const HostSetLine& line : cell.lines)
            AddLine(*table.setter, table.characters, 0, line, page, kInvalidUID, fonts, out);
    }
}

// The text of a column set in lines as the text setting sets it, with the
// cell of every character on a line that shows, and its tables.
void AddColumnText(IDataBase* db, UID column, const PMRect& page, PdfFonts& fonts, PdfPage& out)
{
    InterfacePtr<ITextFrameColumn> data(db, column, IID_ITEXTFRAMECOLUMN);
    InterfacePtr<ITextModel> text(data ? data->QueryTextModel() : nullptr);
    if (!text)
        return;
    const PMRect area = HostColumnTextArea(db, column);
    const UID story = data->GetTextModelUID();
    const int32_t start = data->TextStart();
    const std::wstring shown = text->CopyRange(start, data->TextSpan());
    // The column is noted before its lines are set, and even when none of them shows, since
    // FindAnchor falls back on it for positions that have no cell.
    out.columns.push_back({story, start, start + static_cast<int32_t>(shown.size()),
                           fz_make_point(static_cast<float>(area.Left() - page.Left()),
                                         static_cast<float>(area.Top() - page.Top()))});
    HostTextSetter setter(*text);
    for (const HostSetLine& line : setter.Set(start, start + static_cast<int32_t>(shown.size()), area)) {
        if (!line.shown)
            break;
        if (line.table != kInvalidUID)
            AddTable(db, line.table, PMPoint(line.x.front(), line.top), page, fonts, out);
        else
            AddLine(setter, shown, start, line, page, story, fonts, out);
    }
}

// A placed graphic's pixels over its bounds, inside its frame.
void AddImage(IDataBase* db, UID graphic, const PMRect& frame, const PMRect& page, PdfPage& out)
{
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    const PMRect bounds = SpreadBounds(db, graphic);
    // AddItem offers the children of a frame here without asking what they are; one that gives no
    // pixels is simply left out.
    if (bounds.IsEmpty() || !HostGetRGBPixels(db, graphic, true, rgba, width, height) || width == 0 || height == 0)
        return;
    PdfImage image;
    image.box = ToPage(bounds, page);
    image.clip = ToPage(frame, page);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgb.resize(size_t(width) * height * 3);
    // Mixes each channel with white by the pixel's alpha, and the added 127 rounds to the nearest
    // value. For 200 at alpha 128 this is (25600 + 32385 + 127) / 255 = 227; alpha 0 gives 255 and
    // alpha 255 the channel itself.
    for (size_t i = 0; i < size_t(width) * height; ++i)
        for (size_t k = 0; k < 3; ++k)
            image.rgb[i * 3 + k] =
                static_cast<unsigned char>((rgba[i * 4 + k] * rgba[i * 4 + 3] + 255 * (255 - rgba[i * 4 + 3]) + 127) / 255);
    out.images.push_back(std::move(image));
}

// Collects an item and, by recursion, what lies below it. The results go into separate lists by
// kind, so the stacking order is kept within a kind but not between kinds.
void AddItem(IDataBase* db, UID item, const PMRect& page, PdfFonts& fonts, PdfPage& out)
{
    if (!IsShown(db, item))
        return;
    const ClassID classId = db->GetClass(item);
    if (classId == kGuideItemBoss)
        return;
    // This object only groups the text columns. Returning here keeps the recursion at the end from
    // visiting the columns as items.
    if (classId == kMultiColumnItemBoss) {
        for (UID column : Children(db, item))
            AddColumnText(db, column, page, fonts, out);
        return;
    }
    if (InterfacePtr<IGraphicFrameData>(db, item, IID_IGRAPHICFRAMEDATA)) {
        const PMRect bounds = SpreadBounds(db, item);
        // A graphic is added by the frame that holds it, because the frame's bounds are its clip.
        // The recursion below visits the same children again for what they hold themselves.
        for (UID child : Children(db, item))
            if (db->GetClass(child) != kMultiColumnItemBoss && IsShown(db, child))
                AddImage(db, child, bounds, page, out);
        if (!bounds.IsEmpty())
            out.outlines.push_back(ToPage(bounds, page));
    }
    for (UID child : Children(db, item))
        AddItem(db, child, page, fonts, out);
}

PdfPage DescribePage(IDataBase* db, UID page, PdfFonts& fonts)
{
    PdfPage out;
    InterfacePtr<IGeometry> geometry(db, page, IID_IGEOMETRY);
    if (!geometry)
        return out;
    const PMRect inner = geometry->GetPathBoundingBox();
    out.width = static_cast<float>(inner.Width());
    out.height = static_cast<float>(inner.Height());
    // The page's rectangle in spread coordinates, the space in which the items' bounds and the
    // text lines come; its top left is what the Add functions take away.
    const PMRect bounds = InnerToSpreadMatrix(geometry).Transform(inner);
    InterfacePtr<ISpread> spread(db, SpreadOf(db, page), IID_ISPREAD);
    std::vector<UID> items;
    if (spread)
        spread->GetItemsOnPage(spread->GetPageIndex(page), items, false, false, false);
    for (UID item : items) {
        // A top-level item's parent is its spread layer, which leads to the document layer. Hiding
        // the layer or making it non-printing takes the item out of the PDF with all it holds; an
        // item without such a layer is kept.
        InterfacePtr<ISpreadLayer> layer(db, Parent(db, item), IID_ISPREADLAYER);
        InterfacePtr<IDocumentLayer> docLayer(layer ? layer->QueryDocLayer() : nullptr);
        if (docLayer && (!docLayer->IsVisible() || !docLayer->IsPrintable()))
            continue;
        AddItem(db, item, bounds, fonts, out);
    }
    return out;
}

// ---- Hyperlinks ----

// A hyperlink of the document: its source's range and its destination, a
// URL or a text anchor.
struct PdfHyperlink {
    UID story;
    int32_t start = 0, length = 0;
    std::string url;
    UID anchorStory;
    int32_t anchorPosition = 0;
};

std::vector<PdfHyperlink> ReadHyperlinks(IDataBase* db)
{
    std::vector<PdfHyperlink> hyperlinks;
    InterfacePtr<IHyperlinkTable> table(RootRef(db), IID_IHYPERLINKTABLE);
    for (int32_t i = 0; table && i < table->GetHyperlinkCount(); ++i) {
        InterfacePtr<IHyperlink> hyperlink(db, table->GetNthHyperlinkUID(i), IID_IHYPERLINK);
        if (!hyperlink)
            continue;
        InterfacePtr<IHyperlinkSourceData> source(db, hyperlink->GetSourceUID(), IID_IHYPERLINKSOURCEDATA);
        InterfacePtr<ITextRangeData> range(source ? source->GetRangeRef() : UIDRef::gNull, IID_ITEXTRANGEDATA);
        InterfacePtr<IHyperlinkDestination> destination(hyperlink->GetDestinationRef(), IID_IHYPERLINKDESTINATION);
        // A hyperlink whose source or destination is gone, or whose source covers no characters,
        // has nothing to place and is passed over.
        if (!range || !destination || range->GetLength() <= 0)
            continue;
        // The values go in by the order of PdfHyperlink's fields, so a field added in the middle
        // there must be added here too.
        PdfHyperlink link{source->GetStoryUID(), range->GetStart(), range->GetLength(), {}, kInvalidUID, 0};
        if (destination->GetKind() == IHyperlinkDestination::kURL) {
            link.url = destination->GetText().GetUTF8String();
            // PlaceHyperlinks takes an empty URL as the sign for a text anchor, so a URL
            // destination without text must not get that far.
            if (link.url.empty())
                continue;
        } else {
            InterfacePtr<IHyperlinkDestinationData> anchorData(destination, IID_IHYPERLINKDESTINATIONDATA);
            InterfacePtr<IHyperlinkTextAnchor> anchor(
                db, anchorData ? anchorData->GetAnchorUID() : kInvalidUID, IID_IHYPERLINKTEXTANCHOR);
            if (!anchor)
                continue;
            link.anchorStory = anchorData->GetStoryUID();
            link.anchorPosition = anchor->GetPosition();
        }
        hyperlinks.push_back(std::move(link));
    }
    return hyperlinks;
}

// A URI action holds 7-bit text: bytes outside printable ASCII (spaces,
// controls, UTF-8 sequences) are percent-encoded.
std::string UriText(const std::string& url)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : url) {
        // A percent sign passes unchanged, so an address that is already encoded is not encoded
        // twice. A space becomes %20, and the two UTF-8 bytes C3 A9 become %C3%A9.
        if (c > 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// The exported page and point of a text anchor: the top left of the cell of
// its character, else of the column that holds the position; false when no
// exported page holds it.
bool FindAnchor(const std::vector<PdfPage>& pages, UID story, int32_t position, int& page, fz_point& point)
{
    // The exact character is looked for on every page before any column is tried, since a column
    // gives only its top left corner.
    for (size_t i = 0; i < pages.size(); ++i) {
        for (const PdfCell& cell : pages[i].cells) {
            if (cell.story == story && cell.index == position) {
                page = static_cast<int>(i);
                point = fz_make_point(cell.box.x0, cell.box.y0);
                return true;
            }
        }
    }
    // A position can lie in a column and have no cell: on a line that does not show, or when it is
    // the anchor of a table, whose line is added through AddTable.
    for (size_t i = 0; i < pages.size(); ++i) {
        for (const PdfColumn& column : pages[i].columns) {
            if (column.story == story && position >= column.start && position < column.end) {
                page = static_cast<int>(i);
                point = column.topLeft;
                return true;
            }
        }
    }
    return false;
}

// Puts a link annotation over every run of the source's drawn characters
// on one line, on each page that shows them. A link whose text anchor is on
// no exported page is left out.
void PlaceHyperlinks(const std::vector<PdfHyperlink>& hyperlinks, std::vector<PdfPage>& pages)
{
    for (const PdfHyperlink& hyperlink : hyperlinks) {
        PdfLink link;
        if (!hyperlink.url.empty())
            link.uri = UriText(hyperlink.url);
        else if (!FindAnchor(pages, hyperlink.anchorStory, hyperlink.anchorPosition, link.targetPage, link.target))
            continue;
        const int32_t end = hyperlink.start + hyperlink.length;
        for (PdfPage& page : pages) {
            // Starts afresh on each page. Once it is set, this hyperlink has put a link on this
            // page, so links.back() below is its own.
            const PdfCell* previous = nullptr;
            for (const PdfCell& cell : page.cells) {
                if (cell.story != hyperlink.story || cell.index < hyperlink.start || cell.index >= end ||
                    !cell.drawn)
                    continue;
                // A cell joins the box before it only when it is the next character, on the same
                // line top, and starts exactly where the last one ended. A source with characters
                // 10 to 14 on one line and 15 to 19 on the next thus gives two annotations with
                // the same destination.
                if (previous != nullptr && previous->index + 1 == cell.index && previous->box.y0 == cell.box.y0 &&
                    previous->box.x1 == cell.box.x0) {
                    page.links.back().box = fz_union_rect(page.links.back().box, cell.box);
                } else {
                    link.box = cell.box;
                    page.links.push_back(link);
                }
                previous = &cell;
            }
        }
    }
}

// ---- Writing ----

// A link annotation on the page, to a URI or to a point of a page of the
// file (page space, y downwards, turned into the PDF's).
void AddLinkAnnotation(fz_context* ctx, pdf_document* doc, pdf_obj* page, float height, const PdfLink& link,
                       pdf_obj* target, float targetHeight)
{
    // Called inside the fz_try of WritePages, so a failing library call jumps from here to the
    // handlers there. The page gets its array of annotations with its first link.
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    if (annots == nullptr)
        annots = pdf_dict_put_array(ctx, page, PDF_NAME(Annots), 1);
    pdf_obj* annot = pdf_add_new_dict(ctx, doc, 6);
    pdf_array_push_drop(ctx, annots, annot);  // the array keeps it
    pdf_dict_put(ctx, annot, PDF_NAME(Type), PDF_NAME(Annot));
    pdf_dict_put(ctx, annot, PDF_NAME(Subtype), PDF_NAME(Link));
    // PDF measures y upwards from the page's bottom, so the edges swap as they are turned: on a
    // page 792 high, a box from 100 to 112 becomes 680 to 692.
    pdf_dict_put_rect(ctx, annot, PDF_NAME(Rect),
                      fz_make_rect(link.box.x0, height - link.box.y1, link.box.x1, height - link.box.y0));
    pdf_obj* border = pdf_dict_put_array(ctx, annot, PDF_NAME(Border), 3);
    // A border of three zeros keeps viewers from drawing a frame around the link.
    for (int i = 0; i < 3; ++i)
        pdf_array_push_int(ctx, border, 0);
    pdf_dict_put(ctx, annot, PDF_NAME(P), page);
    pdf_obj* action = pdf_dict_put_dict(ctx, annot, PDF_NAME(A), 2);
    if (target != nullptr) {
        pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(GoTo));
        // The point is turned with the height of the page it lies on, which can differ from the
        // height of the link's page. The null in the zoom's place keeps the reader's current zoom.
        pdf_obj* destination = pdf_dict_put_array(ctx, action, PDF_NAME(D), 5);
        pdf_array_push(ctx, destination, target);
        pdf_array_push(ctx, destination, PDF_NAME(XYZ));
        pdf_array_push_real(ctx, destination, link.target.x);
        pdf_array_push_real(ctx, destination, targetHeight - link.target.y);
        pdf_array_push(ctx, destination, PDF_NULL);
    } else {
        pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(URI));
        pdf_dict_put_string(ctx, action, PDF_NAME(URI), link.uri.c_str(), link.uri.size());
    }
}

// Writes the pages to the file; false when the library failed (its message
// is the context's). No C++ object lives in this frame, which the library's
// error jumps return to; `pageObjects` has room for every page, `loaded`
// for every font file.
bool WritePages(fz_context* ctx, const std::vector<PdfPage>& pages, const PdfFonts& fonts, const char* file,
                pdf_obj** pageObjects, fz_font** loaded)
{
    pdf_document* doc = nullptr;
    fz_device* device = nullptr;
    pdf_obj* resources = nullptr;
    fz_buffer* contents = nullptr;
    fz_font* courier = nullptr;
    fz_path* outline = nullptr;
    fz_text* text = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_image* image = nullptr;
    // These variables change inside fz_try, and the library leaves it by longjmp on an error.
    // Without fz_var the compiler may hold them in registers, and the clean-up below would drop
    // outdated pointers.
    fz_var(doc);
    fz_var(device);
    fz_var(resources);
    fz_var(contents);
    fz_var(courier);
    fz_var(outline);
    fz_var(text);
    fz_var(pixmap);
    fz_var(image);
    volatile bool failed = false;
    fz_try(ctx)
    {
        doc = pdf_create_document(ctx);
        courier = fz_new_base14_font(ctx, "Courier");
        // Slot f belongs to index f in the glyphs. A font file that does not load ends the whole
        // export through the handlers below; the slots after it are still null, which the drop
        // functions accept.
        for (size_t f = 0; f < fonts.size(); ++f)
            loaded[f] = fz_new_font_from_file(ctx, nullptr, fonts[f].first.c_str(), static_cast<int>(fonts[f].second), 0);
        const float black[3] = {0, 0, 0};
        fz_stroke_state stroke = fz_default_stroke_state;
        for (size_t i = 0; i < pages.size(); ++i) {
            const PdfPage& page = pages[i];
            const fz_rect mediabox = fz_make_rect(0, 0, page.width, page.height);
            // The device of pdf_page_write takes y downwards and turns it itself, so the drawing
            // calls below pass page space with fz_identity. Annotations do not go through the
            // device, and AddLinkAnnotation turns them by hand.
            device = pdf_page_write(ctx, doc, mediabox, &resources, &contents);
            // A page is painted by kind: images first, then outlines, then text, so an image does
            // not cover text even when its item lies above.
            for (size_t m = 0; m < page.images.size(); ++m) {
                const PdfImage& placed = page.images[m];
                // The pixmap uses the samples where they are and does not copy them, so the
                // described pages must outlive it. The const_cast is there for the function's
                // signature; the samples are only read.
                pixmap = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), placed.width, placed.height, nullptr, 0,
                                                 placed.width * 3, const_cast<unsigned char*>(placed.rgb.data()));
                image = fz_new_image_from_pixmap(ctx, pixmap, nullptr);
                outline = fz_new_path(ctx);
                fz_rectto(ctx, outline, placed.clip.x0, placed.clip.y0, placed.clip.x1, placed.clip.y1);
                fz_clip_path(ctx, device, outline, 0, fz_identity, fz_infinite_rect);
                // An image fills the unit square, which the matrix stretches over the box: one
                // from (36, 36) to (136, 86) gives scales of 100 and 50 and an offset of (36, 36).
                fz_fill_image(ctx, device, image,
                              fz_make_matrix(placed.box.x1 - placed.box.x0, 0, 0, placed.box.y1 - placed.box.y0,
                                             placed.box.x0, placed.box.y0),
                              1.0f, fz_default_color_params);
                fz_pop_clip(ctx, device);
                fz_drop_path(ctx, outline);
                // A dropped pointer is set to null at once, since the clean-up drops these
                // variables again and would otherwise release the path twice. The same holds for
                // the others below.
                outline = nullptr;
                fz_drop_image(ctx, image);
                image = nullptr;
                fz_drop_pixmap(ctx, pixmap);
                pixmap = nullptr;
            }
            // The first pass draws the frames at half a point, the second the table cells at a
            // quarter.
            for (int pass = 0; pass < 2; ++pass) {
                const std::vector<fz_rect>& rects = pass == 0 ? page.outlines : page.cellOutlines;
                stroke.linewidth = pass == 0 ? 0.5f : 0.25f;
                for (size_t r = 0; r < rects.size(); ++r) {
                    outline = fz_new_path(ctx);
                    fz_rectto(ctx, outline, rects[r].x0, rects[r].y0, rects[r].x1, rects[r].y1);
                    fz_stroke_path(ctx, device, outline, &stroke, fz_identity, fz_device_rgb(ctx), black, 1.0f,
                                   fz_default_color_params);
                    fz_drop_path(ctx, outline);
                    outline = nullptr;
                }
            }
            // One text object for each run of glyphs in one font.
            for (size_t g = 0; g < page.glyphs.size();) {
                const int fontIndex = page.glyphs[g].font;
                fz_font* font = fontIndex >= 0 ? loaded[fontIndex] : courier;
                text = fz_new_text(ctx);
                // The first glyph matches its own font index, so each round takes at least one and
                // the outer loop, which has no step of its own, comes to an end.
                for (; g < page.glyphs.size() && page.glyphs[g].font == fontIndex; ++g) {
                    const PdfGlyph& glyph = page.glyphs[g];
                    // Glyph shapes have y upwards and page space has it downwards; the negative
                    // scale keeps the letters from standing on their heads.
                    fz_matrix trm = fz_scale(glyph.size, -glyph.size);
                    trm.e = glyph.x;
                    trm.f = glyph.y;
                    fz_show_glyph(ctx, text, font, trm, fz_encode_character(ctx, font, glyph.unicode), glyph.unicode, 0,
                                  0, FZ_BIDI_LTR, FZ_LANG_UNSET);
                }
                fz_fill_text(ctx, device, text, fz_identity, fz_device_rgb(ctx), black, 1.0f, fz_default_color_params);
                fz_drop_text(ctx, text);
                text = nullptr;
            }
            // Closing writes out what the device still holds, so it must come before contents goes
            // into the page object below.
            fz_close_device(ctx, device);
            fz_drop_device(ctx, device);
            device = nullptr;
            // The page's object is kept beyond this round, because the links need it as their
            // place and as their target. INT_MAX puts the page after those already there.
            pageObjects[i] = pdf_add_page(ctx, doc, mediabox, 0, resources, contents);
            pdf_insert_page(ctx, doc, INT_MAX, pageObjects[i]);
            pdf_drop_obj(ctx, resources);
            resources = nullptr;
            fz_drop_buffer(ctx, contents);
            contents = nullptr;
        }
        // Links last: one may go to a later page.
        for (size_t i = 0; i < pages.size(); ++i) {
            for (const PdfLink& link : pages[i].links) {
                const bool internal = link.targetPage >= 0;
                AddLinkAnnotation(ctx, doc, pageObjects[i], pages[i].height, link,
                                  internal ? pageObjects[static_cast<size_t>(link.targetPage)] : nullptr,
                                  internal ? pages[static_cast<size_t>(link.targetPage)].height : 0);
            }
        }
        pdf_write_options options = pdf_default_write_options;
        options.do_compress = 1;
        pdf_save_document(ctx, doc, file, &options);
    }
    fz_always(ctx)
    {
        // Reached after success and after failure alike. Whatever was finished or not yet made is
        // null here, and the drop functions pass over null.
        fz_drop_text(ctx, text);
        fz_drop_path(ctx, outline);
        fz_drop_image(ctx, image);
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_font(ctx, courier);
        for (size_t f = 0; f < fonts.size(); ++f) {
            fz_drop_font(ctx, loaded[f]);
            loaded[f] = nullptr;
        }
        fz_drop_device(ctx, device);
        pdf_drop_obj(ctx, resources);
        fz_drop_buffer(ctx, contents);
        for (size_t i = 0; i < pages.size(); ++i)
            pdf_drop_obj(ctx, pageObjects[i]);
        pdf_drop_document(ctx, doc);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    return !failed;
}

// Writes the pages through a temporary file; false with a message.
bool WritePdf(const std::vector<PdfPage>& pages, const PdfFonts& fonts, const std::string& path, std::string& error)
{
    const std::string temporary = path + ".writing-" + std::to_string(getpid());
    // These arrays live here because an error jump out of WritePages' calls would skip a vector's
    // destructor there. Starting with null lets the clean-up run over slots that were not filled.
    std::vector<pdf_obj*> pageObjects(pages.size(), nullptr);
    std::vector<fz_font*> loaded(fonts.size(), nullptr);
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) {
        error = "the PDF library cannot start";
        return false;
    }
    bool ok = WritePages(ctx, pages, fonts, temporary.c_str(), pageObjects.data(), loaded.data());
    // The message belongs to the context, so it must be copied before the context is dropped.
    if (!ok)
        error = std::string("the PDF could not be written (") + fz_caught_message(ctx) + ")";
    fz_drop_context(ctx);
    // Only a finished file takes the target's place, so an earlier PDF at that path survives a
    // failed export.
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "the PDF could not be put in place";
    }
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

class PDFExportCmd final : public Command {
public:
    explicit PDFExportCmd(IPMUnknown* boss) : Command(boss) { SetUndoability(kAutoUndo); }
    void Do() override
    {
        InterfacePtr<ISysFileData> file(this, IID_ISYSFILEDATA);
        InterfacePtr<IOutputPages> output(this, IID_IOUTPUTPAGES);
        if (!file || file->GetSysFile().empty()) {
            Fail("the PDF export has no file");
            return;
        }
        UIDList pages = output ? output->GetPages() : UIDList();
        // The pages' own database comes first and the command's item list stands in for it. An
        // empty list of pages then means the whole document, taken from its page list.
        IDataBase* db = pages.GetDataBase() != nullptr ? pages.GetDataBase() : GetItemList().GetDataBase();
        if (pages.IsEmpty() && db != nullptr) {
            InterfacePtr<IPageList> list(RootRef(db), IID_IPAGELIST);
            for (int32_t i = 0; list && i < list->Count(); ++i)
                pages.Append(list->GetNth(i));
        }
        if (db == nullptr || pages.IsEmpty()) {
            Fail("the PDF export has no pages");
            return;
        }
        std::vector<PdfPage> described;
        PdfFonts fonts;
        // The pages are described before anything is written, so an object that is not a page
        // fails the command without touching the file. One list of fonts serves them all, and a
        // font used on several pages is loaded once.
        for (UID page : pages) {
            if (db->GetClass(page) != kPageBoss) {
                Fail("the PDF export was given an object that is not a page");
                return;
            }
            described.push_back(DescribePage(db, page, fonts));
        }
        // Must wait until the last page is described, since a text anchor can lie on a page after
        // its link.
        PlaceHyperlinks(ReadHyperlinks(db), described);
        std::string error;
        if (!WritePdf(described, fonts, file->GetSysFile(), error))
            Fail("cannot export \"" + file->GetSysFile() + "\": " + error);
    }
};

// The values count up from the first, so a name put in the middle renumbers those after it; a new
// one belongs at the end.
enum : uint32_t {
    kPDFExportPrefsImpl = 0x7F02E0,
    kPDFExportStyleListImpl,
    kOutputPagesImpl,
    kPDFExportCmdImpl,
    kPDFExportStyleCmdDataImpl,
    kAddPDFExportStyleCmdImpl,
    kDeletePDFExportStyleCmdImpl,
};

// Only the preferences are persistent, and theirs is the class with a ReadWrite. The list of
// presets is plain: Styles() rebuilds it, with the user's presets coming from the file that Save
// writes.
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<PDFExportPrefsImpl, ImplKind::kPersistent>(kPDFExportPrefsImpl, "PDFExportPrefsImpl"),
    MakeImplementationRecord<PDFExportStyleListImpl, ImplKind::kPlain>(kPDFExportStyleListImpl,
                                                                      "PDFExportStyleListImpl"),
    MakeImplementationRecord<OutputPagesImpl, ImplKind::kPlain>(kOutputPagesImpl, "OutputPagesImpl"),
    MakeImplementationRecord<PDFExportCmd, ImplKind::kPlain>(kPDFExportCmdImpl, "PDFExportCmd"),
    MakeImplementationRecord<PDFExportStyleCmdDataImpl, ImplKind::kPlain>(kPDFExportStyleCmdDataImpl,
                                                                         "PDFExportStyleCmdDataImpl"),
    MakeImplementationRecord<AddPDFExportStyleCmd, ImplKind::kPlain>(kAddPDFExportStyleCmdImpl,
                                                                    "AddPDFExportStyleCmd"),
    MakeImplementationRecord<DeletePDFExportStyleCmd, ImplKind::kPlain>(kDeletePDFExportStyleCmdImpl,
                                                                       "DeletePDFExportStyleCmd"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

}  // namespace

namespace HostInternal {
// Declared here for the table below, where it supplies the implementations of the export command's
// plain data, such as its file; the extra data interface borrows the one for integer data.
ImplementationID DataImplementation(PMIID iid);
}

namespace {

const PluginResources& Resources()
{
    // Built at the first call and kept, so the reference returned stays good. The last entry adds
    // the list of presets to the workspace's boss, which is where PresetChanged looks for it.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kPDFExportStyleBoss, kInvalidClass, {I(IID_IPDFEXPORTPREFS, kPDFExportPrefsImpl)}, "kPDFExportStyleBoss"},
            {kPDFExportCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kPDFExportCmdImpl), I(IID_IPDFEXPORTPREFS, kPDFExportPrefsImpl),
              {IID_IPDFEXPORTEXTRADATA, DataImplementation(IID_IINTDATA)},
              {IID_IUIFLAGDATA, DataImplementation(IID_IUIFLAGDATA)},
              {IID_ISYSFILEDATA, DataImplementation(IID_ISYSFILEDATA)}, I(IID_IOUTPUTPAGES, kOutputPagesImpl)},
             "kPDFExportCmdBoss"},
            {kAddPDFExportStyleCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kAddPDFExportStyleCmdImpl), I(IID_IPDFEXPORTPREFS, kPDFExportPrefsImpl),
              I(IID_IPDFEXPORTSTYLECMDDATA, kPDFExportStyleCmdDataImpl)},
             "kAddPDFExportStyleCmdBoss"},
            {kDeletePDFExportStyleCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kDeletePDFExportStyleCmdImpl),
              I(IID_IPDFEXPORTSTYLECMDDATA, kPDFExportStyleCmdDataImpl)},
             "kDeletePDFExportStyleCmdBoss"},
        },
        {{kWorkspaceBoss, {I(IID_IPDFEXPORTSTYLELIST, kPDFExportStyleListImpl)}}}};
    return resources;
}

}  // namespace

// Replaces the editor set before; an empty function brings back the state in which EditStyle
// counts as cancelled.
void HostSetPresetEditor(std::function<bool(IPDFExportPrefs*)> editor) { PresetEditor() = std::move(editor); }

// Constructor and destructor must pair up for the count to return to 0, so the object is meant to
// live in the scope that should stay quiet.
SuppressProgressBarDisplay::SuppressProgressBarDisplay() { ++gSuppressed; }
SuppressProgressBarDisplay::~SuppressProgressBarDisplay() { --gSuppressed; }
bool SuppressProgressBarDisplay::IsSuppressed() { return gSuppressed > 0; }

// Hands the model the boss table together with the implementation records. An id from the enum
// above that the table uses needs its record in kRecords.
void RegisterHostPdfExport(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
