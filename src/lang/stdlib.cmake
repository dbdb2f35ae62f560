# The standard function library: bodies of the standard function table, by group.
target_sources(lang PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_bits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_dates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_numbers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_register.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stdlib_texts.cpp
)
# Rounding, dates, words and code pages come from the common procedures; memory figures and
# sounds from the platform adapters.
target_link_libraries(lang PRIVATE common platform Qt6::Gui)
