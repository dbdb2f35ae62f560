# The language over an open base: field values, table cursors and work areas on the data module.
target_sources(lang PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/base_field_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base_table_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base_work_areas.cpp
)
target_link_libraries(lang PUBLIC data)
