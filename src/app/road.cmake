# The start-up road and its windows: the base chooser and entry dialog, the splash window, the
# index-rebuild window, and the program shell that joins them to the main window.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/base_chooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base_entry_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base_list_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_road.cpp
)
target_link_libraries(app PUBLIC data)
