# Installation: the program folder lib/nachtwache/ holds both executables and the help
# pages (German and English), bin/ links to them, the man pages in both languages and the
# terminal twin's bash completion come along, and the desktop learns the file type, the
# icons, the menu entry and the file managers' context-menu actions (Dolphin, Nemo,
# Thunar, Nautilus).
include(GNUInstallDirs)

set(NACHTWACHE_PROGRAM_FOLDER lib/nachtwache)
# Folders as Debian wants them, whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

add_executable(make_icons tools/make_icons.cpp)
target_link_libraries(make_icons PRIVATE nachtwache_gui)
set(ICON_FOLDER ${PROJECT_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${ICON_FOLDER}/256x256/apps/nachtwache.png
    COMMAND make_icons ${ICON_FOLDER}
    DEPENDS make_icons
    COMMENT "Rendering the icons")
add_custom_target(icons ALL DEPENDS ${ICON_FOLDER}/256x256/apps/nachtwache.png)

# Relative links, so that the tree can be moved as a whole.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install-link)
foreach(program nachtwache nachtwache-cli)
    file(CREATE_LINK ../${NACHTWACHE_PROGRAM_FOLDER}/${program}
        ${PROJECT_BINARY_DIR}/install-link/${program} SYMBOLIC)
    install(FILES ${PROJECT_BINARY_DIR}/install-link/${program}
        DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

install(TARGETS nachtwache nachtwache-cli RUNTIME DESTINATION ${NACHTWACHE_PROGRAM_FOLDER})
install(DIRECTORY help/hilfe help/help DESTINATION ${NACHTWACHE_PROGRAM_FOLDER})
install(FILES ${PROJECT_BINARY_DIR}/translations/nachtwache_en.qm
    DESTINATION ${NACHTWACHE_PROGRAM_FOLDER}/translations)

# The man pages carry the version of the build, compressed as Debian keeps them: the
# English where man looks first, the German where man looks for German locales.
set(MAN_FOLDER ${PROJECT_BINARY_DIR}/man)
set(MAN_PAGES)
foreach(language en de)
    set(MAN_PAGES_${language})
    foreach(page nachtwache nachtwache-cli)
        set(built ${MAN_FOLDER}/${language}/${page}.1)
        configure_file(man/${language}/${page}.1 ${built} @ONLY)
        add_custom_command(OUTPUT ${built}.gz
            COMMAND gzip -9nkf ${page}.1
            WORKING_DIRECTORY ${MAN_FOLDER}/${language}
            DEPENDS ${built})
        list(APPEND MAN_PAGES_${language} ${built}.gz)
    endforeach()
    list(APPEND MAN_PAGES ${MAN_PAGES_${language}})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${MAN_PAGES})
install(FILES ${MAN_PAGES_en} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MAN_PAGES_de} DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES data/nachtwache-cli.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME nachtwache-cli)
install(FILES data/nachtwache.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/nachtwache-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME nachtwache.xml)
install(DIRECTORY ${ICON_FOLDER}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES data/icons/nachtwache.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/icons/application-x-nachtwache.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
# Dolphin runs service menus only when they are executable.
install(FILES data/nachtwache-dolphin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus
    RENAME nachtwache.desktop
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES data/nachtwache-dolphin-container.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus RENAME nachtwache-container.desktop
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES data/nachtwache.nemo_action data/nachtwache-convert.nemo_action
    data/nachtwache-test.nemo_action DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
install(FILES data/nachtwache-thunar-sendto.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/Thunar/sendto
    RENAME nachtwache.desktop)
# Loaded by python3-nautilus, which the package suggests.
install(FILES data/nachtwache-nautilus.py DESTINATION ${CMAKE_INSTALL_DATADIR}/nautilus-python/extensions
    RENAME nachtwache.py)

# The package's copyright (machine-readable) and changelog, where Debian keeps them.
set(PACKAGE_DOC_FOLDER ${PROJECT_BINARY_DIR}/package-doc)
configure_file(data/changelog.Debian ${PACKAGE_DOC_FOLDER}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${PACKAGE_DOC_FOLDER}/changelog.Debian.gz
    COMMAND gzip -9nkf changelog.Debian
    WORKING_DIRECTORY ${PACKAGE_DOC_FOLDER}
    DEPENDS ${PACKAGE_DOC_FOLDER}/changelog.Debian)
add_custom_target(package_changelog ALL DEPENDS ${PACKAGE_DOC_FOLDER}/changelog.Debian.gz)
install(FILES data/copyright ${PACKAGE_DOC_FOLDER}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nachtwache)

# Straight into a prefix, the desktop's caches are brought up to date; into a staging
# folder (DESTDIR, as for packages) they are not: the package system does it there.
install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
        set(data \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
        execute_process(COMMAND update-mime-database \"\${data}/mime\" ERROR_QUIET)
        execute_process(COMMAND update-desktop-database -q \"\${data}/applications\" ERROR_QUIET)
        execute_process(COMMAND gtk-update-icon-cache -q -t -f \"\${data}/icons/hicolor\"
            OUTPUT_QUIET ERROR_QUIET)
    endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nachtwache)
set(CPACK_PACKAGE_VENDOR "Feldhaus Software")
set(CPACK_PACKAGE_CONTACT "Feldhaus Software <support@feldhaus.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Encrypts and decrypts single files with a password")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/data/package-description.txt)
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.feldhaus.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first packaging of this version: a Debian revision, hence changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
# qt6-wayland lets the desktop program run natively on Wayland desktops.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, qt6-wayland")
# For the Nautilus extension; other file managers read their entries themselves.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-nautilus")
include(CPack)
