// The program's members of the catalogue's classes: values, arrays,
// attached files, requests and replies, message records.

#include "MiniRequestHandlers.h"
#include "SoapAttachments.h"
#include "SoapGraph.h"
#include "SoapMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace {

// Value-kind codes of the value family, one per class.
TEST(SoapValues, TextCodeAndEmptinessOfEveryClass)
{
    // The blob, date-time and time are set up as locals and enter the table below through Clone,
    // because their contents are put in after construction.
    xsd__base64Binary_ blob;
    const unsigned char bytes[] = {1, 2, 3};
    blob.SetData(bytes, 3);
    xsd__dateTime_ dateTime;
    dateTime.__item = "2024-01-02T03:04:05Z";
    xsd__time_ time;
    time.__item = "10:11:12";
    // Each row pairs a value with the type code and the text it must report. The unique_ptr makes
    // a row movable but not copyable, so rows are added with push_back; an initializer list for
    // the vector would have to copy them.
    struct Case {
        std::unique_ptr<xsd__anyType> value;
        long code;
        std::wstring text;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<xsd__anyType>(), SOAP_TYPE_xsd__anyType, L""});
    cases.push_back({std::make_unique<xsd__anySimpleType>(), SOAP_TYPE_xsd__anySimpleType, L""});
    cases.push_back({std::make_unique<xsd__string_>(L"caf\u00e9"), SOAP_TYPE_xsd__string_, L"caf\u00e9"});
    // The narrow string gives the same wide text from both encodings: the UTF-8 pair C3 A9 here
    // and the single byte E9 in the next row, which is not valid UTF-8 on its own, both become
    // U+00E9.
    cases.push_back({std::make_unique<xsd__cstring_>("caf\xC3\xA9"), SOAP_TYPE_xsd__cstring_, L"caf\u00e9"});
    cases.push_back({std::make_unique<xsd__cstring_>("caf\xE9"), SOAP_TYPE_xsd__cstring_, L"caf\u00e9"});
    // Floating-point text is fixed notation with six decimals, never an exponent: 1e20 is written
    // out with all its 21 digits before the point.
    cases.push_back({std::make_unique<xsd__double_>(0.0), SOAP_TYPE_xsd__double_, L"0.000000"});
    cases.push_back({std::make_unique<xsd__double_>(-2.5), SOAP_TYPE_xsd__double_, L"-2.500000"});
    cases.push_back({std::make_unique<xsd__double_>(1e20), SOAP_TYPE_xsd__double_, L"100000000000000000000.000000"});
    cases.push_back({std::make_unique<xsd__float_>(0.1f), SOAP_TYPE_xsd__float_, L"0.100000"});
    cases.push_back({std::make_unique<xsd__int_>(-7), SOAP_TYPE_xsd__int_, L"-7"});
    cases.push_back({std::make_unique<xsd__int_>(1234567), SOAP_TYPE_xsd__int_, L"1234567"});
    cases.push_back({std::make_unique<xsd__boolean_>(true), SOAP_TYPE_xsd__boolean_, L"1"});
    cases.push_back({std::make_unique<xsd__boolean_>(false), SOAP_TYPE_xsd__boolean_, L"0"});
    cases.push_back({std::unique_ptr<xsd__anyType>(dateTime.Clone(nullptr)), SOAP_TYPE_xsd__dateTime_,
                     L"2024-01-02T03:04:05Z"});
    cases.push_back({std::make_unique<xsd__date_>("2024-01-02"), SOAP_TYPE_xsd__date_, L"2024-01-02"});
    cases.push_back({std::unique_ptr<xsd__anyType>(time.Clone(nullptr)), SOAP_TYPE_xsd__time_, L"10:11:12"});
    cases.push_back({std::unique_ptr<xsd__anyType>(blob.Clone(nullptr)), SOAP_TYPE_xsd__base64Binary_, L""});
    cases.push_back({std::make_unique<tws__empty>(), SOAP_TYPE_tws__empty, L""});
    cases.push_back({std::make_unique<tws__attachedDataFile>(), SOAP_TYPE_tws__attachedDataFile, L""});
    cases.push_back({std::make_unique<tws__array>(), SOAP_TYPE_tws__array, L""});

    // Several rows share a class (two narrow strings, three doubles, two ints, two booleans), so
    // the 20 rows must collapse to 15 codes. A smaller count would mean that two classes report
    // the same code.
    std::set<long> codes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.code, c.value->soap_type());
        EXPECT_EQ(c.text, c.value->ToString());
        // Blank text is not emptiness. The plain, blob, file and array rows all give "" and still
        // are not empty; in this table just tws__empty is.
        EXPECT_EQ(c.code == SOAP_TYPE_tws__empty, c.value->IsEmpty());
        codes.insert(c.code);
    }
    EXPECT_EQ(15u, codes.size());
    EXPECT_FALSE(xsd__string_(L"").IsEmpty());
}

