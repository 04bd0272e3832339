# The main window, its toolbar icons, date picker, error box and the proportional resizer.
target_sources(piaoju_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow.h ${CMAKE_CURRENT_LIST_DIR}/mainwindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resizer.h ${CMAKE_CURRENT_LIST_DIR}/resizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/icons.h ${CMAKE_CURRENT_LIST_DIR}/icons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/datepicker.h ${CMAKE_CURRENT_LIST_DIR}/datepicker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/datepickerstyle.h ${CMAKE_CURRENT_LIST_DIR}/datepickerstyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../common/errorbox.h ${CMAKE_CURRENT_LIST_DIR}/../common/errorbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printchecks.h ${CMAKE_CURRENT_LIST_DIR}/printchecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qttranslation.h ${CMAKE_CURRENT_LIST_DIR}/qttranslation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/helpdialog.h ${CMAKE_CURRENT_LIST_DIR}/helpdialog.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/helpdialog.cpp PROPERTIES
    COMPILE_DEFINITIONS "PIAOJU_VERSION=\"${PROJECT_VERSION}\"")
target_link_libraries(piaoju_ui PUBLIC piaoju_store Qt6::Svg)
# The icons, compiled into the library (an object library Qt links into every user of it).
qt_add_resources(piaoju_ui "icons"
    PREFIX "/"
    BASE "${PROJECT_SOURCE_DIR}/resources"
    FILES
        "${PROJECT_SOURCE_DIR}/resources/icons/design.svg"
        "${PROJECT_SOURCE_DIR}/resources/icons/print.svg"
        "${PROJECT_SOURCE_DIR}/resources/icons/clear.svg"
        "${PROJECT_SOURCE_DIR}/resources/icons/phone.svg"
        "${PROJECT_SOURCE_DIR}/resources/icons/window.svg"
        "${PROJECT_SOURCE_DIR}/resources/icons/program.svg"
        "${PROJECT_SOURCE_DIR}/resources/icons/program-16.svg"
)
