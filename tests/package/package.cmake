# The Debian package: built as a player's distribution would get it, and judged by
# Debian's own checkers.
add_test(NAME package_checks COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package.sh)
set_tests_properties(package_checks PROPERTIES
  ENVIRONMENT "QUARVEL_SOURCE=${CMAKE_SOURCE_DIR};QUARVEL_PACKAGE_BUILD=${CMAKE_BINARY_DIR}/package-build;QUARVEL_PACKAGE_JOBS=4"
  TIMEOUT 600 LABELS package)
