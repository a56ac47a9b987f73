// Every record and server object against the protocol's layouts: the
// catalogue's classes are described from the same table they are made from
// and compared with the layouts written out below; then every record goes to
// the stand-in editorial server in a request, and comes back in a reply,
// where its named getters read the values (and defaults for a short or
// mistyped reply).

#include "ArdoServerCall.h"
#include "ArdoServerObjects.h"
#include "EditorialPeer.h"
#include "PeerReplies.h"
#include "SoapCommand.h"
#include "TestSupport.h"
#include "TwFile.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <type_traits>

namespace {

using namespace ardopeer;

std::wstring Wide(const std::string& text) { return TwUTF8Conv::Wide(text); }

// The protocol's layouts ---------------------------------------------------------------------
//
// Letters: i int, b bool, d double, s wide text, c narrow text, D date, t date-time, v any
// value, f attached file, y bytes, L list of records, n int list, o server object, x aux
// list, h channel list, O list of server objects. "i2-15" stands for i2 i3 ... i15. Server
// objects list their fields beyond the common type code and id.

struct Layout {
    // Must equal the class name exactly, because LayoutOf finds the row by comparing it with the
    // name the table macros turn into text.
    const char* name;
    int count;    // fields of a fresh record; 0 when it is never made fresh
    bool wraps;   // has the constructor wrapping an array
    const char* fields;
};

// Written by hand, apart from the tables that generate the classes, so that a change there shows
// up as a difference here. Each catalogue class needs one row and each row a class. A count above
// 0 on a name starting with "SD" also means that the record is expected in the outgoing request.
const Layout kLayouts[] = {
    {"SDObjfuncEi", 6, true, "i0"},
    {"SDObjfuncPage", 6, true, "i0"},
    {"SDPageStageInfo", 2, true, "i0 i1"},
    {"SDPubField", 4, true, "i0 s1 s2 i3"},
    {"SDSketchPageGeometry", 3, true, "i0 n1 n2"},
    {"SDChannel", 0, true, "i0 s1 b2"},
    {"SDCE", 16, true, "i0 s1 i2-15"},
    {"SDCEPageStage", 4, true, "i0 s1 i2 i3"},
    {"SDEiStage", 4, true, "i0 s1 i2 i3"},
    {"SDInstPubStage", 4, true, "i0 s1 i2 i3"},
    {"SDGroupInstStage", 5, true, "i0 s1 i2 i3 b4"},
    {"SDObjFuncStage", 7, true, "i0 s1 i2 i3 b4 b5 i6"},
    {"SDValidNextStage", 3, true, "i1 i2"},
    {"SDVirtualPath", 6, true, "i0 s1 i2 s3 s4 i5"},
    {"SDCEPageStageRel", 2, true, "i0 i1"},
    {"SDAction", 5, true, "i0 s1 s2 i3 L4"},
    {"SDBinaryFileType", 2, true, "i0 s1"},
    {"SDBinaryStage", 7, true, "i0 s1 i2 i3 i4 b5 b6"},
    {"SDEIType", 5, true, "i0 s1 i2 b3 b4"},
    {"SDSchema", 5, true, "i0 s1 i2 b3 i4"},
    {"SDObjFuncClass", 3, true, "i0 s1 i2"},
    {"SDObjFuncName", 12, true, "i0 s1 s2 i3-7 b8 i11"},
    {"SDObjFuncType", 6, true, "i0 s1 i2 i3 L4 i5"},
    {"SDGeneratorDocName", 5, true, "i0 s1 s2 b3 i4"},
    {"SDGeneratorTaskName", 4, true, "i0 s1 s2 b3"},
    {"SDDummyLayout", 5, true, "i0 s1 i2 i3 i4"},
    {"SDCustomPIData", 6, true, "i0 s1 s2 s3 s4 i5"},
    {"SDAutotagType", 3, true, "i0 s1 s2"},
    {"SDReplaceTag", 2, true, "s0 s1"},
    {"SDDocPageAd", 7, true, "i0-4 s5 i6"},
    {"SDApplyDocPage", 11, true, "i0 i1 i2 L3 L4 b5 b6 i7 i8 i9 i10"},
    {"SDInfoStage", 2, false, "i0 i1"},
    {"SDInfoEILayout", 8, false, "i1-7"},
    {"SDInfoPages", 20, true, "i0-8 i17 i19"},
    {"SDInfoEI", 22, true, "i0 b1 b2 b3 i4 i5 s9 i11 b12 i20 L21"},
    {"SDArrayInfoEI", 1, true, "L0"},
    {"SDPresetInfo", 5, true, "i0 s1 i2 y3"},
    {"SDInfoSyncDocPages", 21, true, "i0-4 i6 s7 i8 s9 b10 s11 i12 i13 L14 b15 i18 i20"},
    {"SDInfoDoc", 28, true, "i0 i1 s2 i3 s4 f5 L9 L10 i11 s12 i14 i15 i16 i21 i22 b23 i25 s26 i27"},
    {"SDGDInfoDoc", 4, false, "i0 i1 f2 i3"},
    {"SDCreateEI", 6, true, "i0 i1 i2 i4"},
    {"SDContentFile", 4, false, "i0 i1 s2 b3"},
    {"SDPagePreviewInfo", 8, false, "i0 i1 f2 i3-6 s7"},
    {"SDBinaryRelationInfo", 3, false, "i0 i1 i2"},
    {"SDPagesToCheckout", 8, true, "i0 i1"},
    {"SDObject", 4, true, "i0 i1 i3"},
    {"SDObjectStageInfo", 6, true, "i0 i1 i2 b3 b4 s5"},
    {"SDDocStyle", 6, true, "i0 f2"},
    {"SDCharacterStyleInfo", 2, false, "s0 s1"},
    {"SDLibrary", 3, true, "i0 s1 f2"},
    {"SDInfoBinaries", 20, true, "i0 s2 f3 f9 i10 s11 s12 s13 f14 f15 b16 b18 i19"},
    {"SDExportParam", 3, true, "s0 s2"},
    {"SDQuery", 10, true, "i0 s1"},
    {"SDQueryDefLine", 10, true, "i0 i1 s2 i3-6 s7 s8 s9"},
    {"SDDirectQueryParameter", 5, true, "i0 s1 i2 i3 i4"},
    {"SDQueryParameter", 2, false, "s1"},
    {"SDDefFilter", 6, true, "i0 i2 c3 s4 s5"},
    {"SDFilter", 7, true, "i0 s1 i2 i3 b4 b5 L6"},
    {"SDFilterParameter", 7, false, "i0 i1 b2 i3 s4 s5 c6"},
    {"SDDefAuxData", 7, true, "i0 i1 s2 i3 v4 b5 b6"},
    {"SDDefAuxDataList", 2, true, "i0 s1"},
    {"SDPropAuxData", 2, false, "i0 v1"},
    {"SDObjFunc", 3, true, "i0 s1"},
    {"SDBinFileProperty", 5, true, "i0 s1 i2 i3"},
    {"SDUserPref", 4, false, "i0 s3"},
    {"SOInfEntity", 0, true, "s2 i3-7 s8 i9-13 s14-17 t18 t19 i21-24 L25 b26 x27 h28 i29-34 s35 i36 i37"},
    {"SOPage", 45, true,
     "s2 i3 i5 i7-12 t13 i14 b15 i16 i17 s18 i19 i20 s21 i22-25 s26-29 L30 i31 o32 i33 s34 i35 b36 x37 h38 b41 i42 "
     "i43 s44"},
    {"SOPubInstance", 0, true,
     "s2 i3 s4 i5 i8 i9 s10 i11-14 x16 i17-21 s22 L23 t24 i25 b26 h27 o28 b29 d30 i31 b33 i34"},
    {"SOObjFuncReal", 0, true,
     "s2 i3 i5 i7 s8 i9-12 i14 i16-20 s21 s22 o24 x25 i26 s27 L28 b29 h30 s31 i32 i33 t34"},
    {"SOInstanceGroup", 0, true, "i3 i4 s5 i6 D8 b9 D11 s12 i13 o14 i15 b16 i17 s18"},
    {"SOPublication", 0, true, "i3 s4 i5 s6 s7"},
    {"SOPublicity", 0, true, "i3 s4 i5-8 s9 L10 i11-13 s14 i15 i16"},
    {"SOTask", 0, true, "s2 i3-6 s7 s8 t9-12 i13-15 s16-18 t19-22 s23 i24 b25 i26-28 s29"},
    {"SOBinaries", 0, true, "s3 i4 s5 s6 x7 s8 s9 s10 i14 i15"},
    {"SODocument", 0, true, "s5 i6 b7 x8 s9"},
    {"SOLibrary", 0, true, "s5 i6 i7 x8"},
    {"SOFolder", 0, true, ""},
    {"SOUser", 5, true, "s3 s4"},
    {"SODepartment", 6, true, "s3 n4 n5"},
    {"SOSketches", 0, true, "s3 i4 s5 L6"},
    {"SDUpdateGroup", 0, true, "O0 O1 O2"},
};

// "i2-4 s5" -> {(i,2) (i,3) (i,4) (s,5)}
std::vector<std::pair<char, int>> Expand(const std::string& fields)
{
    std::vector<std::pair<char, int>> out;
    std::istringstream in(fields);
    std::string word;
    while (in >> word) {
        const char letter = word[0];
        // Without a dash this is npos, and the count dash - 1 below is then still larger than the
        // word, so substr takes all the rest: "i0" gives 0. For "i2-15" the dash is at 2, so one
        // character gives 2 and the text after the dash gives 15.
        const size_t dash = word.find('-');
        const int first = std::stoi(word.substr(1, dash - 1));
        const int last = dash == std::string::npos ? first : std::stoi(word.substr(dash + 1));
        for (int k = first; k <= last; ++k)
            out.emplace_back(letter, k);
    }
    return out;
}

// Brings a field list into one comparable text, whatever order it was written in: (s,5) and (i,2)
// become "i2 s5". The list is taken by value because it is sorted here.
std::string Signature(std::vector<std::pair<char, int>> fields)
{
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::string text;
    for (const auto& [letter, k] : fields)
        text += (text.empty() ? "" : " ") + std::string(1, letter) + std::to_string(k);
    return text;
}

// The catalogue as its classes see it ------------------------------------------------------

enum class Kind {
    // Finer than the layout letters: IntAsBool and IntAsDouble travel as integers but have getters
    // giving a bool or a double, so they share a letter and differ in their expected text.
    Int, Bool, Double, IntAsBool, IntAsDouble, Text, CText, Date, DateTime, Value, File, Binary,
    List, IntList, Pairs, Related, AuxList, Channels, ObjectList,
};

// Several kinds may map to one letter, so a signature proves the wire type and position, not which
// getter type the class offers.
char Letter(Kind kind)
{
    switch (kind) {
    case Kind::Int: case Kind::IntAsBool: case Kind::IntAsDouble: return 'i';
    case Kind::Bool: return 'b';
    case Kind::Double: return 'd';
    case Kind::Text: return 's';
    case Kind::CText: return 'c';
    case Kind::Date: return 'D';
    case Kind::DateTime: return 't';
    case Kind::Value: return 'v';
    case Kind::File: return 'f';
    case Kind::Binary: return 'y';
    case Kind::List: return 'L';
    case Kind::IntList: case Kind::Pairs: return 'n';
    case Kind::Related: return 'o';
    case Kind::AuxList: return 'x';
    case Kind::Channels: return 'h';
    case Kind::ObjectList: return 'O';
    }
    // No layout uses this character, so a kind left out of the switch makes the signatures differ.
    return '?';
}

// Files sent with the records of a request.
class Uploads {
public:
    explicit Uploads(const std::string& folder) : fFolder(folder) {}
    TwFile* NewFile()
    {
        // The counter makes each path unique and also tells how many attachments the server must
        // have received; the first file is upload1.bin.
        const std::string path = fFolder + "/upload" + std::to_string(++fCount) + ".bin";
        ardotest::WriteFile(path, "bytes of " + path);
        return new TwFile(Wide(path), TwFile::kReadMode, false);
    }
    int Count() const { return fCount; }

private:
    std::string fFolder;
    int fCount = 0;
};

// Describes one getter and setter pair without its class: both functions take the SoapData base
// and cast inside, so fields of all classes fit into one vector.
struct Field {
    Kind kind;
    int position;
    // Stays -1 for a field with one position; TableSignature adds a second entry only from 0
    // upwards.
    int second = -1;  // the second list of a pair
    std::function<std::wstring(const SoapData&)> read;
    // Calling an empty std::function throws, so a caller has to leave out the server objects
    // first.
    std::function<void(SoapData&, Uploads&)> write;  // none for server objects
    int elementCount = 0;  // fields of a fresh element of a list of records
};

// One class of the catalogue with its type erased: how to make or wrap one, and its fields. The
// tests loop over these and need no code for a single class.
struct Described {
    std::string name;
    // Measured on a real object rather than taken from the table, so it can be compared with the
    // count in the layout.
    int freshCount = 0;  // fields of a fresh one (0: never made fresh)
    bool wraps = false;
    // A value of 0 or more marks a server object that carries its type code at position 0 and its
    // id at 1. SDUpdateGroup keeps the -1.
    int typeCode = -1;   // server objects
    // The default of -1 equals no position, so a record without a preset must be null throughout.
    int presetField = -1;  // a field a fresh record has set
    std::vector<Field> fields;
    // Empty when the class cannot be made fresh; test it before calling.
    std::function<std::unique_ptr<SoapData>()> make;
    // Empty when the class has no constructor taking an array; such a record is filled by
    // GetResultRecordAt instead.
    std::function<std::unique_ptr<SoapData>(tws__array*)> wrap;

