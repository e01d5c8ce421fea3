# Arbitrary script text against the registered natives, with a few engine updates stepped.
brelk_add_fuzz_target(bridge SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bridge_fuzz.cpp LIBS brelk_engine
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/bridge_seeds ARGS -max_len=2048 -dict=${CMAKE_CURRENT_SOURCE_DIR}/bridge.dict
  -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/)
