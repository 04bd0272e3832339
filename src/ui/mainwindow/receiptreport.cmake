# The report component of the main window: template, preview settings, the print command's preview.
target_sources(piaoju_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/receiptreport.h ${CMAKE_CURRENT_LIST_DIR}/receiptreport.cpp
)
target_link_libraries(piaoju_ui PUBLIC piaoju_preview)
