# Factory content (the resource archive, the built-in pack) lives inside the plug-in's own bundle on
# Linux: Spoolwick.vst3/Contents/Resources, and a Resources folder beside the Standalone executable.
# Generators register their outputs with spoolwick_add_factory_resource; the plug-in targets copy
# them after every build.

define_property(GLOBAL PROPERTY SPOOLWICK_FACTORY_RESOURCES
    BRIEF_DOCS "Generated files installed as factory content"
    FULL_DOCS "Files that are copied into the plug-in's Resources folder")
set_property(GLOBAL PROPERTY SPOOLWICK_FACTORY_RESOURCES "")
define_property(GLOBAL PROPERTY SPOOLWICK_FACTORY_RESOURCE_TARGETS
    BRIEF_DOCS "Targets that generate factory content"
    FULL_DOCS "Custom targets the plug-in depends on")
set_property(GLOBAL PROPERTY SPOOLWICK_FACTORY_RESOURCE_TARGETS "")

# spoolwick_add_factory_resource(<generator target> <file>...)
function(spoolwick_add_factory_resource generator)
    set_property(GLOBAL APPEND PROPERTY SPOOLWICK_FACTORY_RESOURCES ${ARGN})
    set_property(GLOBAL APPEND PROPERTY SPOOLWICK_FACTORY_RESOURCE_TARGETS ${generator})
endfunction()

# Called once at the end of configuration, when every generator has registered its files.
function(spoolwick_install_factory_resources plugin)
    get_property(files GLOBAL PROPERTY SPOOLWICK_FACTORY_RESOURCES)
    get_property(generators GLOBAL PROPERTY SPOOLWICK_FACTORY_RESOURCE_TARGETS)
    foreach(kind VST3 Standalone)
        set(wrapper ${plugin}_${kind})
        if(NOT TARGET ${wrapper})
            continue()
        endif()
        if(kind STREQUAL "VST3")
            # The bundle's binary sits in Spoolwick.vst3/Contents/<architecture>-linux.
            set(dest "$<TARGET_FILE_DIR:${wrapper}>/../Resources")
        else()
            set(dest "$<TARGET_FILE_DIR:${wrapper}>/Resources")
        endif()
        if(generators)
            add_dependencies(${wrapper} ${generators})
        endif()
        add_custom_command(TARGET ${wrapper} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory "${dest}"
            VERBATIM)
        foreach(file IN LISTS files)
            add_custom_command(TARGET ${wrapper} POST_BUILD
                COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "${dest}"
                VERBATIM)
        endforeach()
    endforeach()
endfunction()
