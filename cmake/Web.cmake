# The browser build (the web preset): SQLite and LodePNG compiled from third_party/ (fetched by
# scripts/fetch-sqlite and scripts/fetch-lodepng), the browser's own decoders for JPEG, text and
# sound, and the asset pack of a native build packed beside the wasm. Nothing is downloaded here:
# no emscripten port is used.
set(MELLIVO_WEB_ASSETS ${CMAKE_SOURCE_DIR}/build/assets CACHE PATH "The asset pack the site carries (made by the release build)")
set(MELLIVO_SITE_DIR ${CMAKE_BINARY_DIR}/site)

foreach(file sqlite/sqlite3.c lodepng/lodepng.c)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/third_party/${file})
    message(FATAL_ERROR "third_party/${file} is missing: run scripts/fetch-sqlite and scripts/fetch-lodepng (scripts/web does)")
  endif()
endforeach()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# The store's SQLite: one connection a tab, files in memory synced to IndexedDB, so no
# write-ahead log (it needs shared memory) and no threads.
add_library(web_sqlite STATIC ${CMAKE_SOURCE_DIR}/third_party/sqlite/sqlite3.c)
target_include_directories(web_sqlite PUBLIC ${CMAKE_SOURCE_DIR}/third_party/sqlite)
target_compile_definitions(web_sqlite PRIVATE SQLITE_OMIT_WAL=1 SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION=1
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
target_compile_options(web_sqlite PRIVATE -w)

add_library(web_lodepng STATIC ${CMAKE_SOURCE_DIR}/third_party/lodepng/lodepng.c)
set_source_files_properties(${CMAKE_SOURCE_DIR}/third_party/lodepng/lodepng.c PROPERTIES LANGUAGE CXX)
# LodePNG declares its functions for C++ callers as C++ ones: it is compiled as C++ to match.
target_compile_options(web_lodepng PRIVATE -w)

# The engine without its desktop libraries: sound through Web Audio in place of the mixer.
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
foreach(native audio/AudioEngine.cpp audio/FfmpegLibrary.cpp audio/MixerLibrary.cpp audio/SoundClip.cpp audio/SoundDecoder.cpp
    render/OffscreenContext.cpp)
  list(REMOVE_ITEM ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/engine/${native})
endforeach()
add_library(engine STATIC ${ENGINE_SOURCES})
target_include_directories(engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(engine PUBLIC web_sqlite web_lodepng)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Classes/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_include_directories(game PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(game PUBLIC engine)

add_subdirectory(${CMAKE_SOURCE_DIR}/hosts/web ${CMAKE_BINARY_DIR}/hosts/web)
