# Tests of the main window.
piaoju_add_test(tst_mainwindow_errorbox SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindow_errorbox.cpp
    LIBRARIES piaoju_ui)
piaoju_add_test(tst_resizer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_resizer.cpp
    LIBRARIES piaoju_ui)
piaoju_add_test(tst_mainwindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindow.cpp
    LIBRARIES piaoju_ui Qt6::Sql)
piaoju_add_test(tst_printamounts SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_printamounts.cpp
    LIBRARIES piaoju_ui Qt6::Sql)
piaoju_add_test(tst_qttranslation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qttranslation.cpp
    LIBRARIES piaoju_ui Qt6::PrintSupport)
