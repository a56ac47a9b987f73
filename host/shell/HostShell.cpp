/*
 * Runs the command-line shell from its arguments to its exit status. ParseHostShellOptions turns
 * the arguments into settings and an ordered list of steps; RunHostShell then loads the plug-ins,
 * starts the session, passes each step to RunStep, opens the windows if asked and shuts the
 * session down. A failed plug-in or step is remembered in the status and does not stop the rest.
 * The signal handler shares one flag with the serve loop and the windows, so an interruption ends
 * the waiting but not the orderly shutdown. No document is held between steps: RunStep looks up
 * the front one each time.
 */
#include "HostShell.h"

#include "HostDump.h"
#include "HostExtensionEvents.h"
#include "HostImages.h"
#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "HostRunLoop.h"
#include "HostScriptStep.h"
#include "HostShellRequests.h"
#include "HostWindow.h"
#include "HostStructure.h"
#include "HostSession.h"
#include "HostUI.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "IDataBase.h"
#include "ICommand.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Volatile so that the waiting loop reads it again on each turn and sees what the signal handler
// wrote. No step sets it back to 0, so a serve step that comes after an interruption ends without
// a single idle slice.
volatile int gInterrupted = 0;

void OnInterrupt(int)
{
    // Set before the quit request, so that a loop woken by that request already finds the flag.
    gInterrupted = 1;
    HostRunLoopRequestQuit();  // a plug-in's wait in progress ends
}

// A shell that serves catches SIGINT (Ctrl-C) and SIGTERM from its start, so
// that an interruption while the plug-ins start still ends in an orderly
// shutdown.
void CatchInterruptions()
{
    // The empty initialiser leaves sa_flags at 0, so SA_RESTART is off and a system call that is
    // blocked when the signal comes may return early with EINTR.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Runs the idle loop until the shell is interrupted; the shell then goes on
// with its next step and shuts down in order.
void ServeUntilInterrupted(HostSession& session, ShellRequestFile* requests)
{
    std::printf("ardo-host: serving until interrupted (Ctrl-C)\n");
    // Standard output is usually buffered when it goes to a pipe or a file; without the flush a
    // program that waits for this line would not see it.
    std::fflush(stdout);
    while (gInterrupted == 0) {
        // Idling in slices of 100 milliseconds bounds how long an appended request waits for its
        // turn. Poll also runs once more after the slice in which an interruption came, before the
        // loop tests the flag.
        session.RunIdleFor(100);
        if (requests != nullptr)
            requests->Poll();
    }
    std::printf("ardo-host: interrupted, shutting down\n");
}

bool ParseNumber(const std::string& text, unsigned& value)
{
    // Nine digits at most keep the value at or below 999999999, so it cannot overflow a 32-bit
    // unsigned. An empty text, a sign or a space is refused, and value is then left alone.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    value = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

// Goes from the session to the application to its file handler and gives null where that chain
// breaks. The result is the bare pointer from QueryInterface; RunStep puts it into an InterfacePtr
// at once.
IDocFileHandler* QueryFileHandler()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    return app ? static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)) : nullptr;
}

// Turns an error code into a step's result. Success prints nothing; a failure prints the global
// error's text and then clears the global code, so that a later step does not start with an old
// error.
bool Report(ErrorCode code, const char* what)
{
    if (code == kSuccess)
        return true;
    std::fprintf(stderr, "ardo-host: %s failed: %s\n", what, ErrorUtils::PMGetGlobalErrorString().GetUTF8String().c_str());
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return false;
}

