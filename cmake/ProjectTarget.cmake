# Warnings for the project's own code only; third-party headers come in as
# system includes through their imported targets.
function(namido_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# namido_library(target SOURCES ... [LIBS public...] [PRIVATE_LIBS private...])
#
# One static library per room: a folder below src/ whose headers are included
# as "<room>/Header.h" (src/media/pipeline: "media/pipeline/GraphBuilder.h").
# A target sees the headers of its own room and of the rooms it links, and no
# others: each room's include root is a folder of the build holding only a link
# to that room, handed on to whoever links the room. Rooms linked PRIVATE stay
# out of sight of the room's own users, so an include of a room one may not use
# fails the build.
function(namido_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    file(RELATIVE_PATH room ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${PROJECT_BINARY_DIR}/rooms/${target})
    cmake_path(GET room PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${room} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    namido_warnings(${target})
endfunction()
