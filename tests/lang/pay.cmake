# Tests of the payroll functions and the main pay calculation, on a generated base.
mardian_add_test(lang_pay_tests
  ${CMAKE_CURRENT_LIST_DIR}/pay_matrix_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_records_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_sums_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_main_calc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_demo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pay_archive_snapshot_test.cpp
  LIBS lang data mkbase_source common)
