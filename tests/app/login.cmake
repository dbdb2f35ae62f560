# The operator's side of the main window: rights, operators and login, menus built from the
# base, status bar and lock.
mardian_add_test(app_login_logic_tests
  ${CMAKE_CURRENT_LIST_DIR}/rights_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operators_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_bar_test.cpp
  LIBS app mkbase_source)

# Their windows on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
mardian_add_test(app_login_widget_tests
  ${CMAKE_CURRENT_LIST_DIR}/login_widgets_test.cpp
  LIBS app mkbase_source Qt6::Test)

# Not a test: pictures of the login, the built menus, the operators window and the lock (Xvfb).
add_executable(app_login_screenshots ${CMAKE_CURRENT_LIST_DIR}/login_screenshots.cpp)
target_link_libraries(app_login_screenshots PRIVATE app mkbase_source)
target_compile_definitions(app_login_screenshots PRIVATE MARDIAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
