function(hopfill_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(HOPFILL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# hopfill_test(NAME name SOURCES a.cpp b.cpp [LIBS lib...])
# One GoogleTest executable; every test in it becomes a CTest test.
#
# Its files compile as one unit (HOPFILL_UNITY_TESTS): GoogleTest, the JSON library and the
# engine's headers are read, and their templates instantiated and optimized, once per executable
# instead of once per file, which takes about a third off each build. So the helpers in the
# anonymous namespaces of one folder's test files share one namespace: a helper that two files
# need alike goes in the folder's fixture header, and the others need names of their own.
function(hopfill_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(HOPFILL_UNITY_TESTS AND NOT HOPFILL_CLANG_TIDY)
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  # The tests' own code compiles without optimisation (HOPFILL_OPTIMIZE_TESTS off): what they
  # run is mostly the engine and the game, optimised as they ship, while optimising the tests'
  # expanded assertions took half of each test executable's build.
  if(NOT HOPFILL_OPTIMIZE_TESTS)
    target_compile_options(${T_NAME} PRIVATE -O0)
  endif()
  hopfill_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE hopfill_test_common ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "HOPFILL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# hopfill_bench(NAME name SOURCES a.cpp [LIBS lib...])
function(hopfill_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  hopfill_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
