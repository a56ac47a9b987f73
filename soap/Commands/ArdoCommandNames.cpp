/*
 * Turns a numeric command code into its English name. The names are wide literals in a fixed table
 * whose index is the code, so a row's position is its meaning. The first lookup copies the table
 * into a vector of std::wstring, which lets a reference be handed out instead of a new string per
 * call. Later lookups only check the range and index that vector; a code outside the table gives a
 * shared empty string.
 */
#include "ArdoCommandNames.h"

#include <mutex>
#include <vector>

namespace {

// The English name of every command code the server knows, indexed by code;
// codes the server leaves unnamed hold the empty text.
const wchar_t* const kNames[kArdoCommandCount] = {
    L"Unknown",  // 0
    L"Checkin",  // 1
    L"Put content files",  // 2
    L"Get users groups",  // 3
    L"Get query privileges",  // 4
    L"Set query privileges",  // 5
    L"Get queries",  // 6
    L"Get CE",  // 7
    L"Get publicity configuration",  // 8
    L"",  // 9
    L"",  // 10
    L"Set publicity configuration",  // 11
    L"Get publicity fields",  // 12
    L"",  // 13
    L"",  // 14
    L"Edit publicity field",  // 15
    L"Get inst. pub.",  // 16
    L"",  // 17
    L"",  // 18
    L"Get aux data inst. pub.",  // 19
    L"",  // 20
    L"Delete publicity",  // 21
    L"Add edit user",  // 22
    L"Get user data",  // 23
    L"Add group",  // 24
    L"Delete group",  // 25
    L"Delete users",  // 26
    L"Export group",  // 27
    L"Create pages",  // 28
    L"Get document preview",  // 29
    L"Get object pages",  // 30
    L"Get departments",  // 31
    L"Get users",  // 32
    L"Get publications",  // 33
    L"Set publicity",  // 34
    L"Set departments",  // 35
    L"Get pub. instances",  // 36
    L"Get instances groups",  // 37
    L"Get queues",  // 38
    L"",  // 39
    L"",  // 40
    L"Get privileges list",  // 41
    L"Get privileges",  // 42
    L"Set privileges",  // 43
    L"Get user privileges",  // 44
    L"Get groups",  // 45
    L"Get activity parameters",  // 46
    L"Execute activity query",  // 47
    L"Checkout",  // 48
    L"Download documents",  // 49
    L"Checkin",  // 50
    L"Import create pages",  // 51
    L"Register document pages",  // 52
    L"Synchronize document pages",  // 53
    L"Get shortcuts",  // 54
    L"Get preferences",  // 55
    L"",  // 56
    L"Delete objects",  // 57
    L"Login",  // 58
    L"Logout",  // 59
    L"Modify contents sequence",  // 60
    L"",  // 61
    L"",  // 62
    L"Get transformas",  // 63
    L"Get activity queries",  // 64
    L"Add publication",  // 65
    L"Add instance group",  // 66
    L"Add instance pubb.",  // 67
    L"Undo checkout",  // 68
    L"Get last document",  // 69
    L"",  // 70
    L"",  // 71
    L"",  // 72
    L"Get object function",  // 73
    L"Unlock document",  // 74
    L"Create EI",  // 75
    L"Get schemas",  // 76
    L"Get EI tpes",  // 77
    L"Checkout binaries",  // 78
    L"Undo checkout binaries",  // 79
    L"Import binaries",  // 80
    L"",  // 81
    L"Get queries binary data",  // 82
    L"Download thumbnails",  // 83
    L"",  // 84
    L"",  // 85
    L"",  // 86
    L"",  // 87
    L"",  // 88
    L"Get file types",  // 89
    L"",  // 90
    L"Get binary info",  // 91
    L"Create task",  // 92
    L"Get task users",  // 93
    L"Set task users",  // 94
    L"Get user preferences",  // 95
    L"Set user preferences",  // 96
    L"Get binary file properties",  // 97
    L"Delete binaries",  // 98
    L"Get binary interchange",  // 99
    L"Check binary exists",  // 100
    L"Make PDF",  // 101
    L"Register engine",  // 102
    L"Unregister engine",  // 103
    L"Get binary aux data",  // 104
    L"Generate task name",  // 105
    L"Enumerate version control",  // 106
    L"Delete version control",  // 107
    L"Activate vesion control",  // 108
    L"Download document verision",  // 109
    L"Change schema",  // 110
    L"Get user photo",  // 111
    L"Get schema and content",  // 112
    L"Get presets",  // 113
    L"Set presets",  // 114
    L"Get page stages",  // 115
    L"Set stages",  // 116
    L"Download binaries",  // 117
    L"",  // 118
    L"Create documetn name",  // 119
    L"Get document image preferences",  // 120
    L"Get object stage info",  // 121
    L"Get objfunc real",  // 122
    L"Get maxidcajadoc",  // 123
    L"Set maxidcajadoc",  // 124
    L"",  // 125
    L"Get queue commands",  // 126
    L"Get object preview",  // 127
    L"Get task management",  // 128
    L"Priorize task",  // 129
    L"Assign task",  // 130
    L"Get autotag types",  // 131
    L"Get direct query parameters",  // 132
    L"Get pages to checkout",  // 133
    L"Import doc styles",  // 134
    L"Get doc styles",  // 135
    L"Checkout Documents styles",  // 136
    L"Checkin Document Styles",  // 137
    L"Assign styles document",  // 138
    L"Delete styles documents",  // 139
    L"Download styles documents",  // 140
    L"Kill user",  // 141
    L"Get user info",  // 142
    L"Check deleted object",  // 143
    L"Get object childs",  // 144
    L"Get CE page stages",  // 145
    L"Get scopes",  // 146
    L"Get objfunc types",  // 147
    L"Set scopes",  // 148
    L"Get actions",  // 149
    L"Set actions",  // 150
    L"Get object actions",  // 151
    L"Check action on page stages",  // 152
    L"Generate default EI Name",  // 153
    L"Get query definition",  // 154
    L"Get definition auxiliar data list",  // 155
    L"",  // 156
    L"Get inst pub stages",  // 157
    L"Import libraries",  // 158
    L"Get libraries",  // 159
    L"Check out libraries",  // 160
    L"Check in libraries",  // 161
    L"Delete libraries",  // 162
    L"Get default auxiliar data for libraries",  // 163
    L"Create obj func",  // 164
    L"Run channel",  // 165
    L"Get channels",  // 166
    L"Get channels exec",  // 167
    L"Get ei stages",  // 168
    L"Update default channels",  // 169
    L"Get Entity Information",  // 170
    L"Set property",  // 171
    L"Get documents",  // 172
    L"Get templates",  // 173
    L"Get default auxiliar data documents",  // 174
    L"",  // 175
    L"",  // 176
    L"",  // 177
    L"",  // 178
    L"Change publicity field order",  // 179
    L"Put document",  // 180
    L"Get definition auxiliar data for publicity",  // 181
    L"Get Publicity",  // 182
    L"Put Publicity",  // 183
    L"Get Publicity from page",  // 184
    L"Assign template",  // 185
    L"Assign object function",  // 186
    L"Download file from virtual path",  // 187
    L"Download file from virtual path",  // 188
    L"Get all child pages",  // 189
    L"Purge documents",  // 190
    L"Load filter",  // 191
    L"Save filter",  // 192
    L"Delete filter",  // 193
    L"Update publicity page",  // 194
    L"Delete publicity page",  // 195
    L"Add sketches",  // 196
    L"Delete Sketches",  // 197
    L"Get Sketches from page",  // 198
    L"Get nofify from publicity",  // 199
    L"Remove all publicity notify",  // 200
    L"Create documents",  // 201
    L"Create document",  // 202
    L"Duplicate instance group",  // 203
    L"Get stages",  // 204
    L"Get instance group templates",  // 205
    L"Get instance group stages",  // 206
    L"Modify page order",  // 207
    L"Apply document pages",  // 208
    L"Assign folio",  // 209
    L"Update publicity",  // 210
    L"Duplicate page",  // 211
    L"",  // 212
    L"Download preview",  // 213
    L"Get object version",  // 214
    L"Join pages",  // 215
    L"Detach pages",  // 216
    L"Assign num folio",  // 217
    L"Download priority",  // 218
    L"Assign priority",  // 219
    L"Delete document from pages",  // 220
    L"Get EIs",  // 221
    L"Get default auxiliar data EI",  // 222
    L"",  // 223
    L"Create editor pages",  // 224
    L"EIEditor checkout",  // 225
    L"Get EI schema",  // 226
    L"EIEditor checkin",  // 227
    L"Get user layout configuration",  // 228
    L"Set user layout configuration",  // 229
    L"Register editor pages",  // 230
    L"Get object attached files",  // 231
    L"Get download path",  // 232
    L"Undo object attached files",  // 233
    L"Upload object attached files",  // 234
    L"Download object attached files",  // 235
    L"Make Document pdf",  // 236
    L"Update object attached files",  // 237
    L"Generate document information",  // 238
    L"Upload document preview",  // 239
    L"Get page print preset",  // 240
    L"Set message",  // 241
    L"Get message list",  // 242
    L"Set message confirmation date",  // 243
    L"ArdoEditor do checkout",  // 244
    L"ArdoEditor get readonly documents",  // 245
    L"ArdoEditor import documents",  // 246
    L"link adjustment ei",  // 247
    L"Put query definition",  // 248
    L"Get object function stages",  // 249
    L"Get object function class",  // 250
    L"Get generators task name",  // 251
    L"Get generators doc name",  // 252
    L"Undo get documents",  // 253
    L"Unassign task",  // 254
    L"Set tasks finished as obsolete",  // 255
    L"Set tasks as obsolete",  // 256
    L"Set tasks management",  // 257
    L"Import content",  // 258
    L"Get transformation id",  // 259
    L"Get possible object function",  // 260
    L"Get export group list",  // 261
    L"Get tasks Finished not obsolete",  // 262
    L"Filters objects",  // 263
    L"Delete publication",  // 264
    L"Delete instance group",  // 265
    L"Delete query",  // 266
    L"Execute query",  // 267
    L"Execute dynamic query",  // 268
    L"Filter dynamic query",  // 269
    L"Upload virtual path",  // 270
    L"Delete virtual path file",  // 271
    L"Place eis",  // 272
    L"Exec place eis",  // 273
    L"Get ei parents",  // 274
    L"Get valid next page stages",  // 275
    L"Get valid next ei stages",  // 276
    L"Upload file",  // 277
    L"Get custom PI Data",  // 278
    L"Convert document to template",  // 279
    L"GetEI type",  // 280
    L"Create related ArdoEditor document from indesign page",  // 281
    L"",  // 282
    L"Create related ArdoEditor document from indesign document",  // 283
    L"Upload ArdoEditor document",  // 284
    L"",  // 285
    L"Get document info",  // 286
    L"Disable login",  // 287
    L"",  // 288
    L"Get autoload read only library",  // 289
    L"",  // 290
    L"Delete related ArdoEditor document from indesign document",  // 291
    L"Paste document boxes",  // 292
    L"Apply paste document boxes",  // 293
    L"Apply paste document boxes",  // 294
    L"Duplicate objects",  // 295
    L"Get binary file type",  // 296
    L"Get binary stage",  // 297
    L"Verify binaries",  // 298
    L"Get info EI layout page",  // 299
    L"Initialize database backup",  // 300
    L"Copy publication instance",  // 301
    L"Get dummy layout",  // 302
    L"Get dummy layout page",  // 303
    L"Make hierarchy object function",  // 304
    L"Delete hierarchy object function",  // 305
    L"Get heritage",  // 306
    L"Add schema",  // 307
    L"Download schema",  // 308
    L"Delete schema",  // 309
    L"Add ei type",  // 310
    L"Delete ei type",  // 311
    L"Enumerate checkout filename",  // 312
    L"Reset user layout",  // 313
    L"Copy file to backup repository",  // 314
};

// Guards the fill done by ArdoInitCommandNames. Its constructor is constexpr, so the flag is ready
// before any dynamic initialisation runs. Nothing resets it: once the fill has succeeded, the
// names stay as they are for the rest of the process.
std::once_flag gOnce;
// Null until the fill has run, so it may be read only after the call_once in ArdoGetCommandName.
// It does not own the vector and must not be deleted. It needs no lock, because a write made
// inside call_once is visible to every thread that has passed that call.
std::vector<std::wstring>* gNames = nullptr;

// Runs only under gOnce; a direct call could write gNames while other threads read it. If building
// the strings throws, call_once passes the exception to its caller and leaves the flag unset, so
// the next lookup tries again.
void ArdoInitCommandNames()
{
    // Each entry is read as null-terminated text and copied, so none may be null. When
    // kArdoCommandCount is raised, texts must be added with it, since entries without an
    // initialiser are null pointers; more texts than the count do not compile. Unnamed codes keep
    // an empty row so that later rows stay at their index: without row 9, code 10 would get the
    // name of code 11.
    static std::vector<std::wstring> names(kNames, kNames + kArdoCommandCount);
    // Static storage keeps the vector alive after this function returns, so the address holds
    // until statics are destroyed at exit. The vector must not grow later: callers hold references
    // to its elements, and a reallocation would leave them dangling.
    gNames = &names;
}

// One object serves all codes out of range, because the lookup returns a reference and a local
// string would be gone on return. Unnamed codes do not use it; they get their own empty element of
// the vector.
const std::wstring kEmpty;

}  // namespace

// Callers may keep the reference without copying, as the strings last until exit. An empty result
// has two meanings that it does not tell apart: an unnamed code such as 9, or a code out of range.
// Nor does a name identify its code: 1 and 50 both give Checkin, and 187 and 188 share a text, as
// do 293 and 294. Tell commands apart by code, not by name.
const std::wstring& ArdoGetCommandName(int code)
{
    // Must come before gNames is used. When several threads make the first lookup together, one
    // runs the fill and the others wait here until it is done. It stands ahead of the range check,
    // so even a first lookup of -1 builds the vector.
    std::call_once(gOnce, ArdoInitCommandNames);
    // The vector's operator[] checks nothing, so both ends are tested here. The lower test has to
    // be made on the signed value: cast to size_t, -1 would become the largest number of that
    // type.
    if (code < 0 || code >= kArdoCommandCount)
        return kEmpty;
    // The vector has kArdoCommandCount elements, so a code that passed the check is a valid index.
    // Code 58 gives Login directly, with no search or offset. Code 0 is an ordinary row and gives
    // Unknown, a text that codes out of range do not get.
    return (*gNames)[static_cast<size_t>(code)];
}
