# Tests of the start-up checks, the structure upgrades, the base list and the first start.
mardian_add_test(data_startup_tests
  ${CMAKE_CURRENT_LIST_DIR}/base_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_checks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/structure_upgrade_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/users_setup_test.cpp
  LIBS data mkbase_source)
add_dependencies(data_startup_tests data_table_holder)