// The argument of Clone decides who frees the result. With nullptr the caller owns a heap object
// whose soap is null; with a context the clone is tied to that context and must not be deleted by
// hand.
TEST(SoapValues, ClonesKeepClassAndValueAndFollowTheirContext)
{
    soaptest::Context context;
    xsd__string_ text(L"text");
    xsd__int_ number(5);
    xsd__cstring_ narrow("n");
    // The sources are handled through the base class, so the right class of clone can come just
    // from the virtual call, not from the static type.
    const xsd__anyType* sources[] = {&text, &number, &narrow};
    for (const xsd__anyType* source : sources) {
        std::unique_ptr<xsd__anyType> heap(source->Clone(nullptr));
        EXPECT_EQ(source->soap_type(), heap->soap_type());
        EXPECT_EQ(source->ToString(), heap->ToString());
        EXPECT_EQ(nullptr, heap->soap);
        xsd__anyType* managed = source->Clone(&context);  // freed with the context
        EXPECT_EQ(&context, managed->soap);
        EXPECT_EQ(source->ToString(), managed->ToString());
    }
    // A simple type without a class of its own clones as a plain value.
    xsd__anySimpleType simple;
    std::unique_ptr<xsd__anyType> plain(simple.Clone(nullptr));
    EXPECT_EQ(SOAP_TYPE_xsd__anyType, plain->soap_type());
}

// The value is read from a message because its bytes then lie in the reading context's memory. A
// clone that merely kept the pointer would point at freed memory once that context is deleted.
TEST(SoapValues, Base64CloneOwnsItsBytes)
{
    // The context is on the heap so that it can be destroyed in the middle of the test, while the
    // clone lives on.
    auto* reading = new soaptest::Context;
    // The xsi:type attribute selects the class made for the item. AQID decodes to the three bytes
    // 01 02 03, which are compared further down.
    const std::string message = soaptest::Envelope(
        "<nsdl:ExecCommand><command><mParams><item xsi:type=\"xsd:base64Binary\">AQID</item></mParams></command>"
        "</nsdl:ExecCommand>");
    nsdl__ExecCommand request;
    ASSERT_EQ(SOAP_OK, soaptest::Read(reading, message, [&] {
                  // The result of this call can be dropped, since Read looks at the context's
                  // error after the callback and returns it.
                  soap_get_nsdl__ExecCommand(reading, &request, "nsdl:ExecCommand", nullptr);
              }));
    ASSERT_EQ(1, request.command->mParams->__sizeitem);
    // This pointer, like everything reached through request.command, belongs to the reading
    // context and must not be followed after the delete below.
    const xsd__anyType* item = request.command->mParams->item[0];
    ASSERT_EQ(SOAP_TYPE_xsd__base64Binary_, item->soap_type());
    std::unique_ptr<xsd__anyType> copy(item->Clone(nullptr));
    delete reading;  // the bytes read are gone
    auto* blob = static_cast<xsd__base64Binary_*>(copy.get());
    ASSERT_EQ(3, blob->__item.__size);
    EXPECT_EQ(0, std::memcmp(blob->__item.__ptr, "\1\2\3", 3));
    // Setting new bytes releases the old ones (the sanitizer sees a leak).
    blob->SetData(reinterpret_cast<const unsigned char*>("ab"), 2);
    EXPECT_EQ(2, blob->__item.__size);
}

