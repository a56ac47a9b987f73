#pragma once

// The records the server-list caches keep (ArdoCEManager, ArdoGlobalData),
// made from the table in ArdoCacheRecordTable.def. Each is a value class:
// no bases, a virtual destructor, copyable, a constructor taking its fields
// in the table's order (fields left out keep 0, false or empty) and a getter
// per field (GetName a copy, GetNameRef a reference). The caches hand them out by reference; callers copy as they
// like.

#include <set>
#include <string>
#include <utility>
#include <vector>

// An allowed transition between two stages of a CE
// (ArdoValidNextStageData::NextStage).
struct ArdoValidNextStage {
    ArdoValidNextStage() = default;
    ArdoValidNextStage(int fromStage, int toStage) : from(fromStage), to(toStage) {}
    int from = 0;
    int to = 0;
};

// One name of a function-object type (ArdoObjFuncTypeData::ObjFuncName),
// from SDObjFuncName (fields 9 and 10 are not kept).
struct ArdoObjFuncName {
    int id = 0;
    std::wstring name;
    std::wstring text2;
    int values3to7[5] = {0, 0, 0, 0, 0};
    bool flag8 = false;
    int value11 = 0;
};

// One page of a dummy layout: five ints, kept as they are.
struct ArdoDummyLayoutPageData {
    int values[5] = {0, 0, 0, 0, 0};
};

// First pass: the values of each class.
#define ARDO_CACHE_RECORD(Class) struct Class##Values {
#define ARDO_CACHE_FIELD(Type, Name) Type Name{};
#define ARDO_CACHE_LIST(Type, Name) Type Name{};
#define ARDO_CACHE_EXTRA(...)
#define ARDO_END_CACHE_RECORD \
    }                         \
    ;
#include "ArdoCacheRecordTable.def"
#undef ARDO_CACHE_RECORD
#undef ARDO_CACHE_FIELD
#undef ARDO_CACHE_LIST
#undef ARDO_CACHE_EXTRA
#undef ARDO_END_CACHE_RECORD

// Second pass: the classes. Every record's first field is an int.
#define ARDO_CACHE_RECORD(Class)                                                             \
    class Class {                                                                            \
    public:                                                                                  \
        Class() = default;                                                                   \
        template <class... Rest>                                                             \
        explicit Class(int first, Rest&&... rest) : fValues{first, std::forward<Rest>(rest)...} \
        {                                                                                    \
        }                                                                                    \
        Class(const Class&) = default;                                                       \
        Class& operator=(const Class&) = default;                                            \
        virtual ~Class() = default;                                                          \
                                                                                             \
    private:                                                                                 \
        Class##Values fValues;                                                               \
                                                                                             \
    public:
#define ARDO_CACHE_FIELD(Type, Name)                  \
    Type Get##Name() const { return fValues.Name; } \
    const Type& Get##Name##Ref() const { return fValues.Name; }
#define ARDO_CACHE_LIST(Type, Name) \
    const Type& Get##Name() const { return fValues.Name; }
#define ARDO_CACHE_EXTRA(...) __VA_ARGS__
#define ARDO_END_CACHE_RECORD \
    }                         \
    ;
#include "ArdoCacheRecordTable.def"
#undef ARDO_CACHE_RECORD
#undef ARDO_CACHE_FIELD
#undef ARDO_CACHE_LIST
#undef ARDO_CACHE_EXTRA
#undef ARDO_END_CACHE_RECORD
