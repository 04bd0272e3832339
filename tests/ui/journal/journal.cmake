# Tests of the journal in the main window and of the 票据记录 window.
piaoju_add_test(tst_journalwindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_journalwindow.cpp
    LIBRARIES piaoju_ui_journal Qt6::Sql)
target_compile_definitions(tst_journalwindow PRIVATE PIAOJU_TEMPLATE="${PROJECT_SOURCE_DIR}/resources/printpf.fr3")