TEST(SoapArray, ResizeFillEmptyAddAndClone)
{
    tws__array array;
    // New slots start as null, and GetItemSlot gives the address of a slot to store into. An array
    // without a context owns what is stored there, so the values come from new.
    array.Resize(3);
    for (int i = 0; i < 3; ++i)
        *array.GetItemSlot(i) = new xsd__int_(i);
    array.Resize(1);  // items 1 and 2 are deleted
    ASSERT_EQ(1, array.__sizeitem);
    EXPECT_EQ(L"0", array.item[0]->ToString());
    // Growing again must give null slots, not the old pointers to the two deleted ints.
    array.Resize(3);
    EXPECT_EQ(nullptr, array.item[1]);
    EXPECT_EQ(nullptr, array.item[2]);
    array.FillEmpty();
    EXPECT_TRUE(array.item[1]->IsEmpty());
    EXPECT_TRUE(array.item[2]->IsEmpty());

    // A heap value is cloned: the caller keeps (and frees) its own.
    xsd__string_ mine(L"mine");
    // The string is a local variable. If the array kept its address, the array and the end of the
    // scope would both destroy it, so Add has to append a copy, here at index 3.
    array.Add(&mine);
    ASSERT_EQ(4, array.__sizeitem);
    EXPECT_NE(&mine, array.item[3]);
    EXPECT_EQ(L"mine", array.item[3]->ToString());

    // An array of a context takes a value of that context itself.
    soaptest::Context context;
    // Array and int come from the same context, which frees both. Add can therefore store the
    // pointer itself, and no second copy is made.
    tws__array* managed = soap_new_tws__array(&context);
    xsd__int_* own = soap_new_xsd__int_(&context);
    managed->Add(own);
    EXPECT_EQ(own, managed->item[0]);

    // Clones: a string, a null and a nested array.
    tws__array source;
    // Slot 1 is left null on purpose: the clone must keep it null at the same index, neither
    // skipping it nor replacing it with an empty value.
    source.Resize(3);
    *source.GetItemSlot(0) = new xsd__string_(L"s");
    auto* nested = new tws__array;
    nested->Resize(1);
    *nested->GetItemSlot(0) = new xsd__boolean_(true);
    *source.GetItemSlot(2) = nested;
    std::unique_ptr<xsd__anyType> copy(source.Clone(nullptr));
    auto* cloned = static_cast<tws__array*>(copy.get());
    ASSERT_EQ(3, cloned->__sizeitem);
    EXPECT_EQ(L"s", cloned->item[0]->ToString());
    // Different addresses matter for ownership: the source and the copy each delete their own
    // items at the end of the test, so a shared pointer would be deleted twice.
    EXPECT_NE(source.item[0], cloned->item[0]);
    EXPECT_EQ(nullptr, cloned->item[1]);
    ASSERT_EQ(SOAP_TYPE_tws__array, cloned->item[2]->soap_type());
    auto* nestedCopy = static_cast<tws__array*>(cloned->item[2]);
    EXPECT_NE(nested, nestedCopy);
    EXPECT_EQ(L"1", nestedCopy->item[0]->ToString());
}

// Arrays of a context as the runtime reads shared values (id and ref): one
// array per name, each holding the named arrays and an int.
struct Graph {
    // The context owns every array and int made here and frees them from its own list of objects,
    // so teardown need not follow the items, which may form a cycle.
    soaptest::Context context;
    std::map<std::string, tws__array*> arrays;

    // Returns the array of that name, making it on first use. Its first item is always an int, so
    // arrays added by Hold start at index 1.
    tws__array* Array(const std::string& name)
    {
        // This is a reference to the map's slot, so the assignment below also records the new
        // array. The lookup has already inserted the name, and size() therefore counts it: the
        // first array gets the number 1, the second 2.
        tws__array*& array = arrays[name];
        if (array == nullptr) {
            array = soap_new_tws__array(&context);
            xsd__int_* number = soap_new_xsd__int_(&context);
            number->__item = static_cast<int>(arrays.size());
            array->Add(number);
        }
        return array;
    }
    // Holding the same name twice adds the same pointer twice, which is how shared arrays arise.
    // From C++17 on the holder is looked up before the held array, so a new holder gets the lower
    // number.
    void Hold(const std::string& holder, const std::string& held) { Array(holder)->Add(Array(held)); }
};

// A chain of `levels` arrays below "0", each holding the next `fanOut` times.
void Chain(Graph& graph, int levels, int fanOut)
{
    // The count includes "0" itself. With 3 levels and a fan-out of 2, "0" holds "1" twice and "1"
    // holds "2" twice: three arrays, but seven places in a walk.
    for (int level = 0; level + 1 < levels; ++level)
        for (int i = 0; i < fanOut; ++i)
            graph.Hold(std::to_string(level), std::to_string(level + 1));
}

