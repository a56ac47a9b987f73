#pragma once

// What a test says to the windowed shell and hears from it, through files
// of the shell's home folder: the input FIFO (lines said, each waited for
// in what the shell prints after it), the script requests' file and its
// answers, and the screenshots. Fixtures take it in as a base and open it
// in their set-up, once the home folder is known.

#include "ShellProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ardotest {

class ShellTalk {
protected:
    // The home folder (made when missing) with an empty requests' file and
    // the input FIFO open.
    void OpenTalk(const std::filesystem::path& home)
    {
        fTalkHome = home;
        std::filesystem::create_directories(home);
        WriteFile(home / "requests", "");
        fInput = std::make_unique<ShellInput>(home / "input");
        ASSERT_TRUE(fInput->IsOpen()) << home;
    }

    // The shell's arguments for its input, script requests and answers.
    std::vector<std::string> TalkArguments() const
    {
        return {"--windowed", "--input", fTalkHome / "input", "--requests", fTalkHome / "requests", "--answers",
                fTalkHome / "answers"};
    }

    void Say(const std::string& line) { ASSERT_TRUE(fInput->Say(line)) << line; }
    // Says the line and waits for the answer printed after it (by default
    // the shell's echo of the line: "input: " and the line).
    void Do(ShellProcess& shell, const std::string& line, const std::string& answer = "")
    {
        ASSERT_TRUE(fInput->Do(shell, line, answer.empty() ? "input: " + line : answer))
            << line << "\n" << shell.Output();
    }
    // A click (the button down, then up) at the pasteboard point of the
    // layout, "X Y".
    void Click(ShellProcess& shell, const std::string& point)
    {
        Do(shell, "mouse-down " + point);
        Do(shell, "mouse-up " + point);
    }
    // The picture of that name the screenshot writes into the folder (under
    // the home folder); invalid when it could not be read.
    juce::Image Picture(ShellProcess& shell, const std::string& folder, const std::string& name)
    {
        const std::string path = fTalkHome / folder / name;
        Do(shell, "screenshot " + (fTalkHome / folder).string(), "picture written: " + path);
        return juce::ImageFileFormat::loadFrom(juce::File(path));
    }
    // The items of the menu that the bar shows enabled ("menu-states MENU"),
    // by their paths under the menu ("Check In:Layout").
    std::set<std::string> EnabledMenuItems(ShellProcess& shell, const std::string& menu)
    {
        const size_t from = shell.Output().size();
        Do(shell, "menu-states " + menu, "menu states end: " + menu);
        const std::string prefix = "ardo-host: menu state: " + menu + ":";
        std::set<std::string> enabled;
        std::istringstream lines(shell.Output().substr(from));
        for (std::string line; std::getline(lines, line);) {
            const size_t state = line.rfind(": ");
            if (line.rfind(prefix, 0) == 0 && state != std::string::npos && state > prefix.size() &&
                line.compare(state + 2, 7, "enabled") == 0)
                enabled.insert(line.substr(prefix.size(), state - prefix.size()));
        }
        return enabled;
    }
    // The shell's answer to a script request ("no answer" when none came).
    std::string Ask(const std::string& request)
    {
        const size_t before = Answers().size();
        std::ofstream(fTalkHome / "requests", std::ios::app) << request << "\n";
        if (!Eventually([&] { return Answers().size() > before; }))
            return "no answer";
        return Answers()[before];
    }
    // The answers to the script requests so far, one a line.
    std::vector<std::string> Answers() const
    {
        std::vector<std::string> lines;
        std::ifstream in(fTalkHome / "answers");  // none before the first answer
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path fTalkHome;
    std::unique_ptr<ShellInput> fInput;
};

}  // namespace ardotest
