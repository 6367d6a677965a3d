# Frame placement, scrolling, window fitting, the overlay and the inspector's options.
kelvory_add_test(composer_placement_test SOURCES placement_test.cpp composer_fixture.h)