// Values that hold themselves, nest without end or repeat one array at each
// of many levels are refused before any walk over them: no copy follows
// them (a page record whose aux data was the record overflowed the stack).
// Values that merely share an array are sound, and copied as a tree.
TEST(SoapArray, ValuesThatNoWalkCouldFinishAreRefusedAndNeverCopied)
{
    // Each row builds a graph under the root "0" and gives the exact message expected for it.
    // Fan-out 2 doubles the places at each level: 12 levels give 4095 arrays in the tree, well
    // below the limit, while the last of 40 levels alone would have 2 to the power 39.
    const struct {
        const char* name;
        std::function<void(Graph&)> build;
        const char* fault;  // empty: sound
    } cases[] = {
        {"an array holding itself", [](Graph& g) { g.Hold("0", "0"); }, "its values refer to themselves"},
        {"a cycle three arrays long",
         [](Graph& g) {
             // The root holds the cycle but is not part of it: "1" and "2" hold each other.
             // Watching for the root to come back would not be enough to find it.
             g.Hold("0", "1");
             g.Hold("1", "2");
             g.Hold("2", "1");
         },
         "its values refer to themselves"},
        {"nested one deeper than allowed", [](Graph& g) { Chain(g, kArdoMaxValueNesting + 1, 1); },
         "its arrays are nested more than 256 deep"},
        {"one array twice at each of 40 levels", [](Graph& g) { Chain(g, 40, 2); },
         "it holds more than 4194304 values"},
        {"a shared array reached again along a path too deep",
         [](Graph& g) {
             // Along this path "0" is at depth 1, "shallow" at 2, "x" at 3 and "y" at 4, all
             // within the limit. A check that marked "x" as done here and skipped it later would
             // miss the deep path.
             g.Hold("0", "shallow");  // walked first, near the top
             g.Hold("shallow", "x");
             g.Hold("x", "y");
             // This makes 255 arrays, "0" to "254", with "254" at depth 255. Holding "x" from
             // there puts "x" at 256 and "y" at 257, one too deep.
             Chain(g, kArdoMaxValueNesting - 1, 1);
             g.Hold(std::to_string(kArdoMaxValueNesting - 2), "x");  // x at 256, y below it
         },
         "its arrays are nested more than 256 deep"},
        {"nested as deep as allowed", [](Graph& g) { Chain(g, kArdoMaxValueNesting, 1); }, ""},
        {"one array twice at each of 12 levels", [](Graph& g) { Chain(g, 12, 2); }, ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        Graph graph;
        item.build(graph);
        const tws__array* root = graph.Array("0");
        EXPECT_EQ(ArdoCheckValues(root), item.fault);
        // Refusal shows as a null result, so callers of Clone have to expect null. The same must
        // hold for a clone into a context, tried next.
        std::unique_ptr<xsd__anyType> copy(root->Clone(nullptr));
        EXPECT_EQ(copy != nullptr, std::string(item.fault).empty());
        soaptest::Context other;
        EXPECT_EQ(root->Clone(&other) != nullptr, std::string(item.fault).empty());
        // A reply is checked as a whole.
        tws__CResponseData reply;
        reply.mUpdateGroup = graph.Array("0");
        EXPECT_EQ(ArdoCheckReplyValues(reply), item.fault);
        // The array belongs to the graph's context, so the reply lets go of it before its own
        // destructor runs.
        reply.mUpdateGroup = nullptr;
    }
    // The copy of a shared array is a tree: each place has its own.
    Graph shared;
    // "0" now has three items: its int and the same array "1" at indexes 1 and 2. The clone must
    // have two separate arrays there, each starting with the number 2 that "1" was given.
    Chain(shared, 3, 2);
    std::unique_ptr<xsd__anyType> copy(shared.Array("0")->Clone(nullptr));
    auto* top = static_cast<tws__array*>(copy.get());
    ASSERT_EQ(3, top->__sizeitem);
    EXPECT_NE(top->item[1], top->item[2]);
    EXPECT_EQ(L"2", static_cast<tws__array*>(top->item[2])->item[0]->ToString());
}

// Unpacks the option field of an attachment: two zero bytes, the length of the text as two bytes
// with the high one first, then the text. For "a.pdf:1234" the header is 0 0 0 10.
std::string OptionText(const tws__attachedDataFile& file)
{
    const char* options = file.file->options;
    // The casts are needed where char is signed: a length byte of 0x80 or more would otherwise
    // become negative and spoil the sum.
    const size_t length = (static_cast<unsigned char>(options[2]) << 8) | static_cast<unsigned char>(options[3]);
    // These are EXPECT checks because the ASSERT forms return without a value and so cannot be
    // used in a function that returns a string.
    EXPECT_EQ(0, options[0]);
    EXPECT_EQ(0, options[1]);
    return std::string(options + 4, length);
}

TEST(SoapAttachedFile, OptionTextAndClone)
{
    tws__attachedDataFile file;
    file.SetDataType("application/pdf");
    file.SetName(L"a.pdf");
    file.SetSize(1234);
    EXPECT_EQ("a.pdf:1234", OptionText(file));
    // Changing the name alone rebuilds the whole text with the size set earlier. An empty name
    // leaves the colon in place, so the size can still be found.
    file.SetName(L"");
    EXPECT_EQ(":1234", OptionText(file));
    file.SetName(L"caf\u00e9.txt");
    EXPECT_EQ("caf\xC3\xA9.txt:1234", OptionText(file));
    // A name too long for the option is cut; the size stays.
    file.SetName(std::wstring(5000, L'n'));
    const std::string longText = OptionText(file);
    EXPECT_LE(longText.size(), 4095u);
    EXPECT_EQ(":1234", longText.substr(longText.size() - 5));

    // Only the address of this variable matters. It serves as the stream handle, which the file
    // keeps in __ptr, and the clone must carry the same pointer instead of copying what it points
    // to.
    int stream = 0;
    file.SetName(L"b.bin");
    file.SetStream(&stream);
    file.mSrcFilePath = L"/somewhere/b.bin";
    file.mDeleteOnClose = true;
    std::unique_ptr<xsd__anyType> copy(file.Clone(nullptr));
    auto* cloned = static_cast<tws__attachedDataFile*>(copy.get());
    EXPECT_EQ(L"b.bin", cloned->mName);
    EXPECT_STREQ("application/pdf", cloned->file->type);
    EXPECT_EQ(1234, cloned->file->__size);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&stream), cloned->file->__ptr);
    EXPECT_EQ("b.bin:1234", OptionText(*cloned));
    // The source path and the delete flag stay with the original. The clone is not tied to the
    // file on disk.
    EXPECT_TRUE(cloned->mSrcFilePath.empty());
    EXPECT_FALSE(cloned->mDeleteOnClose);

    // Even a file without data clones with data.
    tws__attachedDataFile bare;
    std::unique_ptr<xsd__anyType> bareCopy(bare.Clone(nullptr));
    EXPECT_NE(nullptr, static_cast<tws__attachedDataFile*>(bareCopy.get())->file);
}

