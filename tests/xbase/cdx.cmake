mardian_add_test(xbase_cdx_tests
  ${CMAKE_CURRENT_LIST_DIR}/cdx_format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cdx_fixture_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cdx_tree_test.cpp
  LIBS xbase)
mardian_add_test(xbase_cdx_table_tests
  ${CMAKE_CURRENT_LIST_DIR}/cdx_table_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cdx_model_test.cpp
  LIBS xbase)
mardian_add_test(xbase_cdx_perl_tests
  ${CMAKE_CURRENT_LIST_DIR}/cdx_perl_test.cpp
  LIBS xbase)

# The second workstation of the index's crash and two-station tests.
add_executable(xbase_cdx_helper ${CMAKE_CURRENT_LIST_DIR}/cdx_helper.cpp)
target_link_libraries(xbase_cdx_helper PRIVATE xbase)
mardian_add_test(xbase_cdx_station_tests
  ${CMAKE_CURRENT_LIST_DIR}/cdx_station_test.cpp
  LIBS xbase)
add_dependencies(xbase_cdx_station_tests xbase_cdx_helper)
