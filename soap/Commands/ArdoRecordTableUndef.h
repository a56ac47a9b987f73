// Undefines the vocabulary of ArdoRecordTable.def after a reader has
// included the table (no include guard: included once per reading).
#undef ARDO_RECORD
#undef ARDO_REQUEST_RECORD
#undef ARDO_REPLY_RECORD
#undef ARDO_PRESET_RECORD
#undef ARDO_END_RECORD
#undef ARDO_INT
#undef ARDO_BOOL
#undef ARDO_DOUBLE
#undef ARDO_TEXT
#undef ARDO_CTEXT
#undef ARDO_DATE
#undef ARDO_INT_AS_BOOL
#undef ARDO_INT_AS_DOUBLE
#undef ARDO_VALUE
#undef ARDO_BINARY
#undef ARDO_FILE
#undef ARDO_FILE_TYPED
#undef ARDO_FILE_NAMED
#undef ARDO_TEXT_RENAMING
#undef ARDO_LIST
#undef ARDO_INT_PAIRS
#undef ARDO_EXTRA
