# Frame placement, scrolling, window fitting, the overlay and the inspector's options, with
# the drawing they rest on.
kelvory_add_test(composer_placement_test SOURCES placement_test.cpp composer_fixture.h
  LIBS kelvory_media_fixtures)
kelvory_add_test(composer_overlay_test SOURCES overlay_test.cpp composer_fixture.h)
kelvory_add_test(composer_picture_test SOURCES picture_test.cpp)
kelvory_add_test(composer_options_test SOURCES options_test.cpp composer_fixture.h)
