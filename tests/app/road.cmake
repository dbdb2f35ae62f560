# The start-up road without a screen, and the base chooser and entry dialog offscreen.
find_package(Qt6 REQUIRED COMPONENTS Test)
mardian_add_test(app_road_tests
  ${CMAKE_CURRENT_LIST_DIR}/startup_road_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base_chooser_test.cpp
  LIBS app mkbase_source Qt6::Test)
