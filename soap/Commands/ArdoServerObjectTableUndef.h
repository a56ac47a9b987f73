// Undefines the vocabulary of ArdoServerObjectTable.def after a reader has
// included the table (no include guard: included once per reading).
#undef ARDO_OBJECT
#undef ARDO_FRESH_OBJECT
#undef ARDO_OBJECT_GROUP
#undef ARDO_END_OBJECT
#undef ARDO_INT
#undef ARDO_BOOL
#undef ARDO_DOUBLE
#undef ARDO_TEXT
#undef ARDO_DATE
#undef ARDO_DATETIME
#undef ARDO_LIST
#undef ARDO_INT_LIST
#undef ARDO_RELATED
#undef ARDO_AUX_LIST
#undef ARDO_CHANNELS
#undef ARDO_OBJECT_LIST
