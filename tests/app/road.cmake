# The start-up road without a screen, and the base chooser and entry dialog offscreen.
find_package(Qt6 REQUIRED COMPONENTS Test)
mardian_add_test(app_road_tests
  ${CMAKE_CURRENT_LIST_DIR}/startup_road_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base_chooser_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_index_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_close_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_calc_start_test.cpp
  LIBS app mkbase_source Qt6::Test)

# Not a test: pictures of the chooser, splash, login and main window of a real start (Xvfb).
add_executable(app_road_screenshots ${CMAKE_CURRENT_LIST_DIR}/road_screenshots.cpp)
target_link_libraries(app_road_screenshots PRIVATE app)
