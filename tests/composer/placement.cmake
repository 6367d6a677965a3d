# Frame placement, scrolling, window fitting, the overlay and the inspector's options.
kelvory_add_test(composer_placement_test SOURCES placement_test.cpp composerfixture.h
  LIBS kelvory_test_media)
kelvory_add_test(composer_overlay_test SOURCES overlay_test.cpp composerfixture.h
  LIBS kelvory_test_media)
kelvory_add_test(composer_options_test SOURCES options_test.cpp composerfixture.h
  LIBS kelvory_test_media)
