# Sealed files (savegames and private preferences), seeded with the dictionary and JSON-dialect seeds.
brelk_add_fuzz_target(sealed_file
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sealed_file_fuzz.cpp
  LIBS bk_services
  SEEDS ${seeds}/dictionary ${seeds}/json
  FIXTURES brelk_fuzz_seeds
  ARGS -max_len=8192)
