mardian_add_test(xbase_cdx_tests
  ${CMAKE_CURRENT_LIST_DIR}/cdx_format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cdx_fixture_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cdx_tree_test.cpp
  LIBS xbase)
mardian_add_test(xbase_cdx_table_tests
  ${CMAKE_CURRENT_LIST_DIR}/cdx_table_test.cpp
  LIBS xbase)
mardian_add_test(xbase_cdx_perl_tests
  ${CMAKE_CURRENT_LIST_DIR}/cdx_perl_test.cpp
  LIBS xbase)
