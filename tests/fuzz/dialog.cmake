# Dialog files: lexer, parser and player over arbitrary bytes, and the savegame's dialog state keys.
add_executable(dialog_fuzz_seeds ${CMAKE_CURRENT_SOURCE_DIR}/dialog_fuzz_seeds.cpp)
target_include_directories(dialog_fuzz_seeds PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(dialog_fuzz_seeds PRIVATE bkf brelk_packing brelk_warnings)
add_dependencies(brelk_fuzz_all dialog_fuzz_seeds)
add_test(NAME fuzz_dialog_seeds COMMAND dialog_fuzz_seeds ${CMAKE_CURRENT_BINARY_DIR}/seeds/dialog)
set_tests_properties(fuzz_dialog_seeds PROPERTIES LABELS fuzz FIXTURES_SETUP brelk_fuzz_dialog_seeds)

brelk_add_fuzz_target(dialog
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dialog_fuzz.cpp
  LIBS bk_dialogs
  SEEDS ${CMAKE_CURRENT_BINARY_DIR}/seeds/dialog
  FIXTURES brelk_fuzz_dialog_seeds
  ARGS -max_len=4096)
target_include_directories(fuzz_dialog PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/engine)
