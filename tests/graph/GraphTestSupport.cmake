# The graph tests' helpers and plain data drawing as one library, shared by
# the graph tests and the graph benchmark; whichever is configured first
# defines it.
if(NOT TARGET ombrel_graph_test_support)
  add_library(ombrel_graph_test_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/GraphTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/GraphTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/ReferenceDataPainter.cpp ${CMAKE_CURRENT_LIST_DIR}/ReferenceDataPainter.h)
  target_include_directories(ombrel_graph_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(ombrel_graph_test_support PUBLIC ombrel_graph PRIVATE ombrel_options)
endif()
