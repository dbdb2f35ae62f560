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