    // A pair of lists counts as two fields, so SDSketchPageGeometry gives "i0 n1 n2" although the
    // catalogue holds a single Field for both lists.
    std::string TableSignature() const
    {
        std::vector<std::pair<char, int>> all;
        for (const Field& field : fields) {
            all.emplace_back(Letter(field.kind), field.position);
            if (field.second >= 0)
                all.emplace_back(Letter(field.kind), field.second);
        }
        return Signature(all);
    }
};

template <class R>
void Factories(Described& d)
{
    // The constructors decide what a class can do. In a template the branch not taken is
    // discarded, so a class lacking one of them still compiles.
    if constexpr (std::is_constructible_v<R, struct soap*>) {
        d.make = [] { return std::unique_ptr<SoapData>(new R); };
        d.freshCount = R().GetFieldCount();
    }
    // Recorded separately from the factory above, since a class may have either constructor or
    // both.
    if constexpr (std::is_constructible_v<R, tws__array*>) {
        d.wraps = true;
        d.wrap = [](tws__array* array) { return std::unique_ptr<SoapData>(new R(array)); };
    }
}

// Text forms of what the getters give.
std::wstring IntText(int value) { return std::to_wstring(value); }
std::wstring BoolText(bool value) { return value ? L"true" : L"false"; }
// The %g form drops trailing zeros, so 0.0 reads "0" and 2.5 reads "2.5"; Expected and Default
// rely on these forms.
std::wstring DoubleText(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return Wide(text);
}
// A missing value gives the word null, which keeps it apart from a value whose text is empty.
std::wstring ValueText(const xsd__anyType* value) { return value != nullptr ? value->ToString() : L"null"; }
// Two hex digits for each byte, so 03 AB CD reads "03abcd"; a null pointer gives empty text
// whatever the size.
std::wstring BytesText(const unsigned char* bytes, int size)
{
    std::wstring text;
    for (int i = 0; bytes != nullptr && i < size; ++i) {
        wchar_t hex[4];
        std::swprintf(hex, 4, L"%02x", bytes[i]);
        text += hex;
    }
    return text;
}
// Type code and id together show that the right class was built: a page with id 332 reads "5/332".
std::wstring ObjectText(const std::unique_ptr<SOBase>& object)
{
    return object != nullptr ? IntText(object->GetObjectType()) + L"/" + IntText(object->GetId()) : L"null";
}

// A list read by index up to and including its count (one beyond the end).
template <class Element, class R, class Count, class Get>
std::wstring ListText(const R& record, Count count, Get get)
{
    // The count comes first and the elements after it, so a wrong count and a wrong element both
    // show. Ids 74 and 75 read "2:74,75,-", where the dash is the refusal beyond the end.
    std::wstring text = IntText((record.*count)()) + L":";
    for (int i = 0; i <= (record.*count)(); ++i) {
        // A new element on each turn, so that a value from the turn before cannot pass for a
        // successful read.
        Element element;
        text += (record.*get)(i, element) ? IntText(element.GetIntField(0)) + L"," : L"-";
    }
    return text;
}

// This getter returns the number itself and cannot refuse, so the place beyond the end reads 0:
// the values 4 and 5 give "2:4,5,0".
template <class R, class Count, class Get>
std::wstring IntListText(const R& record, Count count, Get get)
{
    std::wstring text = IntText((record.*count)()) + L":";
    for (int i = 0; i <= (record.*count)(); ++i)
        text += IntText((record.*get)(i)) + (i < (record.*count)() ? L"," : L"");
    return text;
}

template <class R, class Count, class Get>
std::wstring PairsText(const R& record, Count count, Get get)
{
    std::wstring text = IntText((record.*count)()) + L":";
    for (int i = 0; i <= (record.*count)(); ++i) {
        // Neither the samples nor the defaults contain -1, so a getter that reports success
        // without setting both numbers shows up in the text.
        int a = -1, b = -1;
        text += (record.*get)(i, a, b) ? L"(" + IntText(a) + L"," + IntText(b) + L")" : L"-";
    }
    return text;
}

// An auxiliary value is identified by its definition id; the getter refuses beyond the end, so a
// single value with id 77 reads "1:77,-".
template <class R, class Count, class Get>
std::wstring AuxText(const R& record, Count count, Get get)
{
    std::wstring text = IntText((record.*count)()) + L":";
    for (int i = 0; i <= (record.*count)(); ++i) {
        SOAuxData aux;
        text += (record.*get)(i, aux) ? IntText(aux.GetDefinitionId()) + L"," : L"-";
    }
    return text;
}

// Channels are returned as objects, so beyond the end an empty one with id 0 is expected: a
// channel with id 98 reads "1:98,0".
template <class R, class Count, class Get>
std::wstring ChannelText(const R& record, Count count, Get get)
{
    std::wstring text = IntText((record.*count)()) + L":";
    for (int i = 0; i <= (record.*count)(); ++i)
        text += IntText((record.*get)(i).GetId()) + (i < (record.*count)() ? L"," : L"");
    return text;
}

// Items that are no usable object read null, and so does the place beyond the end, but the count
// still includes them.
template <class R, class Count, class Get>
std::wstring ObjectListText(const R& record, Count count, Get get)
{
    std::wstring text = IntText((record.*count)()) + L":";
    for (int i = 0; i <= (record.*count)(); ++i)
        text += ObjectText((record.*get)(i)) + (i < (record.*count)() ? L"," : L"");
    return text;
}

// The values the tests write and send: each depends on the field's position.
std::wstring TextSample(int k) { return L"s" + IntText(k) + L"\u00e9"; }
std::string CTextSample(int k) { return "c" + std::to_string(k); }
// The remainder keeps the day between 1 and 28, valid in every month: position 8 gives day 09 and
// position 30 gives day 03.
std::string DateSample(int k)
{
    char text[16];
    std::snprintf(text, sizeof(text), "2024-01-%02d", k % 28 + 1);
    return text;
}
// Seconds stay below 60 for any position, so the text is always a valid time.
std::string DateTimeSample(int k)
{
    char text[32];
    std::snprintf(text, sizeof(text), "2024-01-01T00:00:%02dZ", k % 60);
    return text;
}
// The position comes first and two fixed bytes follow. The setter and Expected pass a length of 3,
// so a change of size here must be made there too.
std::vector<unsigned char> BytesSample(int k) { return {static_cast<unsigned char>(k), 0xAB, 0xCD}; }

// A field of the catalogue: its read through the getter as text, and its
// write of a sample through the setter (none for server objects).
#define CATALOGUE_FIELD(kindName, k, readExpr, writer)                   \
    d.fields.push_back(Field{Kind::kindName, k, -1,                      \
                             [](const SoapData& s) {                     \
                                 const R& r = static_cast<const R&>(s);  \
                                 return std::wstring(readExpr);          \
                             },                                          \
                             writer});
// The extra parentheses around the lambda keep the comma in its parameter list from splitting the
// macro argument. A read expression or write statement passed in must likewise keep its commas
// inside parentheses. The cast to void is for the fields that send no file.
#define DESCRIBE_FIELD(kindName, k, readExpr, writeStmt) \
    CATALOGUE_FIELD(kindName, k, readExpr, ([](SoapData& s, Uploads& uploads) { \
                        R& r = static_cast<R&>(s);                   \
                        (void)uploads;                               \
                        writeStmt;                                   \
                    }))
// The null writer becomes an empty std::function, so fields described this way can be read but not
// written.
#define READ_FIELD(kindName, k, readExpr) CATALOGUE_FIELD(kindName, k, readExpr, nullptr)

// The table is included as a list of macro calls, and the definitions below turn each call into
// code that fills one Described. ARDO_RECORD opens a block and ARDO_END_RECORD closes it, so the
// field macros in between can use its R and d.
std::vector<Described> DescribeRecords()
{
    std::vector<Described> all;
// The reference d is good only until the next emplace_back, which may move the elements, so it is
// confined to the block. The count argument is ignored, because Factories measures the count.
#define ARDO_RECORD(Class, count) \
    {                             \
        using R = Class;          \
        Described& d = all.emplace_back(); \
        d.name = #Class;          \
        Factories<R>(d);
#define ARDO_REQUEST_RECORD(Class, count) ARDO_RECORD(Class, count)
#define ARDO_REPLY_RECORD(Class) ARDO_RECORD(Class, 0)
// The preset position is kept so that the check for null items in a fresh record can skip it; the
// preset value is not used.
#define ARDO_PRESET_RECORD(Class, count, field, value) \
    ARDO_RECORD(Class, count)                          \
    d.presetField = field;
#define ARDO_END_RECORD }
// The sample is derived from the position, so a setter or getter using a neighbouring position
// gives a different number: position 4 holds 1004.
#define ARDO_INT(Name, k) DESCRIBE_FIELD(Int, k, IntText(r.Get##Name()), r.Set##Name(1000 + k))
#define ARDO_BOOL(Name, k) DESCRIBE_FIELD(Bool, k, BoolText(r.Get##Name()), r.Set##Name(true))
#define ARDO_DOUBLE(Name, k) DESCRIBE_FIELD(Double, k, DoubleText(r.Get##Name()), r.Set##Name(k + 0.5))
// The setter takes an integer and the getter tells whether it is set, so the sample 1000 + k must
// read "true".
#define ARDO_INT_AS_BOOL(Name, k) DESCRIBE_FIELD(IntAsBool, k, BoolText(r.Get##Name()), r.Set##Name(1000 + k))
#define ARDO_INT_AS_DOUBLE(Name, k) DESCRIBE_FIELD(IntAsDouble, k, DoubleText(r.Get##Name()), r.Set##Name(1000 + k))
#define ARDO_TEXT(Name, k) DESCRIBE_FIELD(Text, k, r.Get##Name(), r.Set##Name(TextSample(k)))
// The extra argument has no effect on the field's own position or type, so it is described as
// plain text.
#define ARDO_TEXT_RENAMING(Name, k, fileField) ARDO_TEXT(Name, k)
#define ARDO_CTEXT(Name, k) DESCRIBE_FIELD(CText, k, Wide(r.Get##Name()), r.Set##Name(CTextSample(k)))
#define ARDO_DATE(Name, k) DESCRIBE_FIELD(Date, k, Wide(r.Get##Name()), r.Set##Name(DateSample(k)))
// Any value may be stored here; the sample is an integer, which is why LayoutWireLetter expects an
// integer on the wire.
#define ARDO_VALUE(Name, k) \
    DESCRIBE_FIELD(Value, k, ValueText(r.Get##Name()), const xsd__int_ value(1000 + k); r.Set##Name(&value))
// The getter gives the size through its argument, so a lambda called on the spot turns the two
// steps into the one expression the macro needs.
#define ARDO_BINARY(Name, k)                                                                           \
    DESCRIBE_FIELD(Binary, k, [&r] { int size = 0; const unsigned char* bytes = r.Get##Name(size);    \
                                     return BytesText(bytes, size); }(),                               \
                   const auto bytes = BytesSample(k); r.Set##Name(bytes.data(), 3))
// Read back by the attached name, which is what a reply carries for a file; writing creates a real
// file on disk to send.
#define ARDO_FILE(Name, k, label) \
    DESCRIBE_FIELD(File, k, r.Get##Name##AttachedName(), r.Set##Name(uploads.NewFile()))
#define ARDO_FILE_NAMED(Name, k, label, nameField) ARDO_FILE(Name, k, label)
#define ARDO_FILE_TYPED(Name, k) \
    DESCRIBE_FIELD(File, k, r.Get##Name##AttachedName(), r.Set##Name(uploads.NewFile(), "DocumentPreview"))
// Two elements carry 70 + k and 71 + k in their first field and leave the rest unset. The last
// line must follow DESCRIBE_FIELD, since it completes the Field just pushed.
#define ARDO_LIST(Name, k, Element)                                                                     \
    DESCRIBE_FIELD(List, k, ListText<Element>(r, &R::Get##Name##Count, &R::Get##Name),                  \
                   for (int i = 0; i < 2; ++i) { Element element; element.SetIntField(0, 70 + k + i);   \
                                                 r.Add##Name(element); })                               \
    d.fields.back().elementCount = Element().GetFieldCount();
// One Add call feeds both lists, so a single Field covers two positions. For positions 1 and 2 the
// pairs (1,2) and (2,3) are added.
#define ARDO_INT_PAIRS(Name, k1, k2)                                                              \
    DESCRIBE_FIELD(Pairs, k1, PairsText(r, &R::Get##Name##Count, &R::Get##Name),                  \
                   r.Add##Name(k1, k2); r.Add##Name(k1 + 1, k2 + 1))                              \
    d.fields.back().second = k2;
// Expands to nothing, so additions in the table that are not fields are passed over.
#define ARDO_EXTRA(...)
#include "ArdoRecordTable.def"
#include "ArdoRecordTableUndef.h"
    return all;
}

// Works like DescribeRecords, with getters only. It defines the same macro names anew, which
// depends on the undef header included after the first table.
std::vector<Described> DescribeObjects()
{
    std::vector<Described> all;
// Used alone, this leaves typeCode at -1, so the tests write no type code and id into a sample of
// such a class.
#define ARDO_OBJECT_GROUP(Class)           \
    {                                      \
        using R = Class;                   \
        Described& d = all.emplace_back(); \
        d.name = #Class;                   \
        Factories<R>(d);
#define ARDO_OBJECT(Class, code) \
    ARDO_OBJECT_GROUP(Class)     \
    d.typeCode = code;
// The count is dropped here too, so a wrong one in the class shows against the layout.
#define ARDO_FRESH_OBJECT(Class, code, count) ARDO_OBJECT(Class, code)
#define ARDO_END_OBJECT }
#define ARDO_INT(Name, k) READ_FIELD(Int, k, IntText(r.Get##Name()))
#define ARDO_BOOL(Name, k) READ_FIELD(Bool, k, BoolText(r.Get##Name()))
#define ARDO_DOUBLE(Name, k) READ_FIELD(Double, k, DoubleText(r.Get##Name()))
#define ARDO_TEXT(Name, k) READ_FIELD(Text, k, r.Get##Name())
#define ARDO_DATE(Name, k) READ_FIELD(Date, k, Wide(r.Get##Name()))
#define ARDO_DATETIME(Name, k) READ_FIELD(DateTime, k, Wide(r.Get##Name()))
#define ARDO_LIST(Name, k, Element) READ_FIELD(List, k, ListText<Element>(r, &R::Get##Name##Count, &R::Get##Name))
#define ARDO_INT_LIST(Name, k) READ_FIELD(IntList, k, IntListText(r, &R::Get##Name##Count, &R::Get##Name))
#define ARDO_RELATED(Name, k) READ_FIELD(Related, k, ObjectText(r.Get##Name()))
#define ARDO_AUX_LIST(Name, k) READ_FIELD(AuxList, k, AuxText(r, &R::Get##Name##Count, &R::Get##Name))
#define ARDO_CHANNELS(Name, k) READ_FIELD(Channels, k, ChannelText(r, &R::Get##Name##Count, &R::Get##Name))
#define ARDO_OBJECT_LIST(Name, k) READ_FIELD(ObjectList, k, ObjectListText(r, &R::Get##Name##Count, &R::Get##Name))
#include "ArdoServerObjectTable.def"
#include "ArdoServerObjectTableUndef.h"
    return all;
}

// Built once, on first use, and constant afterwards, so the tests may keep pointers to its
// elements. Records come first, then server objects.
const std::vector<Described>& Catalogue()
{
    static const std::vector<Described> all = [] {
        std::vector<Described> records = DescribeRecords();
        for (Described& object : DescribeObjects())
            records.push_back(std::move(object));
        return records;
    }();
    return all;
}

// Replies -----------------------------------------------------------------------------------

// The value a reply carries for a field of the layout.
xsd__anyType* Sample(char letter, int k)
{
    // Values must agree with Expected, which computes the same numbers for the same position. A
    // change to one needs the same change to the other.
    switch (letter) {
    case 'i': case 'v': return Int(1000 + k);
    case 'b': return Bool(true);
    case 'd': return Double(k + 0.5);
    case 's': return Text(TextSample(k));
    case 'c': return CText(CTextSample(k));
    case 'D': return Date(DateSample(k));
    case 't': return DateTime(DateTimeSample(k));
    case 'f': {
        // Just the name is set, as the getter under test reads only that.
        auto* file = new tws__attachedDataFile;
        file->mName = L"f" + IntText(k);
        return file;
    }
    case 'y': {
        auto* bytes = new xsd__base64Binary_;
        const auto sample = BytesSample(k);
        bytes->SetData(sample.data(), static_cast<int>(sample.size()));
        return bytes;
    }
    // Each element is a record of one field, shorter than a fresh one, and the getters must still
    // accept it.
    case 'L': return List({List({Int(70 + k)}), List({Int(71 + k)})});
    case 'n': return List({Int(k), Int(k + 1)});
    case 'o': return List({Int(kArdoObjectPage), Int(300 + k)});
    case 'x': return List({List({Int(40 + k), Text(L"aux")})});
    case 'h': return List({List({Int(60 + k), Text(L"channel"), Bool(true)})});
    // Three items of which just the user must come back as an object; the second object and the
    // bare number must read as null while still being counted.
    case 'O': return List({List({Int(kArdoObjectUser), Int(k)}), List({Int(kArdoObjectAdvancePage), Int(1)}), Int(3)});
    }
    // For an unknown letter the slot stays empty and FillEmpty fills it later.
    return nullptr;
}

// What a getter gives for the sample of its field.
std::wstring Expected(const Field& field)
{
    const int k = field.position;
    switch (field.kind) {
    case Kind::Int: case Kind::Value: return IntText(1000 + k);
    case Kind::Bool: case Kind::IntAsBool: return L"true";
    case Kind::Double: return DoubleText(k + 0.5);
    case Kind::IntAsDouble: return DoubleText(1000 + k);
    case Kind::Text: return TextSample(k);
    case Kind::CText: return Wide(CTextSample(k));
    case Kind::Date: return Wide(DateSample(k));
    case Kind::DateTime: return Wide(DateTimeSample(k));
    case Kind::File: return L"f" + IntText(k);
    case Kind::Binary: {
        const auto bytes = BytesSample(k);
        return BytesText(bytes.data(), 3);
    }
    case Kind::List: return L"2:" + IntText(70 + k) + L"," + IntText(71 + k) + L",-";
    // Sample gives k and k + 1, and the final 0 is the read beyond the end: position 4 reads
    // "2:4,5,0".
    case Kind::IntList: return L"2:" + IntText(k) + L"," + IntText(k + 1) + L",0";
    case Kind::Pairs: {
        // The sample fills both lists from their own positions, so 1 and 2 read
        // "2:(1,2)(2,3)(0,0)". Beyond the end of lists that are there, the getter succeeds with
        // zeros; when the lists are missing it refuses.
        const int j = field.second;
        return L"2:(" + IntText(k) + L"," + IntText(j) + L")(" + IntText(k + 1) + L"," + IntText(j + 1) + L")(0,0)";
    }
    case Kind::Related: return L"5/" + IntText(300 + k);
    case Kind::AuxList: return L"1:" + IntText(40 + k) + L",-";
    case Kind::Channels: return L"1:" + IntText(60 + k) + L",0";
    // The first null is the second object, the next the bare number, the last the read beyond the
    // end.
    case Kind::ObjectList: return L"3:13/" + IntText(k) + L",null,null,null";
    }
    return L"?";
}

// What a getter gives for a missing or mistyped field.
std::wstring Default(Kind kind)
{
    switch (kind) {
    case Kind::Int: case Kind::Double: case Kind::IntAsDouble: return L"0";
    case Kind::Bool: case Kind::IntAsBool: return L"false";
    case Kind::Value: case Kind::Related: return L"null";
    // These getters fill an argument and report failure, hence the dash; those in the next case
    // return a value and give 0.
    case Kind::List: case Kind::Pairs: case Kind::AuxList: return L"0:-";
    case Kind::IntList: case Kind::Channels: return L"0:0";
    case Kind::ObjectList: return L"0:null";
    // Texts, dates, file names and bytes all come out as empty text.
    default: return L"";
    }
}

// Null for a name without a row. The functions that build replies use the result directly, so a
// class must have its row before it can take part in the reply test.
const Layout* LayoutOf(const std::string& name)
{
    for (const Layout& layout : kLayouts)
        if (name == layout.name)
            return &layout;
    return nullptr;
}

// The record of a layout with a sample in every field (server objects with
// their type code and an id).
tws__array* SampleRecord(const Described& record)
{
    const auto fields = Expand(LayoutOf(record.name)->fields);
    int count = record.freshCount;
    // Fields may lie beyond the fresh count and the fresh count beyond the last field: SDDocStyle
    // has 6 positions with its last field at 2. The larger number is used.
    for (const auto& [letter, k] : fields)
        count = std::max(count, k + 1);
    auto* array = new tws__array;
    // A server object needs room for its type code and id even with no further fields, as with
    // SOFolder, which gets 2.
    array->Resize(std::max(count, record.typeCode >= 0 ? 2 : 0));
    if (record.typeCode >= 0) {
        *array->GetItemSlot(0) = Int(record.typeCode);
        *array->GetItemSlot(1) = Int(4242);
    }
    // Layouts of server objects with a type code start at position 2 or later, so the two values
    // set above are not overwritten.
    for (const auto& [letter, k] : fields)
        *array->GetItemSlot(k) = Sample(letter, k);
    array->FillEmpty();  // as a server sends it: every position travels
    return array;
}

// The same record with a value of the wrong kind in every position.
tws__array* MistypedRecord(const Described& record)
{
    const auto fields = Expand(LayoutOf(record.name)->fields);
    // Starting at 1 gives even a layout without fields one wrong item.
    int count = 1;
    for (const auto& [letter, k] : fields)
        count = std::max(count, k + 1);
    auto* array = new tws__array;
    array->Resize(count);
    for (int k = 0; k < count; ++k)
        *array->GetItemSlot(k) = Date("2024-02-02");
    // A date is the right kind for these fields, so they get an integer instead.
    for (const auto& [letter, k] : fields)
        if (letter == 'D') {
            // The slot is overwritten directly, so the date it held has to be deleted first or it
            // would leak.
            delete array->item[k];
            array->item[k] = Int(1);
        }
    array->FillEmpty();
    return array;
}

// The letter of a received item.
char WireLetter(const xsd__anyType* item)
{
    // A null pointer is not the same as an empty value: '?' stays in the signature and fails the
    // comparison, while '-' marks a position that travelled empty.
    if (item == nullptr)
        return '?';
    switch (item->soap_type()) {
    case SOAP_TYPE_xsd__int_: return 'i';
    case SOAP_TYPE_xsd__boolean_: return 'b';
    case SOAP_TYPE_xsd__double_: return 'd';
    case SOAP_TYPE_xsd__string_: return 's';
    case SOAP_TYPE_xsd__cstring_: return 'c';
    case SOAP_TYPE_xsd__date_: return 'D';
    case SOAP_TYPE_xsd__dateTime_: return 't';
    case SOAP_TYPE_tws__attachedDataFile: return 'f';
    case SOAP_TYPE_xsd__base64Binary_: return 'y';
    case SOAP_TYPE_tws__array: return 'a';
    case SOAP_TYPE_tws__empty: return '-';
    }
    return '?';
}

// All lists and nested objects arrive as the same array type, so they can be told apart only by
// looking inside them.
char LayoutWireLetter(char letter)
{
    switch (letter) {
    case 'L': case 'n': case 'o': case 'x': case 'h': case 'O': return 'a';
    case 'v': return 'i';
    }
    return letter;
}

// The stand-in server -------------------------------------------------------------------------

ardotest::TempDir* gPeerDir = nullptr;
// Set by PeerEnvironment before the first test and valid until its TearDown; tests must not use it
// from static initialisers.
EditorialPeer* gPeer = nullptr;

class PeerEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gPeerDir = new ardotest::TempDir("records-peer");
        // The folder is created first because the server is given its path.
        gPeer = new EditorialPeer(Wide(gPeerDir->Path()));
        ASSERT_TRUE(gPeer->Start());
        // Written after Start, because the port has to be known; the calls made by the tests find
        // the server through this file.
        ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(gPeer->Port()) +
                                "\nConnectTimeout=5\nReceiveTimeout=30\n");
    }
    void TearDown() override
    {
        // The reverse of SetUp: the server goes before the folder it was given.
        delete gPeer;
        delete gPeerDir;
    }
};

// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the environment and deletes it.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new PeerEnvironment);

// Lets a test choose any command code and number of parameter slots; the slots must exist before
// SetRecordParam fills them.
class TestCommand : public SoapCommand {
public:
    TestCommand(int code, int slots) : SoapCommand(code) { CreateParams(slots); }
};

// The tests -----------------------------------------------------------------------------------

// Every class has the protocol's fields at their positions with their kinds,
// its fresh field count and its constructors.
TEST(RecordCatalogue, ClassesFollowTheProtocolsLayouts)
{
    // Together with the size check at the end, this finds rows that have no class; a class that
    // has no row already stops at the assertion in the loop.
    std::set<std::string> seen;
    for (const Described& record : Catalogue()) {
        SCOPED_TRACE(record.name);
        const Layout* layout = LayoutOf(record.name);
        ASSERT_NE(layout, nullptr);
        seen.insert(record.name);
        EXPECT_EQ(record.TableSignature(), Signature(Expand(layout->fields)));
        EXPECT_EQ(record.freshCount, layout->count);
        EXPECT_EQ(record.wraps, layout->wraps);
        if (record.make) {
            const auto fresh = record.make();
            ASSERT_NE(fresh->GetArray(), nullptr);
            // A fresh record has null everywhere but at its type code or preset position. A fresh
            // SOUser of 5 positions has item 0 set and 1 to 4 null.
            for (int k = 0; k < fresh->GetFieldCount(); ++k)
                EXPECT_EQ(fresh->GetArray()->item[k] == nullptr, !(record.typeCode >= 0 && k == 0) && k != record.presetField)
                    << k;
            if (record.typeCode >= 0) {
                EXPECT_EQ(fresh->GetIntField(0), record.typeCode);
            }
        }
    }
    EXPECT_EQ(seen.size(), std::size(kLayouts));
}

// Each record made fresh, every field set through its setter, arrives at the
// server with its full field count: the set fields with their kinds, every
// other position as an empty value, lists of records with their elements'
// full counts.
TEST(RecordWire, EveryRecordGoesOutWithItsFieldsAndKinds)
{
    // Declared before the call, so the files to upload are still on disk when it is executed.
    ardotest::TempDir temp("records-upload");
    Uploads uploads(temp.Path());
    std::vector<const Described*> sent;
    for (const Described& record : Catalogue())
        if (record.make && record.typeCode < 0)
            sent.push_back(&record);
    // Every record but the wrapping-only ones.
    const auto expectedCount = std::count_if(std::begin(kLayouts), std::end(kLayouts), [](const Layout& layout) {
        // Counts from the handwritten table, so a record that has lost its fresh constructor is
        // noticed and not silently left out. Requiring "SD" at position 0 excludes server objects
        // such as SOPage, which has a fresh count but no setters.
        return layout.count > 0 && std::string(layout.name).rfind("SD", 0) == 0;
    });
    ASSERT_EQ(static_cast<long>(sent.size()), static_cast<long>(expectedCount));

    TestCommand command(113, static_cast<int>(sent.size()));
    for (size_t slot = 0; slot < sent.size(); ++slot) {
        // The record is destroyed at the end of each turn, before the command is executed, so the
        // command has to keep what it needs by itself.
        auto record = sent[slot]->make();
        for (const Field& field : sent[slot]->fields)
            field.write(*record, uploads);
        command.SetRecordParam(slot, *record);
    }
    {
        ArdoServerCall call;
        ASSERT_TRUE(call.Execute(command, nullptr, false));
    }
    // Kept in a local because the reference taken below points into it.
    const auto requests = gPeer->Requests();
    ASSERT_FALSE(requests.empty());
    // This test sends one request, so the last one recorded is its own.
    const RecordedRequest& seen = requests.back();
    ASSERT_NE(seen.command, nullptr);
    // Each NewFile call must have led to exactly one attachment, whichever record it belongs to.
    EXPECT_EQ(seen.files.size(), static_cast<size_t>(uploads.Count()));
    const tws__array* params = seen.command->mParams;
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->__sizeitem, static_cast<int>(sent.size()));
    for (size_t slot = 0; slot < sent.size(); ++slot) {
        const Described& record = *sent[slot];
        SCOPED_TRACE(record.name);
        const tws__array* fields = params->GetArray(slot);
        ASSERT_NE(fields, nullptr);
        const Layout* layout = LayoutOf(record.name);
        // Unset positions at the end must travel too: SDDocStyle arrives with 6 although its last
        // field is at 2.
        ASSERT_EQ(fields->__sizeitem, layout->count);
        std::vector<std::pair<char, int>> wire;
        // Positions that arrived empty are dropped and the rest keep their index, so an unexpected
        // value and a missing one both change the signature.
        for (int k = 0; k < fields->__sizeitem; ++k)
            if (WireLetter(fields->item[k]) != '-')
                wire.emplace_back(WireLetter(fields->item[k]), k);
        std::vector<std::pair<char, int>> expected;
        for (const auto& [letter, k] : Expand(layout->fields))
            expected.emplace_back(LayoutWireLetter(letter), k);
        // Only kinds and positions are compared here: the layout "i0 s1 f2" must arrive as the
        // same text, and a list at 0 as "a0".
        EXPECT_EQ(Signature(wire), Signature(expected));

        // Nested records travel with their own full counts.
        for (const Field& field : record.fields)
            if (field.kind == Kind::List) {
                const tws__array* list = fields->GetArray(field.position);
                ASSERT_NE(list, nullptr);
                ASSERT_EQ(list->__sizeitem, 2);
                for (int i = 0; i < 2; ++i) {
                    ASSERT_NE(list->GetArray(i), nullptr);
                    // A fresh element has more positions than the one that was set, and those must
                    // be sent as well.
                    EXPECT_EQ(list->GetArray(i)->__sizeitem, field.elementCount);
                    EXPECT_EQ(list->GetArray(i)->GetInt(0), 70 + field.position + i);
                    // Position 0 was the only one written, so the others must arrive as empty
                    // values.
                    for (int k = 1; k < list->GetArray(i)->__sizeitem; ++k)
                        EXPECT_EQ(WireLetter(list->GetArray(i)->item[k]), '-');
                }
            }
    }
}

// A reply carrying every record and server object: each named getter gives
// the value at its position; a mistyped and a short record give defaults.
TEST(RecordWire, EveryRecordReadsItsFieldsFromAReply)
{
    const std::vector<Described>& all = Catalogue();
    auto reply = Reply(159);
    reply->mData = new tws__array;
    // Three sections of equal length: with n classes, class i has its full sample at i, its
    // mistyped record at n + i and its short record at 2n + i.
    reply->mData->Resize(static_cast<int>(all.size() * 3));
    for (size_t i = 0; i < all.size(); ++i) {
        *reply->mData->GetItemSlot(static_cast<int>(i)) = SampleRecord(all[i]);
        *reply->mData->GetItemSlot(static_cast<int>(all.size() + i)) = MistypedRecord(all[i]);
        *reply->mData->GetItemSlot(static_cast<int>(2 * all.size() + i)) = List({Date("2024-02-02")});
    }
    // Must be set before the call, under the code the command is created with.
    gPeer->SetReply(159, CannedReply{.data = reply});

    TestCommand command(159, 0);
    ArdoServerCall call;
    ASSERT_TRUE(call.Execute(command, nullptr, false));
    ASSERT_EQ(command.GetResultItemCount(), static_cast<int>(all.size() * 3));

    for (size_t i = 0; i < all.size(); ++i) {
        const Described& record = all[i];
        SCOPED_TRACE(record.name);
        for (int section = 0; section < 3; ++section) {
            // Finds the record by the same formula that placed it, so the order of the catalogue
            // must not change in between.
            const uint64_t position = section * all.size() + i;
            // Wrapping records wrap the reply's array; the others are filled
            // from it by assignment, sharing it.
            std::unique_ptr<SoapData> read;
            if (record.wrap) {
                read = record.wrap(command.GetResponse()->mData->GetArray(position));
            } else {
                read = record.make();
                ASSERT_TRUE(command.GetResultRecordAt(position, *read));
                // The array still belongs to the response, so destroying this record leaves it in
                // place.
                EXPECT_FALSE(read->OwnsArray());
            }
            for (const Field& field : record.fields) {
                // The short record holds one date at position 0, so a field there is mistyped and
                // the later ones are missing; both cases must give the default.
                std::wstring expected = section == 0 ? Expected(field) : Default(field.kind);
                // In the short section the default null stands, because the fields of this kind
                // lie beyond position 0.
                if (section == 1 && field.kind == Kind::Value)
                    expected = L"2024-02-02";  // any value is read as it is
                EXPECT_EQ(field.read(*read), expected)
                    << "field " << field.position << (section == 0 ? "" : section == 1 ? " mistyped" : " short");
            }
            // Create chooses the class from the type code, which only the first section carries;
            // the other two have a date at that position.
            if (record.typeCode >= 0 && section == 0) {
                const auto object = SOBase::Create(command.GetResponse()->mData->GetArray(position));
                ASSERT_NE(object, nullptr);
                EXPECT_EQ(object->GetObjectType(), record.typeCode);
                EXPECT_EQ(object->GetId(), 4242);
            }
        }
    }
}

}  // namespace
