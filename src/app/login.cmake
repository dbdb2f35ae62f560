# The operator's side of the main window: login, operators and rights, menus and toolbar built
# from the base, the fixed commands, the status bar and the screen lock.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fixed_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lock_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lock_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/login_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operator_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operator_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operators_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operators_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_info.cpp
)
# The operators, the base's menus and the settings live in the base's tables.
target_link_libraries(app PUBLIC data)
