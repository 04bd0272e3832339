# The item grid view: the table view, its table, cell delegate and selection model.
target_sources(piaoju_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/itemgridview.h ${CMAKE_CURRENT_LIST_DIR}/itemgridview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/itemgridtable.h ${CMAKE_CURRENT_LIST_DIR}/itemgridtable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/itemgriddelegate.h ${CMAKE_CURRENT_LIST_DIR}/itemgriddelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/itemgridselectionmodel.h ${CMAKE_CURRENT_LIST_DIR}/itemgridselectionmodel.cpp
)
