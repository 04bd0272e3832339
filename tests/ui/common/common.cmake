# Tests of what every window uses: the error box.
piaoju_add_test(tst_errorbox SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_errorbox.cpp
    LIBRARIES piaoju_ui_common)
