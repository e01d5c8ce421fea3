# Arbitrary script text against the registered natives, with a few engine updates stepped. The harness
# writes its sound files with the tests' WAV writer.
brelk_add_fuzz_target(bridge SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bridge_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/WavWriter.cpp LIBS brelk_engine
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/bridge_seeds ARGS -max_len=2048 -dict=${CMAKE_CURRENT_SOURCE_DIR}/bridge.dict
  -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/)
target_include_directories(fuzz_bridge PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
