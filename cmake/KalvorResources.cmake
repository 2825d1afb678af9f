# kalvor_resources(<target> <script.rc> [MODULE <handle>] [INCLUDE_DIRS dirs...])
# Compiles a resource script with kvrc at build time and links the generated tables into the
# target; they register themselves under the module handle (0, the program's own, by default) when
# the program starts. The script finds its #include files beside itself, in INCLUDE_DIRS and in the
# repository root. The build runs kvrc again when the script, a header or an image changes.
function(kalvor_resources target script)
    cmake_parse_arguments(KR "" "MODULE" "INCLUDE_DIRS" ${ARGN})
    if(NOT KR_MODULE)
        set(KR_MODULE 0)
    endif()
    get_filename_component(script_path "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(script_name "${script_path}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${target}_${script_name}" stem)
    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/kvrc")
    set(output "${out_dir}/${stem}.cpp")

    set(include_args -I "${CMAKE_SOURCE_DIR}")
    foreach(dir ${KR_INCLUDE_DIRS})
        get_filename_component(dir_path "${dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND include_args -I "${dir_path}")
    endforeach()

    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
        COMMAND kvrc ${include_args} -m ${KR_MODULE} -s "kvResModule_${stem}"
                -d "${output}.d" -o "${output}" "${script_path}"
        DEPENDS kvrc "${script_path}"
        DEPFILE "${output}.d"
        COMMENT "Compiling resources ${script}"
        VERBATIM)

    # The tables are an object of their own: linked whole into every program that uses the
    # target, so their registration runs even when the target is a static library.
    add_library(${stem}_res OBJECT "${output}")
    target_link_libraries(${stem}_res PRIVATE kv_platform)
    get_target_property(target_type ${target} TYPE)
    if(target_type STREQUAL "STATIC_LIBRARY" OR target_type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${stem}_res>)
        add_dependencies(${target} ${stem}_res)
    else()
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:${stem}_res>)
    endif()
    if(target_type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${target} INTERFACE kv_platform)
    else()
        target_link_libraries(${target} PUBLIC kv_platform)
    endif()
endfunction()