// The demo document: "Demo page" with a headline, a story in two columns,
// a coloured box and an empty graphic frame.
bool MakeDemoDocument(IDocFileHandler& files)
{
    const UIDRef document = files.NewDocument(PMString("Demo page", PMString::kDontTranslateDuringCall));
    IDataBase* db = document.GetDataBase();
    if (db == nullptr)
        return false;
    InterfacePtr<ISpreadList> spreads(HostInternal::RootRef(db), IID_ISPREADLIST);
    const UID spread = spreads && spreads->Count() > 0 ? spreads->GetNth(0) : kInvalidUID;
    InterfacePtr<ISpread> spreadData(db, spread, IID_ISPREAD);
    // The frames go on the first page of the first spread, so a spread without pages ends the work
    // here, with the new document left open.
    if (!spreadData || spreadData->GetNumPages() == 0)
        return false;
    const UID page = spreadData->GetNthPageUID(0);
    InterfacePtr<IGeometry> pageGeometry(db, page, IID_IGEOMETRY);
    // The page's box is mapped into spread coordinates and the frames below are placed relative to
    // it, so the layout holds wherever the page lies on its spread.
    const PMRect p = pageGeometry->GetStrokeBoundingBox(HostInternal::ToSpread(db, page));
    const UID layer = HostLayout::GetSpreadLayer(db, spread, kInvalidUID);
    // Margins of 48 on both sides: a page from 0 to 600 gives left 48 and right 552, so full-width
    // frames are 504 wide. Down the page the rows run from 48 to 110, 130 to 420, 440 to 600 and
    // 620 to 48 above the bottom, with gaps of 20. The page must be taller than 668 for the last
    // row to have any height.
    const PMReal left = p.Left() + 48;
    const PMReal right = p.Right() - 48;
    HostLayout::NewTextFrame(db, layer, PMRect(left, p.Top() + 48, right, p.Top() + 110), 1,
                             L"Harbour works reopen the old quay");
    HostLayout::NewTextFrame(db, layer, PMRect(left, p.Top() + 130, right, p.Top() + 420), 2,
                             L"The city council voted on Monday to reopen the old quay to small boats after "
                             L"three years of repairs. Work on the sea wall ended in the spring, and the "
                             L"harbour master expects the first moorings to be let before the summer.\r"
                             L"Residents asked for the promenade to stay open during the works; the council "
                             L"agreed to close it only at night. A public meeting is planned for next week.");
    const UID box = HostLayout::NewRectangle(db, layer, PMRect(left, p.Top() + 440, left + 200, p.Top() + 600));
    const UID swatch = HostLayout::NewColorSwatch(db, PMString("Demo blue", PMString::kDontTranslateDuringCall),
                                                  0.55, 0.7, 0.9);
    InterfacePtr<IGraphicAttributes> attributes(db, box, IID_IGRAPHICATTRIBUTES);
    // Without a swatch the box stays as it was made, and the demo still counts as done.
    if (attributes && swatch != kInvalidUID)
        HostInternal::RunEdit(db, PMString("Fill", PMString::kDontTranslateDuringCall), [&] {
            attributes->SetFillSwatch(swatch);
            return true;
        });
    // Shares the row with the box, which ends at left + 200, and leaves a gap of 20 beside it.
    HostLayout::NewGraphicFrame(db, layer, PMRect(left + 220, p.Top() + 440, right, p.Top() + 600));
    HostLayout::NewTextFrame(db, layer, PMRect(left, p.Top() + 620, right, p.Bottom() - 48), 1,
                             L"Photo: the quay from the lighthouse.");
    return true;
}

