# Animation records read from binary dictionaries, played and placed (no drawing).
brelk_add_fuzz_target(animation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/animation_fuzz.cpp LIBS bk_world
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/animation_seeds)
