# kalvor_library(<target> [DEPS libs...] [TEST_DEPS libs...])
# Builds the *.cpp files of the calling folder into a static library, and the folder's tests/*.cpp
# into <target>_tests, run by CTest. Sources are globbed so that a new file needs no edit here.
# kalvor_test_results()
# Every test of the calling folder writes its results to test-results/<test name>.xml in the build
# tree: the test script counts passed, failed and skipped cases there and shows why a case skipped.
# kalvor_library schedules it for the end of its folder, so tests added after it are covered too.
# Each test also gets a temporary folder of its own (TMPDIR, which gtest's TempDir() and
# std::filesystem::temp_directory_path() follow): files a test names in the temporary folder then
# never meet those of another test run at the same moment (the same program under two filters,
# or the sanitizer trees' runs side by side).
function(kalvor_test_results)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        set(tmp "${CMAKE_BINARY_DIR}/tmp/${test}")
        file(MAKE_DIRECTORY "${tmp}")
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
                     "GTEST_OUTPUT=xml:${CMAKE_BINARY_DIR}/test-results/${test}.xml"
                     "TMPDIR=${tmp}")
    endforeach()
endfunction()

# kalvor_test_program(<target>)
# A program the tests run: built by the target kalvor_tests (which builds what CTest runs, and no
# benchmark or demonstration), its own code compiled with -O1 in the optimised builds: test code
# needs no more, and compiles in two thirds of the time (the libraries it tests keep -O2). Each of
# its cases is watched (tools/casewatch): a case that waits for something that never comes ends it.
function(kalvor_test_program target)
    set_property(GLOBAL APPEND PROPERTY KALVOR_TEST_PROGRAMS ${target})
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
    target_link_libraries(${target} PRIVATE kv_casewatch)
endfunction()

# kalvor_allocation_sweep(<test> PROBE <target> <source> <libraries...>
#                         SWEEP <target> <source> <libraries...>)
# A sweep of failing allocations: the probe, a program of its own into which the sweep preloads
# tools/systemedge, and the sweep's test program, which is given the paths of both
# (KALVOR_SAVE_PROBE, KALVOR_SYSTEM_EDGE). A sweep takes minutes: it is a test of its own, outside
# the suites that the test command repeats.
function(kalvor_allocation_sweep test)
    cmake_parse_arguments(S "" "" "PROBE;SWEEP" ${ARGN})
    list(POP_FRONT S_PROBE probe probeSource)
    add_executable(${probe} ${probeSource})
    target_link_libraries(${probe} PRIVATE ${S_PROBE})
    set_property(GLOBAL APPEND PROPERTY KALVOR_TEST_PROGRAMS ${probe})

    list(POP_FRONT S_SWEEP sweep sweepSource)
    add_executable(${sweep} ${sweepSource})
    kalvor_test_program(${sweep})
    target_link_libraries(${sweep} PRIVATE ${S_SWEEP} GTest::gtest_main)
    add_dependencies(${sweep} ${probe} kv_systemedge)
    target_compile_definitions(${sweep} PRIVATE
        KALVOR_SAVE_PROBE="$<TARGET_FILE:${probe}>"
        KALVOR_SYSTEM_EDGE="$<TARGET_FILE:kv_systemedge>")
    add_test(NAME ${test} COMMAND ${sweep} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# kalvor_unity_exclusions(<sources...>)
# Files that include Xlib's headers are compiled on their own in a batched build: Xlib declares
# global names (Window, Cursor, Font...) that the batch's other files declare in our namespaces.
function(kalvor_unity_exclusions)
    foreach(source IN LISTS ARGN)
        file(STRINGS "${source}" x11 REGEX "^#include <X11/" LIMIT_COUNT 1)
        if(x11)
            set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

function(kalvor_library target)
    cmake_parse_arguments(KL "" "" "DEPS;TEST_DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    kalvor_unity_exclusions(${sources})
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
        target_link_libraries(${target} PUBLIC ${KL_DEPS})
    else()
        # Headers only, so far.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}")
        target_link_libraries(${target} INTERFACE ${KL_DEPS})
    endif()

    if(KALVOR_TESTS)
        file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
        kalvor_unity_exclusions(${test_sources})
        if(test_sources)
            add_executable(${target}_tests ${test_sources})
            kalvor_test_program(${target}_tests)
            target_link_libraries(${target}_tests PRIVATE ${target} ${KL_TEST_DEPS}
                                  GTest::gtest_main GTest::gmock)
            # Images and other outputs a test writes go under the build tree
            # (KALVOR_TEST_OUTPUT_DIR), wherever the test program is started from.
            target_compile_definitions(${target}_tests PRIVATE
                KALVOR_SHARED_DATA_DIR="${KALVOR_SHARED_DATA_DIR}"
                KALVOR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
                KALVOR_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
            add_test(NAME ${target} COMMAND ${target}_tests
                     WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
            get_property(scheduled DIRECTORY PROPERTY KALVOR_TEST_RESULTS_SCHEDULED)
            if(NOT scheduled)
                set_property(DIRECTORY PROPERTY KALVOR_TEST_RESULTS_SCHEDULED TRUE)
                cmake_language(DEFER CALL kalvor_test_results)
            endif()
        endif()
    endif()
endfunction()
