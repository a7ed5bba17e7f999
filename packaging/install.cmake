# What `cmake --install` and each package put where, as components: the
# programs (the top-level CMakeLists.txt) and manual pages
# (manual_pages.cmake) have theirs; here the texts. doc and license are
# installed by `cmake --install`; deb_doc only into the .deb, archive_doc
# only at the top of an archive.
# Installed by `cmake --install`.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LEIAME.txt DESTINATION share/doc/${PROJECT_NAME}
    COMPONENT doc)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/${PROJECT_NAME}
    RENAME LICENSE.txt COMPONENT license)
# Only in the .deb.
if(NOT WIN32)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/LEIAME.txt ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
        ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
        DESTINATION share/doc/${PROJECT_NAME} COMPONENT deb_doc EXCLUDE_FROM_ALL)
endif()
# Only in the archives, at the top, next to bin/.
install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/archive/ DESTINATION . COMPONENT archive_doc
    EXCLUDE_FROM_ALL)
