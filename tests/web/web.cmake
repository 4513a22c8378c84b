# The web version in Debian's headless Chromium, driven through puppeteer-core
# (label web). ./test builds it first with scripts/build-web into build-web/, from
# this build's generated data; the node packages come from the committed lock file.
set(web_build ${CMAKE_SOURCE_DIR}/build-web)
find_program(NPM npm)
find_program(NODE node)
if(NPM AND NODE)
  add_test(NAME web_npm COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error --prefix ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(web_npm PROPERTIES FIXTURES_SETUP web_node TIMEOUT 300 LABELS web)
  add_test(NAME web_toolchain COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/toolchain.js ${web_build}/toolchain)
  foreach(script play persist fatal pad hidden hide touch fit focus offline keys packs replays)
    add_test(NAME web_${script} COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/${script}.js
      ${web_build}/site ${QUARVEL_DATA_DIR} ${CMAKE_BINARY_DIR})
  endforeach()
  set_tests_properties(web_toolchain web_play web_persist web_fatal web_pad web_hidden web_hide web_touch web_fit web_focus web_offline web_keys web_packs web_replays PROPERTIES
    FIXTURES_REQUIRED web_node TIMEOUT 300 LABELS web)
  # Two browsers play a match through the match server, which serves the page.
  add_test(NAME web_online COMMAND ${NODE} ${CMAKE_CURRENT_LIST_DIR}/online.js
    ${web_build}/site ${QUARVEL_DATA_DIR} ${CMAKE_BINARY_DIR} $<TARGET_FILE:quarvel-server>)
  set_tests_properties(web_online PROPERTIES FIXTURES_REQUIRED web_node TIMEOUT 300 LABELS web)
  # A desktop game under Xvfb makes a room; the page joins it from its link.
  add_test(NAME web_online_desktop COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/online_web.sh)
  set_tests_properties(web_online_desktop PROPERTIES FIXTURES_REQUIRED web_node TIMEOUT 300 LABELS web
    ENVIRONMENT "QUARVEL_BUILD=${CMAKE_BINARY_DIR};QUARVEL_SITE=${web_build}/site;QUARVEL_NODE=${NODE}")
endif()
