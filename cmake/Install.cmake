# What `cmake --install` puts where, and the Debian package `cpack -G DEB`
# makes of the same layout.
include(GNUInstallDirs)

# The three programs sit side by side: the door finds lumacmd next to itself
# when COMSPEC is unset, and lumacmd finds lumalist in its own folder.
install(TARGETS lumadex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET lumalist)
  install(TARGETS lumalist RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET lumacmd)
  install(TARGETS lumacmd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The manual pages and the package's changelog go in compressed, as Debian
# keeps them (man reads them so): gzip -9n leaves out the name and the time,
# so the same page always makes the same file.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(luma_gzip out source)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/packed/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${copy}
    COMMAND ${GZIP_PROGRAM} -9nf ${copy}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  set(${out} ${copy}.gz PARENT_SCOPE)
endfunction()
set(luma_packed)
foreach(page lumadex.1 lumalist.1 lumacmd.1 lanthorn.ctl.5 lumadex.ctl.5)
  luma_gzip(gz man/${page})
  string(REGEX REPLACE ".*\\." "man" section ${page})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/${section})
  list(APPEND luma_packed ${gz})
endforeach()
luma_gzip(changelog_gz cmake/deb/changelog)
list(APPEND luma_packed ${changelog_gz})
add_custom_target(packed_docs ALL DEPENDS ${luma_packed})

# The demo BBS as committed: its settings are the sample configurations.
# Whatever a session left in it (unpacked files, the batch files, swap
# files, a node's lock) stays behind.
install(DIRECTORY demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lumadex/demo
        REGEX "/WORK/.+" EXCLUDE
        REGEX "/\\$\\$LUMA(\\$\\$|[0-9]+)\\.BAT$" EXCLUDE
        REGEX "\\.SWP$" EXCLUDE
        REGEX "/LUMADEX[0-9]+\\.LCK$" EXCLUDE)
install(FILES README.md docs/SYSOP.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The telnet gallery's systemd units and inetd line, to copy into place.
install(FILES docs/gallery/lumadex-gallery.socket docs/gallery/lumadex-gallery@.service
              docs/gallery/lumadex-gallery.inetd
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES cmake/deb/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumadex)
set(CPACK_PACKAGE_VENDOR "Lumadex")
set(CPACK_PACKAGE_CONTACT "Lumadex maintainers <maintainers@lumadex.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS door to browse, view and slide-show ANSI and ASCII art")
# The summary above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Callers of a BBS pick a picture area, page through its file list, view\n\
ANSI and ASCII pictures with their ANSI music, and look inside archives\n\
of art, unpacked by the sysop's unpackers. The door reads the drop files\n\
of the common BBS packages and takes its caller on standard input and\n\
output, an inherited socket, a telnet listener or a serial line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link (ncurses, ALSA when the build found it)
# come from dpkg-shlibdeps; the unpackers the door runs are recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "unzip, lhasa, arj, arc, unar")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "7zip | p7zip-full, man-db")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installed layout, the pages and the package, checked end to end.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME e2e_install_package
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/install_package_test.py)
  set_tests_properties(e2e_install_package PROPERTIES
    ENVIRONMENT "LUMA_SOURCE_DIR=${CMAKE_SOURCE_DIR};LUMA_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 600)
endif()
