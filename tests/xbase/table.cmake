# Table engine: DBF/FPT files, the cursor, sharing and locks.
mardian_add_test(xbase_table_tests
  table_codec_test.cpp
  table_crosscheck_test.cpp
  table_malformed_test.cpp
  table_records_test.cpp
  LIBS xbase)
