# The manual pages, made at build time by manual.cmake, one a command in
# English (man1/) and in Portuguese (pt_BR/man1/), each gzipped as Debian
# installs them; installed in share/man/ as the component manual. Not on
# Windows. The commands: every program, and conferir where it is built,
# whose page is written out whole (texts/conferir.LANGUAGE.1).
# CONSOLE_MANUAL_PAGES (a global property) lists them, for their test.
if(NOT WIN32)
    set(pages)
    set(also)
    if(TARGET conferir)
        set(also conferir)
    endif()
    foreach(name IN LISTS console_programs also)
        foreach(language pt en)
            set(folder man1)
            if(language STREQUAL "pt")
                set(folder pt_BR/man1)
            endif()
            set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${folder}/${name}.1)
            if(name IN_LIST also)
                set(cases "")
                set(source ${CMAKE_CURRENT_SOURCE_DIR}/texts/${name}.${language}.1)
            else()
                set(cases ${PROJECT_SOURCE_DIR}/${${name}_folder}/dialogue.txt)
                set(source ${CMAKE_CURRENT_SOURCE_DIR}/texts/manual.${language}.txt)
            endif()
            add_custom_command(OUTPUT ${page} ${page}.gz
                COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man/${folder}
                COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DLANGUAGE=${language} "-DCASES=${cases}"
                    -DPROGRAMS=${PROJECT_SOURCE_DIR}/programs.cmake "-DALSO=${also}"
                    -DVERSION=${PROJECT_VERSION} -DDATE=${CONSOLE_RELEASE_DATE} -DOUTPUT=${page}
                    -P ${CMAKE_CURRENT_SOURCE_DIR}/manual.cmake
                DEPENDS manual.cmake texts.cmake ${PROJECT_SOURCE_DIR}/cmake/case_files.cmake ${source}
                    ${PROJECT_SOURCE_DIR}/programs.cmake ${cases}
                COMMENT "Manual page ${folder}/${name}.1"
                VERBATIM)
            list(APPEND pages ${page}.gz)
            install(FILES ${page}.gz DESTINATION share/man/${folder} COMPONENT manual)
        endforeach()
    endforeach()
    add_custom_target(manual ALL DEPENDS ${pages})
    set_property(GLOBAL PROPERTY CONSOLE_MANUAL_PAGES ${pages})
endif()
