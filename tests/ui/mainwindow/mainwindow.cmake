# Tests of the main window.
piaoju_add_test(tst_resizer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_resizer.cpp
    LIBRARIES piaoju_ui piaoju_ui_mainwindow)
piaoju_add_test(tst_mainwindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindow.cpp
    LIBRARIES piaoju_ui piaoju_ui_journal Qt6::Sql)
piaoju_add_test(tst_printamounts SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_printamounts.cpp
    LIBRARIES piaoju_ui piaoju_ui_mainwindow Qt6::Sql)
piaoju_add_test(tst_qttranslation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qttranslation.cpp
    LIBRARIES piaoju_ui piaoju_ui_mainwindow Qt6::PrintSupport)
# A clerk's day from the keyboard, printed through the cups-pdf queue "PDF" (skipped without it).
piaoju_add_test(tst_clerkwalk SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clerkwalk.cpp
    LIBRARIES piaoju_ui_journal Qt6::PrintSupport)
target_compile_definitions(tst_clerkwalk PRIVATE PIAOJU_TEMPLATE="${PROJECT_SOURCE_DIR}/resources/printpf.fr3")
set_tests_properties(tst_clerkwalk PROPERTIES TIMEOUT ${PIAOJU_LONG_TEST_TIMEOUT})
