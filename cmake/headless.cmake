# The rules (quarvel_rules) play a match with no screen, no sound and no data: they
# are linked to nothing of the platform. A library added to them fails the configure
# here, and the headless test (tests/flow/headless_test.cpp) links them alone, so a
# call from the rules into the platform fails its link.
foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
  get_target_property(linked quarvel_rules ${property})
  if(linked)
    message(FATAL_ERROR "The rules link with nothing but the C++ library, but quarvel_rules has ${property}: ${linked}")
  endif()
endforeach()
