# Table engine: DBF/FPT files, the cursor, sharing and locks.
mardian_add_test(xbase_table_tests
  table_codec_test.cpp
  table_crosscheck_test.cpp
  table_files_test.cpp
  table_malformed_test.cpp
  table_order_test.cpp
  table_records_test.cpp
  LIBS xbase)

# The second workstation of the sharing and crash tests.
add_executable(xbase_table_helper table_helper.cpp)
target_link_libraries(xbase_table_helper PRIVATE xbase)
mardian_add_test(xbase_table_sharing_tests
  table_sharing_test.cpp
  LIBS xbase)
add_dependencies(xbase_table_sharing_tests xbase_table_helper)
