# Tests of the item grid view.
piaoju_add_test(tst_itemgridview SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_itemgridview.cpp
    LIBRARIES piaoju_ui_itemgrid)