// Reads an image file as placing it does and prints its size and the
// samples of its first pixel.
bool ReadImageStep(const std::string& path)
{
    HostPixels pixels;
    std::string reason;
    if (!HostReadPixels(path, pixels, reason)) {
        std::fprintf(stderr, "ardo-host: cannot read the image %s: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    std::printf("ardo-host: read %s: %u x %u pixels, first pixel", path.c_str(), pixels.width, pixels.height);
    // Stops at the channel count or at the end of the samples, whichever comes first, so an image
    // without samples prints none. With 3 channels the first three samples are printed.
    for (uint32_t i = 0; i < pixels.channels && i < pixels.samples.size(); ++i)
        std::printf(" %u", static_cast<unsigned>(pixels.samples[i]));
    std::printf("\n");
    return true;
}

// Carries out one step and tells whether it worked. The order of the tests matters: first the
// steps that need no file handler, then new, demo and open, which need one but no open document,
// and last those that work on the front document. A step moved further down could fail where it
// now works, such as reading an image with nothing open. A null requests means that serving polls
// no file.
bool RunStep(HostSession& session, const HostShellOptions::Step& step, ShellRequestFile* requests)
{
    using Step = HostShellOptions::Step;
    // Here the number counts passes; for the next kind it is a duration in milliseconds.
    if (step.kind == Step::kIdlePasses) {
        for (unsigned i = 0; i < step.number; ++i)
            session.RunIdlePass();
        return true;
    }
    if (step.kind == Step::kIdleFor) {
        session.RunIdleFor(step.number);
        return true;
    }
    if (step.kind == Step::kServe) {
        ServeUntilInterrupted(session, requests);
        return true;
    }
    // RunScriptStep prints its own answer, failures included, so Report is not used here.
    if (step.kind == Step::kScript)
        return RunScriptStep(step.argument);
    if (step.kind == Step::kReadImage)
        return ReadImageStep(step.argument);
    if (step.kind == Step::kMenu) {
        if (!HostUI::PerformMenuItem(step.argument)) {
            std::fprintf(stderr, "ardo-host: menu item not available: %s\n", step.argument.c_str());
            return false;
        }
        std::printf("ardo-host: menu picked: %s\n", step.argument.c_str());
        return true;
    }
    if (step.kind == Step::kListImplementations) {
        InterfacePtr<IObjectModel> model(session.GetSession(), IID_IOBJECTMODEL);
        // Goes by loaded plug-in and not by id, so a plug-in that registered nothing is still
        // listed, with a count of 0.
        for (const auto& plugin : session.GetPlugins()) {
            const auto ids = model->GetRegisteredImplementations(plugin.id);
            std::printf("plug-in 0x%X %s: %zu implementations\n", plugin.id.Get(), plugin.name.c_str(), ids.size());
            for (ImplementationID id : ids)
                std::printf("  0x%X\n", id.Get());
        }
        return true;
    }

    InterfacePtr<IDocFileHandler> files(QueryFileHandler());
    if (!files)
        return false;
    // Looked up again for each step, so a step after open finds the document that was just opened.
    // New, demo and open do not use it, which is why the null check waits until after them.
    const UIDRef front = ShellFrontDocument();
    // NewDocument signals failure with a null reference, which is turned into an error code here
    // so that Report can print and clear the error.
    if (step.kind == Step::kNew)
        return Report(files->NewDocument(PMString(step.argument.c_str())) == UIDRef::gNull ? kFailure : kSuccess, "new");
    if (step.kind == Step::kDemo)
        return Report(MakeDemoDocument(*files) ? kSuccess : kFailure, "demo");
    if (step.kind == Step::kOpen) {
        const UIDRef opened = files->Open(step.argument);
        if (opened == UIDRef::gNull)
            return Report(kFailure, "open");
        std::printf("ardo-host: opened %s\n", step.argument.c_str());
        return true;
    }
    if (front == UIDRef::gNull) {
        std::fprintf(stderr, "ardo-host: no document is open\n");
        return false;
    }
    switch (step.kind) {
    case Step::kSave:
        return Report(files->Save(front), "save");
    case Step::kSaveAs:
        return Report(files->SaveAs(front, step.argument), "save as");
    case Step::kClose:
        return Report(files->Close(front), "close");
    case Step::kDump:
        // Printed with fputs because the dump may contain percent signs, which printf would take
        // for formats.
        std::fputs(HostDumpDocument(front.GetDataBase()).c_str(), stdout);
        return true;
    case Step::kStructure:
        std::fputs(HostDescribeStructure(front.GetDataBase()).c_str(), stdout);
        return true;
    case Step::kDeleteItems:
        return Report(HostDeleteSpreadItems(front.GetDataBase()), "delete items");
    case Step::kDeleteText:
        return Report(HostDeleteStoriesText(front.GetDataBase()), "delete text");
    // The kinds handled further up have already returned, so this is reached only by a kind
    // without a case, and such a step counts as failed.
    default:
        return false;
    }
}

}  // namespace

// The text is written by hand and nothing ties it to the parser, so a change to the options in
// ParseHostShellOptions or to the defaults in RunHostShell has to be made here too. The pointer is
// to a string literal, which a caller must not free.
const char* HostShellUsage()
{
    return "usage: ardo-host [options] [DOCUMENT...]\n"
           "Loads the plug-ins (ArdoModel.so and ArdoUI.so beside the program unless told\n"
           "otherwise), registers their implementations and calls their Load, runs their\n"
           "start-up services, then does the steps below in the order given, and shuts\n"
           "down in order (shutdown services, documents closed, Unload, files unloaded).\n"
           "Each DOCUMENT given is opened (as --open does), in its place among the steps.\n"
           "\n"
           "Plug-ins:\n"
           "  --plugin-dir DIR       take ArdoModel.so and ArdoUI.so from DIR\n"
           "  --plugin FILE          load FILE instead (repeatable, in load order)\n"
           "  --no-plugins           load no plug-in\n"
           "Steps (without an idle step, one idle pass runs after start-up):\n"
           "  --idle-passes N        run N passes of the idle loop\n"
           "  --idle-ms MS           run the idle loop for MS milliseconds\n"
           "  --serve                run the idle loop until interrupted (Ctrl-C or SIGTERM)\n"
           "  --requests FILE        while serving, run each line appended to FILE as a\n"
           "                         --script request, in order, and append its answer\n"
           "                         (\"ok: ...\" or \"error: ...\") to the file given by\n"
           "                         --answers (FILE.answers without it)\n"
           "  --answers FILE         where the answers to --requests go\n"
           "  --new NAME             make a new document with one page (NAME may be empty)\n"
           "  --demo                 make the demo document \"Demo page\" (text and frames)\n"
           "  --open FILE            open a document; it becomes the front document\n"
           "  --save                 save the front document to its own file\n"
           "  --save-as FILE         save the front document as FILE\n"
           "  --close                close the front document without saving\n"
           "  --dump                 print the front document's objects and persistent data\n"
           "  --structure            print the front document's structure: layers, master\n"
           "                         spreads and spreads with their pages, the page items on\n"
           "                         each layer (kind, bounds, locks) and the stories\n"
           "  --delete-items         delete the page items of the front document's spreads\n"
           "                         (guides and master spreads apart) with one delete\n"
           "                         command, as the Delete key does with all selected\n"
           "  --delete-text          delete the text of each story of the front document\n"
           "                         (its final return apart) with one delete-text command\n"
           "                         per story, as the Delete key does with it all selected\n"
           "  --list-implementations print the implementation ids each plug-in registered\n"
           "  --menu MENU:ITEM       pick a menu item as a click does (\"Ardo:Verify Tags\");\n"
           "                         the step fails when there is none or it is disabled\n"
           "  --read-image FILE      read an image file as placing it does (PostScript and\n"
           "                         EPS through the plug-ins' Ghostscript) and print its\n"
           "                         size and the samples of its first pixel\n"
           "  --script 'get TARGET PROPERTY' | 'set TARGET PROPERTY VALUE'\n"
           "                         hand a script request to the plug-ins' script\n"
           "                         providers and print the answer; TARGET is application,\n"
           "                         document, page:N, item:UID or text:UID (of the front\n"
           "                         document), PROPERTY four characters such as Twap,\n"
           "                         VALUE true, false, a number or text\n"
           "  --script 'set TARGET {PROPERTY: VALUE, ...}'\n"
           "                         set several properties in one request, in order\n"
           "  --script 'duplicate item:UID'\n"
           "                         copy a page item in place and print the copy's UID\n"
           "Windows (need a display; the steps run first, then the windows until Quit):\n"
           "  --windowed             open the main window: menus, tool box, the front\n"
           "                         document's page, the panels; --serve is then implied\n"
           "  --input FILE           read input lines from FILE (a FIFO, or - for the\n"
           "                         standard input) and act on the windows (below)\n"
           "  --screenshot DIR       open the windows on the demo document (unless one is\n"
           "                         open), write PNG pictures of the main window, the tool\n"
           "                         box and every panel and dialog into DIR, and quit\n"
           "  --help                 print this text\n"
           "\n"
           "Exit status: 0 success, 1 a plug-in or a step failed, 2 bad arguments.\n";
}

// Walks the arguments once from left to right. Single settings are kept in fields, where a later
// one replaces an earlier one, while steps and plug-in files are appended, because their order
// counts. On false, error names the argument at fault and options may already hold what came
// before it.
bool ParseHostShellOptions(const std::vector<std::string>& args, HostShellOptions& options, std::string& error)
{
    using Step = HostShellOptions::Step;
    // Each option here takes one argument and becomes one step; a new one needs a row here and a
    // branch in RunStep.
    const std::vector<std::pair<std::string, Step::Kind>> withArgument = {
        {"--new", Step::kNew}, {"--open", Step::kOpen}, {"--save-as", Step::kSaveAs}, {"--script", Step::kScript},
        {"--read-image", Step::kReadImage}, {"--menu", Step::kMenu}};
    const std::vector<std::pair<std::string, Step::Kind>> plain = {{"--save", Step::kSave},
                                                                   {"--close", Step::kClose},
                                                                   {"--dump", Step::kDump},
                                                                   {"--structure", Step::kStructure},
                                                                   {"--delete-items", Step::kDeleteItems},
                                                                   {"--delete-text", Step::kDeleteText},
                                                                   {"--serve", Step::kServe},
                                                                   {"--demo", Step::kDemo},
                                                                   {"--list-implementations", Step::kListImplementations}};
    for (size_t i = 0; i < args.size(); ++i) {
        // Bound to this element for the whole turn, so arg still names the option after ++i has
        // moved on to its value.
        const std::string& arg = args[i];
        // An option that needs a value but comes last matches no branch and ends as unknown: a
        // final --open gives "unknown argument --open". The value itself is not inspected, so
        // --new --dump makes a document named --dump and prints no dump.
        const bool hasNext = i + 1 < args.size();
        if (arg == "--help") {
            // Parsing goes on from here, so a bad argument further along still makes the call
            // fail.
            options.help = true;
        } else if (arg == "--no-plugins") {
            options.noPlugins = true;
        } else if ((arg == "--requests" || arg == "--answers") && hasNext) {
            (arg == "--requests" ? options.requests : options.answers) = args[++i];
        } else if (arg == "--windowed") {
            options.windowed = true;
        } else if ((arg == "--input" || arg == "--screenshot") && hasNext) {
            (arg == "--input" ? options.input : options.screenshotDir) = args[++i];
        } else if ((arg == "--plugin-dir" || arg == "--plugin") && hasNext) {
            (arg == "--plugin" ? options.plugins.emplace_back() : options.pluginDir) = args[++i];
        } else if ((arg == "--idle-passes" || arg == "--idle-ms") && hasNext) {
            // Starts with the number 0, which ParseNumber fills in; the step is appended only once
            // that has worked.
            Step step{arg == "--idle-passes" ? Step::kIdlePasses : Step::kIdleFor, "", 0};
            if (!ParseNumber(args[++i], step.number)) {
                error = "bad number for " + arg + ": " + args[i];
                return false;
            }
            options.steps.push_back(step);
        } else {
            bool matched = false;
            for (const auto& [name, kind] : withArgument) {
                if (arg == name && hasNext) {
                    options.steps.push_back({kind, args[++i], 0});
                    matched = true;
                }
            }
            for (const auto& [name, kind] : plain) {
                if (arg == name) {
                    options.steps.push_back({kind, "", 0});
                    matched = true;
                }
            }
            // Other text without a leading dash is a document to open. An empty argument or a lone
            // dash is refused here, while --input can still take a dash, since it is consumed
            // there together with its option.
            if (!matched && !arg.empty() && arg[0] != '-') {
                options.steps.push_back({Step::kOpen, arg, 0});
                matched = true;
            }
            if (!matched) {
                error = "unknown argument " + arg;
                return false;
            }
        }
    }
    return true;
}

// Gives 0 when all went well and 1 when a plug-in, a step or the windows failed. Failures only
// mark the status, so control still reaches the shutdown at the end.
int RunHostShell(const HostShellOptions& options)
{
    using Step = HostShellOptions::Step;
    std::vector<std::string> plugins = options.plugins;
    // Naming a plug-in replaces both default files and does not add to them. The --no-plugins
    // setting only drops the defaults, so files given with --plugin are loaded even beside it.
    if (plugins.empty() && !options.noPlugins) {
        plugins.push_back(options.pluginDir + "/ArdoModel.so");
        plugins.push_back(options.pluginDir + "/ArdoUI.so");
    }

    // Pictures are taken of the windows, so a screenshot folder opens them even without
    // --windowed.
    const bool windows = options.windowed || !options.screenshotDir.empty();
    const bool serves = windows || std::any_of(options.steps.begin(), options.steps.end(),
                                               [](const Step& step) { return step.kind == Step::kServe; });
    // A shell that does not serve keeps the default handling, in which Ctrl-C normally ends the
    // process at once without the shutdown below.
    if (serves)
        CatchInterruptions();
    int status = 0;
    // The shell plays the extension panels: every event the plug-ins (or the
    // input's send-event) dispatch is printed.
    HostExtensionEventsSetMonitor([](const ExtensionEvent& event) {
        std::printf("ardo-host: extension event: %s\n", HostExtensionEventLine(event).c_str());
        // Flushed for each event, so that a reader of the output sees it while the shell is still
        // running.
        std::fflush(stdout);
    });
    HostSession session;
    session.KeepPluginFilesMapped();  // the shell's process ends with its session
    for (const auto& path : plugins) {
        std::string error;
        if (session.LoadPlugin(path, error)) {
            std::printf("ardo-host: loaded %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "ardo-host: %s\n", error.c_str());
            status = 1;
        }
    }
    // Comes after the loop, so that the plug-ins which could be loaded are all in place before the
    // start-up services run.
    session.Startup();

    // A copy, because the options are const and the list is changed below.
    std::vector<Step> steps = options.steps;
    if (windows) {
        // The windows run the idle loop and serve.
        std::erase_if(steps, [](const Step& step) { return step.kind == Step::kServe; });
        // Tracing --serve --screenshot DIR: the serve step is removed, no step left makes or opens
        // a document, so demo is added, and with the idle pass put in below the list becomes one
        // idle pass, then demo.
        if (!options.screenshotDir.empty() && std::none_of(steps.begin(), steps.end(), [](const Step& step) {
                return step.kind == Step::kNew || step.kind == Step::kOpen || step.kind == Step::kDemo;
            }))
            steps.push_back({Step::kDemo, "", 0});
    }
    // Checked after the serve steps are gone, so a windowed shell given only --serve still gets
    // the single pass.
    const bool hasIdleStep = std::any_of(steps.begin(), steps.end(), [](const Step& step) {
        return step.kind == Step::kIdlePasses || step.kind == Step::kIdleFor || step.kind == Step::kServe;
    });
    // Goes to the front of the list, so --dump alone runs as one idle pass and then the dump.
    if (!hasIdleStep)
        steps.insert(steps.begin(), Step{Step::kIdlePasses, "", 1});
    std::unique_ptr<ShellRequestFile> requests;
    // Made before the steps because a serve step already polls it, and kept alive for the windows.
    // With --requests jobs and no --answers, the answers go to jobs.answers.
    if (!options.requests.empty())
        requests = std::make_unique<ShellRequestFile>(
            options.requests, options.answers.empty() ? options.requests + ".answers" : options.answers);
    for (const auto& step : steps) {
        // The pointer is only lent to the step and is null when no request file was given.
        if (!RunStep(session, step, requests.get()))
            status = 1;
    }
    // Captures requests by reference, so it must not be called once this function has returned.
    const auto pollRequests = [&requests] {
        if (requests)
            requests->Poll();
    };
    // The steps are done by now, so the windows start from the document they left in front. The
    // callback lets requests be served here too, and the flag tells the windows of an
    // interruption.
    if (windows && !RunHostWindow(session, {options.input, options.screenshotDir, pollRequests}, gInterrupted))
        status = 1;
    // Empties the buffer before the plug-ins' shutdown code runs, so what the steps printed is out
    // even if that code ends the process.
    std::fflush(stdout);
    session.Shutdown();
    // Taken off only after Shutdown, so events that plug-ins dispatch while they close are still
    // printed.
    HostExtensionEventsSetMonitor({});
    std::printf("ardo-host: shut down\n");
    return status;
}
