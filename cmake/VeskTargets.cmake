# Helpers shared by every folder's CMakeLists.

# vesk_glob_sources(OUT folder...): every .cpp below the folders, re-globbed when files come and go.
function(vesk_glob_sources out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# vesk_add_test_folder(name LABEL label LIBS libs...): one GoogleTest program for tests/<name>,
# labelled with its subsystem folder. CTest runs it whole, as one test: every test case in one
# process, shuffled, each in a temporary working folder; a process per test case would cost most
# of the run in start-ups and hide tests that leave globals behind.
function(vesk_add_test_folder name)
    cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    set(target test_${name})
    add_executable(${target} ${srcs})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} vesk_test_main GTest::gtest GTest::gmock)
    add_test(NAME ${target}
        COMMAND ${CMAKE_SOURCE_DIR}/tests/kit/run-whole-program.sh $<TARGET_FILE:${target}>
            ${CMAKE_CURRENT_BINARY_DIR}/${target}.log)
    set_tests_properties(${target} PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# vesk_add_library(name sources...): a static library, or an interface target while the folder
# has no sources yet, so that dependants link the same way either way.
function(vesk_add_library name)
    if(ARGN)
        add_library(${name} STATIC ${ARGN})
        set(${name}_SCOPE PUBLIC PARENT_SCOPE)
    else()
        add_library(${name} INTERFACE)
        set(${name}_SCOPE INTERFACE PARENT_SCOPE)
    endif()
endfunction()
