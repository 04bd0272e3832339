# The item grid view.
target_sources(piaoju_ui PRIVATE
    itemgridview.h itemgridview.cpp
    itemgridtable.h itemgridtable.cpp
    itemgriddelegate.h itemgriddelegate.cpp
    itemgridselectionmodel.h itemgridselectionmodel.cpp
)
