# Tests of calendars, HR orders and names, number checks and tables of algorithms.
mardian_add_test(lang4_tests
  ${CMAKE_CURRENT_LIST_DIR}/lang4_checks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lang4_calendar_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lang4_hr_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lang4_dbf_test.cpp
  LIBS lang data mkbase_source common)
