# Start-up checks and structure upgrades, the base list, the operators table and the first start.
target_sources(data PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/base_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/structure_upgrade.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_swap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/users_setup.cpp
)
