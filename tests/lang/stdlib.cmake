mardian_add_test(lang_stdlib_tests
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_numbers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_texts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_dates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_tables_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_system_test.cpp
  LIBS lang common)
