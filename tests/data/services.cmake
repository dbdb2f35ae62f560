# Look-ups, display texts and record services: a test program of their own, and the second
# workstation that registers in IDCOMP beside the test.
add_executable(data_services_station services_station.cpp)
target_link_libraries(data_services_station PRIVATE data)

mardian_add_test(data_services_tests
  display_texts_test.cpp
  lookups_test.cpp
  marks_filters_test.cpp
  numbering_test.cpp
  order_services_test.cpp
  record_services_test.cpp
  LIBS data mkbase_source)
add_dependencies(data_services_tests data_services_station mkbase)
