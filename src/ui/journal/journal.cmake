# The journal in the main window (completion, numbering, outbox count) and the 票据记录 window.
target_sources(piaoju_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/mainwindowjournal.h ${CMAKE_CURRENT_LIST_DIR}/mainwindowjournal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journalicon.h ${CMAKE_CURRENT_LIST_DIR}/journalicon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journallistmodel.h ${CMAKE_CURRENT_LIST_DIR}/journallistmodel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journalwindow.h ${CMAKE_CURRENT_LIST_DIR}/journalwindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journalpdf.h ${CMAKE_CURRENT_LIST_DIR}/journalpdf.cpp
)
target_link_libraries(piaoju_ui PUBLIC piaoju_journal piaoju_batchui)
