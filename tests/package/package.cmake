# What `cmake --install` and `make install` put on a system: checked in a
# scratch prefix, so nothing outside the build is touched. The Debian package
# itself is installed and tested only by `make test-package` (mk/package.mk),
# never by ctest, since that installs into /usr.
add_test(NAME install.tree
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_tree_test.sh ${CMAKE_COMMAND}
                 ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${SNAKE40_FONT} ${SNAKE40_APP_ID}
                 ${SNAKE40_GAME_PROGRAM} ${SNAKE40_RELEASE_DATE})
add_test(NAME install.manual_pages
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_manual.sh ${CMAKE_BINARY_DIR}/packaging/man
                 $<TARGET_FILE:snake40-replay> ${PROJECT_VERSION} ${SNAKE40_RELEASE_DATE})
# 77: man-db is not installed, so the pages cannot be rendered here.
set_tests_properties(install.manual_pages PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(install.tree install.manual_pages PROPERTIES LABELS install TIMEOUT 120)

# CHANGELOG.md as the package's changelog and the AppStream releases: a
# changelog that does not name this version at its top is refused.
add_test(NAME package.changelog
         COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/changelog_test.py ${SNAKE40_CHANGELOG_TOOL}
                 ${SNAKE40_CHANGELOG} ${PROJECT_VERSION})
set_tests_properties(package.changelog PROPERTIES LABELS install TIMEOUT 60)
