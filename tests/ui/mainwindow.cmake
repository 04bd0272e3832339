# Tests of the main window.
piaoju_add_test(tst_tform1_errorbox SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tform1_errorbox.cpp
    LIBRARIES piaoju_ui)
