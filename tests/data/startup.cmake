# Tests of the start-up checks, the structure upgrades, the base list and the first start.
mardian_add_test(data_startup_tests
  ${CMAKE_CURRENT_LIST_DIR}/base_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_checks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/structure_upgrade_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/users_setup_test.cpp
  LIBS data mkbase_source)
add_dependencies(data_startup_tests data_table_holder)
# The first-start test installs the empty base the build generates beside bin/.
if(TARGET empty_base)
  add_dependencies(data_startup_tests empty_base)
  target_compile_definitions(data_startup_tests PRIVATE MARDIAN_HAS_EMPTY_BASE=1)
endif()
