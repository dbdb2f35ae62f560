# Look-ups, display texts and record services of the data module.
target_sources(data PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/display_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_filters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lookups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numbering.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operator_marks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_services.cpp
)
