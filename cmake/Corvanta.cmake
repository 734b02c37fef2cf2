# Project-wide compile settings and the helper that declares a test program.

# Strict IEEE double arithmetic in the written order: no contraction into fused multiply-add.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off)

# Sources are UTF-8; the program's texts are GBK, so narrow string literals are stored as GBK.
# GB18030 encodes every GBK character with GBK's own bytes and, unlike GBK, can also encode the
# odd symbol in the standard headers (the micro sign of <chrono>).
set(CORVANTA_GBK_LITERALS "" CACHE FILEPATH "tools/gbk_literals, for a clang build of the Windows programs")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8>
                      $<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=GB18030>)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND WIN32)
  # Clang stores narrow literals as UTF-8 only. It reads instead copies of the sources whose
  # ordinary literals spell the same GB18030 bytes as escapes, through a file-system overlay
  # that keeps the original names in diagnostics and dependencies. Any edit re-runs this.
  if(NOT CORVANTA_GBK_LITERALS)
    message(FATAL_ERROR "A clang build for Windows needs -DCORVANTA_GBK_LITERALS=<tools/gbk_literals>")
  endif()
  set(globs)
  foreach(dir src tests tools bench)
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  endforeach()
  file(GLOB_RECURSE gbk_sources CONFIGURE_DEPENDS ${globs})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gbk_sources} ${CORVANTA_GBK_LITERALS})
  execute_process(COMMAND ${CORVANTA_GBK_LITERALS} --root ${PROJECT_SOURCE_DIR}
                          --out ${CMAKE_BINARY_DIR}/gbk ${gbk_sources}
                  RESULT_VARIABLE gbk_status)
  if(NOT gbk_status EQUAL 0)
    message(FATAL_ERROR "gbk_literals failed")
  endif()
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-ivfsoverlay ${CMAKE_BINARY_DIR}/gbk/overlay.yaml>")
endif()

# Windows tests of a second compiler's build get names of their own (net_fetch_text.clang.wine).
set(CORVANTA_TEST_TAG "" CACHE STRING "Inserted into the names of this build's Windows tests")

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  # One self-contained executable: libstdc++, libgcc and winpthread linked in.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # The release (MinSizeRel, -Os): link-time optimisation, unused functions and data dropped,
  # no symbols. scripts/package.sh builds it.
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_MINSIZEREL ON)
  add_compile_options($<$<CONFIG:MinSizeRel>:-ffunction-sections>
                      $<$<CONFIG:MinSizeRel>:-fdata-sections>)
  add_link_options($<$<CONFIG:MinSizeRel>:-Wl,--gc-sections> $<$<CONFIG:MinSizeRel>:-s>)
elseif(CORVANTA_SANITIZE AND NOT CORVANTA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# corvanta_add_test(<name> SOURCES ... [LIBS ...] [GUI])
# GUI tests share the one X display, so they never run at the same time.
function(corvanta_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(WIN32)
    set(test_name ${name}${CORVANTA_TEST_TAG}.wine)
  else()
    set(test_name ${name}.native)
  endif()
  add_test(NAME ${test_name} COMMAND ${name})
  set_tests_properties(${test_name} PROPERTIES TIMEOUT 300)
  if(T_GUI)
    set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK display)
    # The program's manifest too, so windows are tested with the common controls and DPI
    # awareness the program itself runs with.
    if(TARGET corvanta_resources)
      target_link_libraries(${name} PRIVATE corvanta_resources)
    endif()
  endif()
endfunction()
