/*
 * Checks the client and machine configuration against real files in temporary folders. A typical
 * case writes a starting file, constructs the configuration object, which reads, repairs and
 * rewrites it, and then compares getters and file bytes with the expected text. The machine
 * identifier differs from run to run, so it is read back from ArdoMachine.cfg and built into that
 * text. The ConfigStart cases go through the process-wide instance and the home folder instead, so
 * what ran before them in the same process matters.
 */
#include "ArdoClientConfig.h"
#include "ArdoMachineConfig.h"
#include "TestSupport.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include "ArdoLog.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ini_parser.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <string>

using boost::property_tree::ini_parser_error;

namespace {

std::wstring ConfigWide(const std::string& text) { return TwUTF8Conv::Wide(text); }

// Cuts the identifier out by position: the prefix has 15 characters, so 36 characters are taken
// from offset 15. This holds while MACHINE is the first section and UID its first key. If the file
// is shorter than the prefix, substr throws and ends the test.
std::string Uid(const std::string& folder)
{
    const std::string text = ardotest::ReadFile(folder + "/ArdoMachine.cfg");
    const std::string prefix = "[MACHINE]\r\nUID=";
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    return text.substr(prefix.size(), 36);
}

// regex_match has to cover the whole text, so a cut or lengthened identifier fails. The fixed 4 is
// the version digit and [89ab] the variant digit; capital hex digits are refused.
bool IsV4Uuid(const std::string& text)
{
    static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(text, form);
}

unsigned Permissions(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

// The complete client file of a first start, with sections and keys in the order they are written.
// The identifier stands twice, as user name and password of Autologin. A changed default or a new
// key has to be entered here.
std::string FreshFile(const std::string& uid)
{
    return "[HOST]\r\nHost=ardo-demo.example.com\r\nPort=10350\r\nLocalPort1=10357\r\nLocalPort2=10358\r\n"
           "EditorPort=10361\r\n[DOWNLOAD]\r\nlocalpath=\r\npath=\r\n[ArdoENGINE]\r\nEngineMode=false\r\n"
           "Host=localhost\r\nPort=10362\r\nUsername=torvik7\r\nPassword=torvik7\r\n[CRASHREPORT]\r\nurl=\r\n"
           "[SETTINGS]\r\nShowButton=false\r\n[Autologin]\r\nUsername=" + uid + "\r\nPassword=" + uid + "\r\n";
}

// The sections the construction appends after HOST and DOWNLOAD.
std::string TailSections(const std::string& uid)
{
    const std::string fresh = FreshFile(uid);
    return fresh.substr(fresh.find("[ArdoENGINE]"));
}

}  // namespace

TEST(ClientConfig, FreshStartWritesBothFilesByteForByte)
{
    ardotest::TempDir dir;
    const std::string cfg = dir / "ArdoClient.cfg";
    {
        // Construction alone creates both files; no setter is needed. The block destroys this
        // object before the second start below.
        ArdoClientConfig config(ConfigWide(dir.Path()));
        const std::string uid = Uid(dir.Path());
        EXPECT_TRUE(IsV4Uuid(uid)) << uid;
        EXPECT_EQ(ardotest::ReadFile(dir / "ArdoMachine.cfg"), "[MACHINE]\r\nUID=" + uid + "\r\n");
        EXPECT_EQ(ardotest::ReadFile(cfg), FreshFile(uid));
        EXPECT_EQ(Permissions(cfg), 0600u);
        EXPECT_EQ(Permissions(dir / "ArdoMachine.cfg"), 0600u);

        EXPECT_EQ(config.GetHost(), L"ardo-demo.example.com");
        EXPECT_EQ(config.GetPort(), 10350);
        EXPECT_EQ(config.GetLocalPort1(), 10357);
        EXPECT_EQ(config.GetLocalPort2(), 10358);
        EXPECT_FALSE(config.GetEngineMode());
        EXPECT_EQ(config.GetEngineHost(), L"localhost");
        EXPECT_EQ(config.GetEnginePort(), 10362);
        EXPECT_EQ(config.GetEngineUserName(), L"torvik7");
        EXPECT_EQ(config.GetEnginePassword(), L"torvik7");
        EXPECT_EQ(config.GetAutologinUsername(), ConfigWide(uid));
        // These three have no key in the fresh file, so the getters answer with their defaults:
        // false, 2 and an empty text.
        EXPECT_FALSE(config.GetReimportImages());
        EXPECT_EQ(config.GetMessageChoice(L"ana"), 2);
        EXPECT_EQ(config.GetDefaultApp(L"pdf"), L"");
    }
    // The next start keeps the identifier and the file.
    const std::string uid = Uid(dir.Path());
    ArdoClientConfig again(ConfigWide(dir.Path()));
    EXPECT_EQ(Uid(dir.Path()), uid);
    EXPECT_EQ(ardotest::ReadFile(cfg), FreshFile(uid));
    EXPECT_EQ(ArdoMachineConfig(ConfigWide(dir.Path())).GetUID(), ConfigWide(uid));
}

TEST(ClientConfig, BadValuesAreRepairedAndOrderIsKept)
{
    struct Case {
        const char* file;       // the HOST and ArdoENGINE sections as found
        const char* expected;   // HOST and ArdoENGINE as rewritten (up to Username)
        int port;
        bool engineMode;
    };
    // Blanks around a value are trimmed, while abc, an empty value and 99999999999, too large for
    // a 32-bit int, fall back to 10350. EngineMode takes 1 or true as true; yes and 2 become
    // false. The normal form is written back, so 1 ends up as true in the file.
    const Case cases[] = {
        {"[HOST]\nPort=abc\n", "[HOST]\r\nPort=10350\r\n", 10350, false},
        {"[HOST]\r\nPort= 10400 \r\n", "[HOST]\r\nPort=10400\r\n", 10400, false},
        {"[HOST]\nPort=\n", "[HOST]\r\nPort=10350\r\n", 10350, false},
        {"[HOST]\nPort=99999999999\n", "[HOST]\r\nPort=10350\r\n", 10350, false},
        {"[ArdoENGINE]\nEngineMode=1\n[HOST]\nPort=10400\n", "[ArdoENGINE]\r\nEngineMode=true\r\n", 10400, true},
        {"[ArdoENGINE]\nEngineMode=true\n", "[ArdoENGINE]\r\nEngineMode=true\r\n", 10350, true},
        {"[ArdoENGINE]\nEngineMode=yes\n", "[ArdoENGINE]\r\nEngineMode=false\r\n", 10350, false},
        {"[ArdoENGINE]\nEngineMode=2\n", "[ArdoENGINE]\r\nEngineMode=false\r\n", 10350, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ardotest::TempDir dir;
        ardotest::WriteFile(dir / "ArdoClient.cfg", c.file);
        ArdoClientConfig config(ConfigWide(dir.Path()));
        EXPECT_EQ(config.GetPort(), c.port);
        EXPECT_EQ(config.GetEngineMode(), c.engineMode);
        // rfind from position 0 can match at the start of the file alone, so this is a prefix test
        // and the appended keys need no listing. The fifth case also shows ArdoENGINE staying
        // ahead of HOST.
        EXPECT_EQ(ardotest::ReadFile(dir / "ArdoClient.cfg").rfind(c.expected, 0), 0u)
            << ardotest::ReadFile(dir / "ArdoClient.cfg");
    }
}

TEST(ClientConfig, ExistingKeysKeepTheirPlaceAndMissingOnesAreAppended)
{
    ardotest::TempDir dir;
    // The comment, the blank line and the ENGINE section disappear, and blanks around names and
    // values are trimmed; the pdf section stays between HOST and DOWNLOAD. Missing keys go to the
    // end of their section, missing sections to the end of the file. The byte E9 is read as U+00E9
    // and written back as E9.
    ardotest::WriteFile(dir / "ArdoClient.cfg",
                        "; my settings\r\n\r\n[HOST]\r\nPort=10400\r\nHost=\r\n[ENGINE]\r\nModoEngine=1\r\n"
                        "[pdf]\r\nDefaultApp=/usr/bin/ev\xe9nce\r\n  [DOWNLOAD]  \r\n  localpath = /data/ardo \r\n");
    ArdoClientConfig config(ConfigWide(dir.Path()));
    const std::string uid = Uid(dir.Path());
    EXPECT_EQ(config.GetPort(), 10400);
    EXPECT_EQ(config.GetHost(), L"");  // present but empty: kept
    EXPECT_EQ(config.GetLocalPath(), L"/data/ardo");
    EXPECT_EQ(config.GetDefaultApp(L"pdf"), L"/usr/bin/ev\u00e9nce");
    EXPECT_EQ(ardotest::ReadFile(dir / "ArdoClient.cfg"),
              "[HOST]\r\nPort=10400\r\nHost=\r\nLocalPort1=10357\r\nLocalPort2=10358\r\nEditorPort=10361\r\n"
              "[pdf]\r\nDefaultApp=/usr/bin/ev\xe9nce\r\n[DOWNLOAD]\r\nlocalpath=/data/ardo\r\npath=\r\n"
                  + TailSections(uid));
}

TEST(ClientConfig, SettersWriteAtOnceAndRefuseWhatTheFileCannotHold)
{
    ardotest::TempDir dir;
    ArdoClientConfig config(ConfigWide(dir.Path()));
    config.SetDefaultApp(L"pdf", L"/usr/bin/evince");
    // Boost property trees split a path at dots by default, so an extension with a dot has to be
    // kept together as one section name.
    config.SetDefaultApp(L"tar.gz", L"/usr/bin/file-roller");
    config.SetLastDirForEditFile(L"/home/ana/caf\u00e9/");
    const std::string written = ardotest::ReadFile(dir / "ArdoClient.cfg");
    EXPECT_NE(written.find("[pdf]\r\nDefaultApp=/usr/bin/evince\r\n"), std::string::npos);
    EXPECT_NE(written.find("[tar.gz]\r\nDefaultApp=/usr/bin/file-roller\r\n"), std::string::npos);
    EXPECT_NE(written.find("[ImportMainComp]\r\nLastDirForEditFile=/home/ana/caf\xe9/\r\n"), std::string::npos);

    // A line break would let a chosen folder name write other settings.
    config.SetLastDirForEditFile(L"/tmp/x\n[HOST]\nHost=elsewhere");
    // Cyrillic letters have no byte in the file's one-byte encoding, so the value is refused as a
    // whole.
    config.SetLastDirForEditFile(L"/home/\u0410\u043d\u0430");
    config.SetDefaultApp(L"a]b", L"/bin/true");
    config.SetDefaultApp(L"", L"/bin/true");
    config.SetDefaultApp(L"txt", L"/bin/ed\r\n");
    EXPECT_EQ(ardotest::ReadFile(dir / "ArdoClient.cfg"), written);
    // A refused value must not linger in memory either, or getter and file would disagree until
    // the next start.
    EXPECT_EQ(config.GetLastDirForEditFile(), L"/home/ana/caf\u00e9/");

    ArdoClientConfig reread(ConfigWide(dir.Path()));
    EXPECT_EQ(reread.GetDefaultApp(L"tar.gz"), L"/usr/bin/file-roller");
    EXPECT_EQ(reread.GetLastDirForEditFile(), L"/home/ana/caf\u00e9/");
}

TEST(ClientConfig, MigratesTheOlderPreferencesFile)
{
    ardotest::TempDir dir;
    ardotest::WriteFile(dir / "ArdoPreferences.ini",
                        "[HOST]\r\nHost=server.local\r\nPort=10500\r\nUpdatePort=bad\r\n[ENGINE]\r\nModoEngine=1\r\n"
                        "[DOWNLOAD]\r\npath=/data/dl\r\n[PDF]\r\nMergePdfs=1\r\nLastPath=/data/pdf\r\n");
    ArdoClientConfig config(ConfigWide(dir.Path()));
    const std::string uid = Uid(dir.Path());
    EXPECT_FALSE(boost::filesystem::exists(dir / "ArdoPreferences.ini"));
    EXPECT_EQ(config.GetHost(), L"server.local");
    // ModoEngine=1 under ENGINE is not taken over: the mode is false and the expected file has no
    // ENGINE section.
    EXPECT_FALSE(config.GetEngineMode());
    const std::string fresh = FreshFile(uid);
    // Host, Port and path are taken over, UpdatePort=bad is replaced by 10361, and MergePdfs=1
    // becomes true and moves behind LastPath. Keys the older file lacked get the values of a fresh
    // start.
    EXPECT_EQ(ardotest::ReadFile(dir / "ArdoClient.cfg"),
              "[HOST]\r\nHost=server.local\r\nPort=10500\r\nLocalPort1=10357\r\nLocalPort2=10358\r\n"
              "UpdatePort=10361\r\nEditorPort=10361\r\n[DOWNLOAD]\r\nlocalpath=\r\npath=/data/dl\r\n"
              "[PDF]\r\nLastPath=/data/pdf\r\nMergePdfs=true\r\n" + TailSections(uid));
}

TEST(ClientConfig, MalformedFilesRaiseAndStayAsTheyWere)
{
    struct Case {
        const char* file;
        const char* message;
        unsigned long line;
    };
    const Case cases[] = {
        {"[HOST\r\nPort=1\r\n", "unmatched '['", 1},
        {"[HOST]\r\nPort=1\r\n[HOST]\r\nHost=x\r\n", "duplicate section name", 3},
        {"[HOST]\r\nPort\r\n", "'=' character not found in line", 2},
        {"[HOST]\r\n=1\r\n", "key expected", 2},
        {"[HOST]\r\nPort=1\r\nPort=2\r\n", "duplicate key name", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ardotest::TempDir dir;
        ardotest::WriteFile(dir / "ArdoClient.cfg", c.file);
        try {
            ArdoClientConfig config(ConfigWide(dir.Path()));
            ADD_FAILURE() << "no error";
        } catch (const ini_parser_error& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.filename(), dir / "ArdoClient.cfg");
        }
        // Nothing may be written before the parse has succeeded; otherwise one bad line would cost
        // the user the whole file.
        EXPECT_EQ(ardotest::ReadFile(dir / "ArdoClient.cfg"), c.file);

        // The older file is not removed when it cannot be read either.
        ardotest::TempDir legacy;
        ardotest::WriteFile(legacy / "ArdoPreferences.ini", c.file);
        EXPECT_THROW(ArdoClientConfig(ConfigWide(legacy.Path())), ini_parser_error);
        EXPECT_EQ(ardotest::ReadFile(legacy / "ArdoPreferences.ini"), c.file);
        EXPECT_TRUE(ardotest::ListFolder(legacy.Path()).size() <= 2u);  // no ArdoClient.cfg
    }
}

TEST(ClientConfig, AFileThatCannotBeWrittenRaises)
{
    ardotest::TempDir dir;
    ardotest::WriteFile(dir / "not-a-folder", "x");
    // A plain file stands where the folder should be, so nothing below it can be opened, even by
    // root.
    EXPECT_THROW(ArdoClientConfig(ConfigWide(dir / "not-a-folder")), ini_parser_error);
    EXPECT_EQ(ardotest::ReadFile(dir / "not-a-folder"), "x");
}

TEST(MachineConfig, IdentifierIsMadeOnlyWhenMissingOrEmpty)
{
    ardotest::TempDir dir;
    const std::string path = dir / "ArdoMachine.cfg";
    // An empty UID counts as missing: it is filled in at its place, and the foreign key Other
    // stays.
    ardotest::WriteFile(path, "[MACHINE]\r\nUID=\r\nOther=1\r\n");
    const std::wstring made = ArdoMachineConfig(ConfigWide(dir.Path())).GetUID();
    EXPECT_TRUE(IsV4Uuid(TwUTF8Conv::Narrow(made)));
    EXPECT_EQ(ardotest::ReadFile(path), "[MACHINE]\r\nUID=" + TwUTF8Conv::Narrow(made) + "\r\nOther=1\r\n");

    // A non-empty UID is not checked for its form. As nothing has to be added, the file is not
    // rewritten: comment and bare LF line ends survive, unlike in the client file.
    const std::string kept = "# mine\n[MACHINE]\nUID=not-a-uuid\n[X]\nY=1\n";
    ardotest::WriteFile(path, kept);
    EXPECT_EQ(ArdoMachineConfig(ConfigWide(dir.Path())).GetUID(), L"not-a-uuid");
    EXPECT_EQ(ardotest::ReadFile(path), kept);

    ardotest::WriteFile(path, "[MACHINE\n");
    EXPECT_THROW(ArdoMachineConfig(ConfigWide(dir.Path())), ini_parser_error);
    EXPECT_EQ(ardotest::ReadFile(path), "[MACHINE\n");

    EXPECT_NE(ArdoMachineConfig::MakeIdentifier(), ArdoMachineConfig::MakeIdentifier());
}

// The plug-ins' start with broken files in the profile folder: errors are
// logged, the files stay as they were and the process-wide instances run on
// the defaults. (Uses the process-wide instances: CTest runs each test case
// in its own process.)
TEST(ConfigStart, MalformedFilesAreKeptAndTheDefaultsApply)
{
    const std::string home = TwGetUserProfileFolder();
    const std::string client = "[HOST]\r\nPort=10400\r\n[HOST]\r\n";
    const std::string machine = "[MACHINE\r\n";
    ardotest::WriteFile(home + "/ArdoClient.cfg", client);
    ardotest::WriteFile(home + "/ArdoMachine.cfg", machine);

    // The order counts: GetInstance first throws on the broken file, ArdoLoadConfiguration then
    // reports false and leaves an instance with defaults, and after that GetInstance returns that
    // same object.
    EXPECT_THROW(ArdoClientConfig::GetInstance(), ini_parser_error);
    EXPECT_FALSE(ArdoLoadConfiguration());
    ArdoClientConfig& config = ArdoClientConfig::GetInstance();
    EXPECT_EQ(config.GetPort(), 10350);
    EXPECT_EQ(config.GetEnginePassword(), L"torvik7");
    EXPECT_TRUE(IsV4Uuid(TwUTF8Conv::Narrow(config.GetAutologinUsername())));
    // Setters still work on the instance in memory, but the broken client file must stay
    // untouched, as the comparison below checks.
    config.SetLastDirForEditFile(L"/tmp/");
    EXPECT_EQ(config.GetLastDirForEditFile(), L"/tmp/");
    EXPECT_EQ(&ArdoClientConfig::GetInstance(), &config);

    EXPECT_EQ(ardotest::ReadFile(home + "/ArdoClient.cfg"), client);
    EXPECT_EQ(ardotest::ReadFile(home + "/ArdoMachine.cfg"), machine);

    const std::string log = ardotest::ReadFile(ArdoLogFilePath());
    EXPECT_NE(log.find("ArdoClient.cfg(3): duplicate section name"), std::string::npos) << log;
    EXPECT_NE(log.find("ArdoMachine.cfg(1): unmatched '['"), std::string::npos) << log;
    EXPECT_EQ(log.find("torvik7"), std::string::npos);
}

// A home folder whose name is not UTF-8 (a Latin-1 "é", byte E9): the
// configuration files, the machine identifier and the user's repository land
// in that very folder, as the logs do.
TEST(ConfigStart, AHomeFolderNamedInLatin1KeepsItsBytes)
{
    const ardotest::TempDir parent("latin1");
    const std::string home = parent / "caf\xE9";
    boost::filesystem::create_directories(home);
    const char* previous = std::getenv("HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string restore = previous != nullptr ? previous : "";
    setenv("HOME", home.c_str(), 1);

    // The calls that depend on the home folder run between the two setenv calls; the checks
    // afterwards use the path kept in home.
    EXPECT_TRUE(ArdoLoadConfiguration());
    const std::wstring uid = ArdoClientConfig::GetInstance().GetAutologinUsername();
    const std::wstring repository = TwGetLocalFolder(L"luis");
    setenv("HOME", restore.c_str(), 1);

    EXPECT_TRUE(boost::filesystem::is_regular_file(home + "/ArdoClient.cfg"));
    EXPECT_TRUE(boost::filesystem::is_regular_file(home + "/ArdoMachine.cfg"));
    EXPECT_NE(ardotest::ReadFile(home + "/ArdoMachine.cfg").find("UID=" + TwUTF8Conv::Narrow(uid)), std::string::npos);
    EXPECT_TRUE(boost::filesystem::is_directory(home + "/Ardo-LOCAL/luis"));
    EXPECT_EQ(TwWidePathToBytes(repository), home + "/Ardo-LOCAL/luis");
    // Nothing went to the folder a Latin-1 reading would name ("café" in UTF-8).
    EXPECT_FALSE(boost::filesystem::exists(parent / "caf\xC3\xA9"));
}

// File names that are not valid UTF-8 survive the wide text and back; valid
// text is plain UTF-8.
TEST(FilePaths, BytesSurviveTheWideText)
{
    // Among them are a lone Latin-1 byte, a valid é followed by a cut-off sequence, an encoded
    // surrogate (ED A0 80) and an overlong slash (C0 AF). A strict UTF-8 decoder rejects these
    // four, yet they must come back byte for byte.
    for (const std::string& bytes : {std::string("/home/caf\xE9"), std::string("/h/\xC3\xA9t\xC3"), std::string("a\xF0\x9F\x98\x80z"),
                                    std::string("\xED\xA0\x80"), std::string("\xC0\xAF/x"), std::string("plain")}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(TwWidePathToBytes(TwBytesToWidePath(bytes)), bytes);
    }
    EXPECT_EQ(TwBytesToWidePath("caf\xC3\xA9"), L"caf\u00E9");
    // An undecodable byte becomes DC00 plus its value, here DC00 + E9 = DCE9. Valid UTF-8 never
    // yields a code in that range, so the way back can tell it from real text.
    EXPECT_EQ(TwBytesToWidePath("caf\xE9"), std::wstring(L"caf") + static_cast<wchar_t>(0xDCE9));
    EXPECT_EQ(TwWidePathToBytes(L"caf\u00E9"), "caf\xC3\xA9");
}
