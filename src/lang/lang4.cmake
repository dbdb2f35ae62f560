# The payroll functions of calendars, HR orders and names, checks of identification numbers,
# and the tables and files of algorithms.
target_sources(lang PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cal_calendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cal_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbf_field_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbf_pf_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbf_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hr_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hr_kladr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hr_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hr_orders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hr_register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hr_tables.cpp
)
target_link_libraries(lang PRIVATE data common)