// The name a received attachment is saved under stays inside its folder.
TEST(SoapAttachedFile, ReceivedNameIsAPlainFileName)
{
    // The name is what follows the last slash or backslash, in front of the first colon; a result
    // of "." or ".." becomes empty. The size is the number after that colon, or 0 if there is
    // none: "a:b:3" gives "a" and 0, as "b:3" does not start with a number.
    struct Case {
        std::string text;
        std::wstring name;
        int64_t size;
    } cases[] = {
        {"a.pdf:1234", L"a.pdf", 1234},
        {"report.txt", L"report.txt", 0},
        {"../escape.txt:5", L"escape.txt", 5},
        {"/etc/passwd:7", L"passwd", 7},
        {"..\\..\\win.ini:1", L"win.ini", 1},
        {"sub/dir/x.bin:2", L"x.bin", 2},
        {"a:b:3", L"a", 0},
        {"..:9", L"", 9},
        {"sub/..:9", L"", 9},
        {".:1", L"", 1},
        {":12", L"", 12},
        {"caf\xC3\xA9:1", L"caf\u00e9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Builds the same four-byte header that OptionText takes apart, with the first two bytes
        // left at zero.
        std::string options(4, '\0');
        options[2] = static_cast<char>(c.text.size() >> 8);
        options[3] = static_cast<char>(c.text.size() & 0xFF);
        options += c.text;
        // Starting at -1 shows whether the call really sets the size, since 0 is one of the
        // expected results.
        int64_t size = -1;
        EXPECT_EQ(c.name, TwAttachmentFileName(options.c_str(), size));
        EXPECT_EQ(c.size, size);
    }
    int64_t size = -1;
    EXPECT_EQ(L"", TwAttachmentFileName(nullptr, size));

    // A field that is shorter than its header, or whose text is not exactly
    // the length its header declares, names no file. The runtime hands a
    // field over with a NUL after it, in a block of at least eight bytes
    // (the rest of the block here is not the field's).
    const struct {
        const char* what;
        // The strings are built with an explicit length because they contain NULs. In the first
        // row the field is just "A"; a reader that went straight to offset 4 would pick up "z:1",
        // which is not part of it.
        std::string field;
    } malformed[] = {
        {"one byte", std::string("A\0xyz:1\0", 8)},
        {"three bytes", std::string("ABC\0xyz\0", 8)},
        {"declared longer than the text", std::string("\0\0\0\x09a.pdf:1\0", 12)},
        {"declared shorter than the text", std::string("\0\0\0\x03a.pdf:1\0", 12)},
    };
    for (const auto& m : malformed) {
        SCOPED_TRACE(m.what);
        size = -1;
        EXPECT_EQ(L"", TwAttachmentFileName(m.field.data(), size));
        // A malformed field also resets the size to 0, unlike a well-formed one with an unusable
        // name, such as "..:9", which keeps its 9.
        EXPECT_EQ(0, size);
    }
}

TEST(SoapEnvelopeClasses, RequestDefaultsAndDeepAssignment)
{
    tws__CRequest request;
    EXPECT_TRUE(request.mSessionNeeded);
    EXPECT_EQ(nullptr, request.mParams);

    // The source is on the heap so that it can be destroyed right after the assignment. If the two
    // requests shared arrays, the checks below would read freed memory.
    auto source = std::make_unique<tws__CRequest>();
    source->mCommandType = 9;
    source->mTransaction = 2;
    source->mNonOwnedTransaction = true;
    source->mParams = new tws__array;
    source->mParams->Resize(1);
    *source->mParams->GetItemSlot(0) = new xsd__int_(77);
    source->SetClientVersion("5.10.77");
    request = *source;
    source.reset();  // the copy owns its own arrays
    EXPECT_EQ(9, request.mCommandType);
    EXPECT_EQ(2, request.mTransaction);
    EXPECT_TRUE(request.mNonOwnedTransaction);
    EXPECT_EQ(nullptr, request.soap);
    ASSERT_NE(nullptr, request.mParams);
    EXPECT_EQ(L"77", request.mParams->item[0]->ToString());
    // A member that is null in the source stays null in the copy; no empty array is made for it.
    EXPECT_EQ(nullptr, request.mExtraData);
    ASSERT_NE(nullptr, request.mClientVersion);
    EXPECT_EQ(L"5.10.77", request.mClientVersion->ToString());
}

TEST(SoapEnvelopeClasses, ReplyAssignmentClonesIntoTheTargetsContext)
{
    tws__CResponseData reply;
    reply.mCommandType = 3;
    reply.mHasQueuedCommands = true;
    reply.mError = new tws__array;
    reply.mError->Resize(2);
    *reply.mError->GetItemSlot(0) = new xsd__int_(12);
    *reply.mError->GetItemSlot(1) = new xsd__string_(L"bad");
    // Self-assignment needs care in a deep copy: freeing the target's arrays first would destroy
    // the very values about to be cloned.
    reply = reply;  // no change
    ASSERT_NE(nullptr, reply.mError);
    EXPECT_EQ(2, reply.mError->__sizeitem);

    soaptest::Context context;
    // The source has no context but the target has one, and the target's decides: the cloned
    // arrays belong to the context and go away with it, while the reply frees its own.
    tws__CResponseData* managed = soap_new_tws__CResponseData(&context);
    *managed = reply;
    EXPECT_EQ(&context, managed->soap);
    EXPECT_EQ(3, managed->mCommandType);
    EXPECT_TRUE(managed->mHasQueuedCommands);
    ASSERT_NE(nullptr, managed->mError);
    EXPECT_NE(reply.mError, managed->mError);
    EXPECT_EQ(&context, managed->mError->soap);
    EXPECT_EQ(L"bad", managed->mError->item[1]->ToString());
}

TEST(SoapMessageRecords, ResizingRecordLists)
{
    auto response = std::make_unique<nsdl__Command_Response>();
    // Resizing also makes the entries, not just the list of pointers, so they can be filled in at
    // once.
    response->ResizeWarnings(2);
    response->m_Warnings[0]->m_Codigo = 5;
    // The address is remembered to show that entries survive both a resize to the same size and a
    // growth. Pointers to entries that remain stay valid.
    nsdl__Info* kept = response->m_Warnings[0];
    response->ResizeWarnings(2);
    EXPECT_EQ(kept, response->m_Warnings[0]);
    response->ResizeWarnings(4);
    ASSERT_EQ(4, response->__sizem_Warnings);
    EXPECT_EQ(kept, response->m_Warnings[0]);
    EXPECT_EQ(0, response->m_Warnings[3]->m_Codigo);
    EXPECT_TRUE(response->m_Warnings[3]->m_Descripcion.empty());
    response->ResizeInformacion(1);
    response->m_Error = new nsdl__Info;
    response->m_UpdateGroup = new tws__array;
    // Size 0 leaves a null list, not an empty allocated one, so code that walks the list must go
    // by the count.
    response->ResizeWarnings(0);
    EXPECT_EQ(nullptr, response->m_Warnings);
    EXPECT_EQ(0, response->__sizem_Warnings);
    response.reset();  // frees the entries, the error and the update group

    soaptest::Context context;
    auto* managed = soap_new_mdl__RetirarPagina_Response(&context);
    // SetResult makes the error entry and stores the code and text there. The 53 does not go into
    // m_nSuccess, which still reads -1 below.
    managed->SetResult(53, L"There is no active document.");
    managed->ResizeInformacion(2);
    EXPECT_EQ(53, managed->m_Error->m_Codigo);
    EXPECT_EQ(L"There is no active document.", managed->m_Error->m_Descripcion);
    EXPECT_EQ(2, managed->__sizem_Informacion);
    EXPECT_EQ(-1, managed->m_nSuccess);

    auto request = std::make_unique<mdl__ImportDocument_Request>();
    request->ResizeInfoImportDoc(2);
    request->m_InfoImportDoc[1]->m_nNumFolio = 4;
    // Shrinking drops the entry just filled in; the remaining one is freed with the request.
    request->ResizeInfoImportDoc(1);
    EXPECT_EQ(1, request->__sizem_InfoImportDoc);
}

TEST(SoapMessageRecords, MiniRequestDefaults)
{
    // These defaults are what a handler sees for a field that nobody set, so changing one changes
    // the meaning of such a request.
    mdl__DepositarPagina_Request checkIn;
    EXPECT_EQ(-1, checkIn.m_IDPag);
    EXPECT_TRUE(checkIn.m_CheckoutLayout);
    EXPECT_TRUE(checkIn.m_CheckoutContent);
    EXPECT_FALSE(checkIn.m_Revision);
    EXPECT_EQ(-1, mdl__CheckoutDocStyles_Response().m_nSuccess);
    EXPECT_EQ(-1, mdl__BookInDesign_Response().m_nSuccess);
    EXPECT_FALSE(mdl__AreYouReady_Response().m_bReady);
}

mdl__Command_Response* AnswerReady(mdl__AreYouReady_Request& request)
{
    // The response is made in the request's context, if it has one. The request in the next test
    // has none, so the caller owns the response and has to free it.
    auto* response = soap_new_mdl__AreYouReady_Response(request.soap);
    response->m_bReady = true;
    return response;
}

TEST(SoapMessageRecords, MiniRequestsRunTheirInstalledHandler)
{
    mdl__AreYouReady_Request ready;
    mdl__Command_Request base;
    // Without an installed handler Execute returns null, so callers must check before using the
    // response.
    EXPECT_EQ(nullptr, ready.Execute());
    MiniRequestHandlers handlers;
    handlers.areYouReady = AnswerReady;
    SetMiniRequestHandlers(handlers);
    std::unique_ptr<mdl__Command_Response> response(ready.Execute());
    ASSERT_NE(nullptr, response);
    EXPECT_TRUE(static_cast<mdl__AreYouReady_Response*>(response.get())->m_bReady);
    EXPECT_EQ(nullptr, base.Execute());
    // The installed set has a handler for one kind of request only; other kinds still answer null.
    EXPECT_EQ(nullptr, mdl__ClientCloseSession_Request().Execute());
    // The installed handlers outlive this test's local variable, so an empty set is put back.
    // Otherwise later tests in the same process would still reach AnswerReady.
    SetMiniRequestHandlers(MiniRequestHandlers());
    EXPECT_EQ(nullptr, ready.Execute());
}

}  // namespace
