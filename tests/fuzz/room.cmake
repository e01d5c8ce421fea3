# Room descriptions: arbitrary bytes as a room's binary dictionary, defined on a script table of a
# headless engine, then paths asked, updated, drawn nowhere and left.
brelk_add_fuzz_target(room
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/room_fuzz.cpp
  LIBS brelk_engine brelk_packing
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/room_seeds
  ARGS -max_len=4096)
target_include_directories(fuzz_room PRIVATE ${PROJECT_SOURCE_DIR}/tools)
